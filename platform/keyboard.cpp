// Keyboard state: a down flag and a hit count per virtual key, fed by the
// key events, cleared at openings and activation changes.
#include "platform/keyboard.h"

#include <climits>

#include "platform/event.h"

namespace {

struct TKeyState {
  bool down = false;      // down as the program sees it
  bool raw_down = false;  // the last event for the key was a press or repeat
  bool ignored = false;   // held at a clearing: presses don't count until a release
  int hits = 0;           // up-to-down transitions not yet queried
};

TKeyState g_keys[KEY_COUNT];
int g_hook = 0;

bool InRange(int key) { return key >= 0 && key < KEY_COUNT; }

void OnKeyEvent(const TEvent& event) {
  switch (event.id) {
    case TEventId::KeyDown: {
      if (!InRange(event.data)) return;
      TKeyState& key = g_keys[event.data];
      key.raw_down = true;
      if (key.ignored || key.down) return;
      key.down = true;
      if (key.hits < INT_MAX) ++key.hits;
      return;
    }
    case TEventId::KeyRepeat:
      if (InRange(event.data)) g_keys[event.data].raw_down = true;
      return;
    case TEventId::KeyUp: {
      if (!InRange(event.data)) return;
      TKeyState& key = g_keys[event.data];
      key.raw_down = false;
      key.ignored = false;
      key.down = false;
      return;
    }
    case TEventId::AppSuspend:
    case TEventId::AppResume:
      FlushKeys();
      return;
    case TEventId::AppTerminate:
      return;
  }
}

}  // namespace

void EnableKeyboard() {
  if (g_hook == 0) g_hook = AddEventHook(OnKeyEvent);
  FlushKeys();
}

void FlushKeys() {
  const TEventSource* source = CurrentEventSource();
  for (int code = 0; code < KEY_COUNT; ++code) {
    TKeyState& key = g_keys[code];
    key.down = false;
    key.hits = 0;
    // Either view of "held" is enough: our own events may lag the window
    // system's state (a press reported after a focus change), or the source
    // may not know of a key whose press it has already delivered.
    key.ignored = key.raw_down || (source && source->IsKeyHeld(code));
  }
}

int KeyHitCount(int key) {
  PollSystem();
  if (!InRange(key)) return 0;
  const int hits = g_keys[key].hits;
  g_keys[key].hits = 0;
  return hits;
}

int KeyIsDown(int key) {
  PollSystem();
  if (!InRange(key)) return 0;
  return g_keys[key].down ? 1 : 0;
}
