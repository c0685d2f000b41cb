// The keyboard as the X server has it: which keys are physically down,
// whichever window has the focus.
//
// SDL forgets every key when its window loses the focus and, on return,
// learns only of held modifiers; a held letter or Space comes back as a
// fresh key-down at its next auto-repeat. The server's own key map is what
// tells such a key from a new press.
#pragma once

#include <bitset>

struct _XDisplay;

class TX11KeyState {
 public:
  TX11KeyState() = default;
  ~TX11KeyState();
  TX11KeyState(const TX11KeyState&) = delete;
  TX11KeyState& operator=(const TX11KeyState&) = delete;

  // Reads the server's key map now (a connection of its own, made on first
  // use); false when there is no X server to ask.
  bool Read();

  // As of the last Read: whether the virtual key is down. Shift, Control and
  // Alt count when either of their keys is down.
  bool IsHeld(int vkey) const;

  // Drops the connection (when the window system goes away).
  void Disconnect();

 private:
  _XDisplay* display_ = nullptr;
  bool failed_ = false;  // no server to connect to: don't try again
  std::bitset<256> held_;
};

// The virtual key of an X key symbol, 0 for none.
int VirtualKeyFromKeysym(unsigned long keysym);
