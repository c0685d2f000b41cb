// An event source for tests: it plays a script of events, one batch per pump,
// and lets a test act at any pump and say which keys are held.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "platform/event.h"

TEvent KeyDownEvent(int vkey);
TEvent KeyRepeatEvent(int vkey);
TEvent KeyUpEvent(int vkey);
TEvent AppEvent(TEventId id);  // AppSuspend, AppResume or AppTerminate

class TScriptedEvents : public TEventSource {
 public:
  // Pump number n (counting from 1) first calls the pump callback with n, then
  // emits the n-th queued batch, then the events set for pump n with At.
  void Pump() override;
  bool IsKeyHeld(int vkey) const override { return held_.count(vkey) != 0; }

  // Appends a batch to the queue: the first is emitted by the next pump that
  // has no batch yet, the next by the pump after, and so on.
  void Queue(std::vector<TEvent> batch);
  // Adds events to those emitted by pump n (1 is the first pump).
  void At(int64_t n, std::vector<TEvent> batch);
  // Called at the start of every pump with its number; it may emit events,
  // hold keys or change the script.
  void OnPump(std::function<void(int64_t)> callback) { on_pump_ = std::move(callback); }

  // What IsKeyHeld reports; the script's events do not change it.
  void SetKeyHeld(int vkey, bool held);

  // Pumps so far.
  int64_t pumps() const { return pumps_; }
  // Queued batches not yet emitted.
  size_t queued() const { return queue_.size() > next_ ? queue_.size() - next_ : 0; }
  // Every event emitted by the script, in order.
  const std::vector<TEvent>& emitted() const { return emitted_; }

 private:
  void Emit(const std::vector<TEvent>& batch);

  std::vector<std::vector<TEvent>> queue_;
  size_t next_ = 0;
  std::map<int64_t, std::vector<TEvent>> at_;
  std::function<void(int64_t)> on_pump_;
  std::set<int> held_;
  int64_t pumps_ = 0;
  std::vector<TEvent> emitted_;
};
