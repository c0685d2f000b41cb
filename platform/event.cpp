// Platform events: the hooks that receive them, the source they are pumped
// from, and the terminate flag.
#include "platform/event.h"

#include <utility>
#include <vector>

namespace {

struct THookEntry {
  int handle;
  TEventHook hook;
};

std::vector<THookEntry>& Hooks() {
  static auto* const hooks = new std::vector<THookEntry>;  // outlives exit handlers
  return *hooks;
}

int g_next_handle = 1;
TEventSource* g_source = nullptr;
bool g_pumping = false;
bool g_terminate_requested = false;

}  // namespace

const char* EventName(TEventId id) {
  switch (id) {
    case TEventId::KeyDown:
      return "KeyDown";
    case TEventId::KeyRepeat:
      return "KeyRepeat";
    case TEventId::KeyUp:
      return "KeyUp";
    case TEventId::AppSuspend:
      return "AppSuspend";
    case TEventId::AppResume:
      return "AppResume";
    case TEventId::AppTerminate:
      return "AppTerminate";
  }
  return "Unknown";
}

int AddEventHook(TEventHook hook) {
  const int handle = g_next_handle++;
  Hooks().push_back(THookEntry{handle, std::move(hook)});
  return handle;
}

void RemoveEventHook(int handle) {
  auto& hooks = Hooks();
  for (auto it = hooks.begin(); it != hooks.end(); ++it) {
    if (it->handle == handle) {
      hooks.erase(it);
      return;
    }
  }
}

void EmitEvent(const TEvent& event) {
  if (event.id == TEventId::AppTerminate) g_terminate_requested = true;
  // A snapshot, so a hook may add or remove hooks while the event goes round.
  const std::vector<THookEntry> hooks = Hooks();
  for (const THookEntry& entry : hooks) entry.hook(event);
}

void SetEventSource(TEventSource* source) { g_source = source; }

TEventSource* CurrentEventSource() { return g_source; }

void PollSystem() {
  // A hook that queries the keyboard while a pump is under way must not
  // start a second pump inside the first.
  if (!g_source || g_pumping) return;
  g_pumping = true;
  g_source->Pump();
  g_pumping = false;
}

bool AppTerminateRequested() { return g_terminate_requested; }
