// SDL's events turned into platform events, keys as Windows virtual keys.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/event.h"
#include "platform/x11_key_state.h"

union SDL_Event;

class TSdlEventSource : public TEventSource {
 public:
  // Reads SDL's key state: an array indexed by scancode and its length.
  using TKeyStateReader = std::function<const uint8_t*(int* count)>;

  // Reads the key state with SDL_GetKeyboardState.
  TSdlEventSource();
  // Reads it through `reader` (tests hold keys SDL can't be told about).
  explicit TSdlEventSource(TKeyStateReader reader);

  // Emits the platform events of every pending SDL event; nothing until the
  // SDL video subsystem is initialised (the OpenGL driver does that).
  void Pump() override;

  // Whether the key is down now: in SDL's key state, or, on X11, in the
  // server's key map (SDL loses track of keys held through a change of
  // focus). Shift, Control and Alt count when either of their keys is down.
  bool IsKeyHeld(int vkey) const override;

  // Emits the platform events of one SDL event (Pump does it for each).
  void Translate(const SDL_Event& event);

 private:
  bool HeldInSdl(int vkey) const;
  bool HeldInX11(int vkey) const;

  TKeyStateReader reader_;
  // The server's key map, read at most once per millisecond between two
  // SDL events, so clearing all 256 keys costs one round trip.
  mutable TX11KeyState x11_;
  mutable bool x11_current_ = false;
  mutable uint64_t x11_read_ms_ = 0;
};

// The source the program installs.
TSdlEventSource& SdlEventSource();
