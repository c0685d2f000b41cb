// Platform events and the hooks that receive them.
#pragma once

#include <functional>

enum class TEventId {
  KeyDown,       // a key went down
  KeyRepeat,     // a held key auto-repeated: no new press
  KeyUp,         // a key was released
  AppSuspend,    // the window lost activation
  AppResume,     // the window regained activation
  AppTerminate,  // the close box, Alt+F4 or a window-manager close request
};

// The event's own name, as "KeyDown".
const char* EventName(TEventId id);

struct TEvent {
  TEventId id = TEventId::KeyDown;
  int data = 0;  // KeyDown, KeyRepeat, KeyUp: the virtual key code
};

// Hooks run in the order added, for every event emitted.
using TEventHook = std::function<void(const TEvent&)>;
int AddEventHook(TEventHook hook);  // returns a handle for RemoveEventHook
void RemoveEventHook(int handle);
void EmitEvent(const TEvent& event);

// Where pending events come from: the window system in the program, a script
// in the tests.
class TEventSource {
 public:
  virtual ~TEventSource() = default;
  // Emits every event that is pending now, then returns.
  virtual void Pump() = 0;
  // Whether the key is physically down right now as far as the source knows;
  // a key held at a clearing of the key states must not count as a press.
  virtual bool IsKeyHeld(int vkey) const = 0;
};

// Null: pumping does nothing.
void SetEventSource(TEventSource* source);
TEventSource* CurrentEventSource();

// Pumps the current source; the keyboard queries call it first. A call made
// from a hook while a pump is under way does nothing.
void PollSystem();

// Set by "AppTerminate"; nothing else reads or acts on it.
bool AppTerminateRequested();
