// The scripted event source.
#include "tests/support/scripted_events.h"

#include <utility>

TEvent KeyDownEvent(int vkey) { return TEvent{TEventId::KeyDown, vkey}; }
TEvent KeyRepeatEvent(int vkey) { return TEvent{TEventId::KeyRepeat, vkey}; }
TEvent KeyUpEvent(int vkey) { return TEvent{TEventId::KeyUp, vkey}; }
TEvent AppEvent(TEventId id) { return TEvent{id, 0}; }

void TScriptedEvents::Pump() {
  // Counted before the callback runs, so it gets this pump's number (1 on the first pump), and
  // events it adds with At for that number still go out below.
  const int64_t n = ++pumps_;
  if (on_pump_) on_pump_(n);
  if (next_ < queue_.size()) {
    // Moved into a local first, since listeners reached through Emit may Queue more batches and
    // grow queue_.
    const std::vector<TEvent> batch = std::move(queue_[next_++]);
    Emit(batch);
  }
  auto it = at_.find(n);
  if (it != at_.end()) {
    const std::vector<TEvent> batch = std::move(it->second);
    at_.erase(it);
    Emit(batch);
  }
}

void TScriptedEvents::Queue(std::vector<TEvent> batch) { queue_.push_back(std::move(batch)); }

void TScriptedEvents::At(int64_t n, std::vector<TEvent> batch) {
  // Repeated calls for one pump append in call order.
  auto& events = at_[n];
  events.insert(events.end(), batch.begin(), batch.end());
}

void TScriptedEvents::SetKeyHeld(int vkey, bool held) {
  if (held) {
    held_.insert(vkey);
  } else {
    held_.erase(vkey);
  }
}

void TScriptedEvents::Emit(const std::vector<TEvent>& batch) {
  for (const TEvent& event : batch) {
    emitted_.push_back(event);
    EmitEvent(event);
  }
}
