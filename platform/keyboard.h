// Keyboard state fed by key events, keyed by Windows virtual key codes.
#pragma once

enum : int {
  KEY_SPACE = 32,
  KEY_ESCAPE = 27,
  KEY_COUNT = 256,  // virtual key codes run from 0 to 255
};

// Hooks the keyboard to the event stream (idempotent) and clears it.
void EnableKeyboard();

// Clears every key's down state and hit count; keys held now count as up
// until they are released and pressed again.
void FlushKeys();

// Pumps pending events, then returns and clears the number of up-to-down
// transitions of `key` since the last query or clearing.
int KeyHitCount(int key);

// Pumps pending events, then returns 1 while `key` is down, else 0.
int KeyIsDown(int key);
