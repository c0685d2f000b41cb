// The SDL event source.
//
// Keys held across a change of focus: SDL releases every key when the window
// loses focus (key-up events queued before the focus-lost event). When focus
// returns, SDL 2.26 on X11 reports held modifiers as pressed again, queued
// right after the focus-gained event (its key state already has them down);
// any other key still held comes back as a fresh key-down, not a repeat, at
// its next auto-repeat. "AppResume" clears the keyboard, and the clearing
// asks IsKeyHeld, which sees both kinds of key as held (the modifiers in
// SDL's key state, the others in the X server's key map), so neither report
// counts as a press.
#include "platform/sdl_events.h"

#include <SDL.h>

#include <utility>

#include "platform/keyboard.h"
#include "platform/virtual_keys.h"

namespace {

void Emit(TEventId id, int data) { EmitEvent(TEvent{id, data}); }

}  // namespace

TSdlEventSource::TSdlEventSource()
    : reader_([](int* count) -> const uint8_t* { return SDL_GetKeyboardState(count); }) {}

TSdlEventSource::TSdlEventSource(TKeyStateReader reader) : reader_(std::move(reader)) {}

void TSdlEventSource::Pump() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    x11_.Disconnect();  // the window system is gone or not there yet
    x11_current_ = false;
    return;
  }
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Translate(event);
}

bool TSdlEventSource::IsKeyHeld(int vkey) const {
  if (vkey <= 0 || vkey >= KEY_COUNT) return false;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    x11_.Disconnect();
    x11_current_ = false;
    return false;
  }
  return HeldInSdl(vkey) || HeldInX11(vkey);
}

bool TSdlEventSource::HeldInSdl(int vkey) const {
  if (!reader_) return false;
  int count = 0;
  const uint8_t* state = reader_(&count);
  if (!state) return false;
  if (count > SDL_NUM_SCANCODES) count = SDL_NUM_SCANCODES;
  for (int s = 0; s < count; ++s) {
    if (state[s] == 0) continue;
    const auto scancode = static_cast<SDL_Scancode>(s);
    const int held = VirtualKeyFromSdl(scancode, SDL_GetKeyFromScancode(scancode));
    if (held == vkey || (held != 0 && GenericModifierKey(held) == vkey)) return true;
  }
  return false;
}

bool TSdlEventSource::HeldInX11(int vkey) const {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || SDL_strcmp(driver, "x11") != 0) return false;
  const uint64_t now_ms = SDL_GetTicks64();
  if (!x11_current_ || now_ms != x11_read_ms_) {
    x11_current_ = x11_.Read();
    x11_read_ms_ = now_ms;
  }
  return x11_current_ && x11_.IsHeld(vkey);
}

void TSdlEventSource::Translate(const SDL_Event& event) {
  x11_current_ = false;  // the key map may have changed with this event
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int vkey = VirtualKeyFromSdl(event.key.keysym.scancode, event.key.keysym.sym);
      if (vkey == 0) return;
      const bool down = event.type == SDL_KEYDOWN;
      const TEventId id = down ? (event.key.repeat != 0 ? TEventId::KeyRepeat : TEventId::KeyDown)
                               : TEventId::KeyUp;
      Emit(id, vkey);
      // Shift, Control and Alt are also reported as themselves, whichever
      // side; they go up when neither side is down any more.
      const int generic = GenericModifierKey(vkey);
      if (generic != 0 && (down || !IsKeyHeld(OtherSideKey(vkey)))) Emit(id, generic);
      return;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Emit(TEventId::AppSuspend, 0);
          return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Emit(TEventId::AppResume, 0);
          return;
        case SDL_WINDOWEVENT_CLOSE:
          Emit(TEventId::AppTerminate, 0);
          return;
        default:
          return;
      }
    case SDL_QUIT:
      // SDL follows the close of its last window with this one too; a second
      // "AppTerminate" changes nothing.
      Emit(TEventId::AppTerminate, 0);
      return;
    default:
      return;
  }
}

TSdlEventSource& SdlEventSource() {
  static auto* const source = new TSdlEventSource;  // exit handlers may still pump
  return *source;
}
