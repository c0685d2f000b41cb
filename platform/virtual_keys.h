// Windows virtual key codes for the keys of a standard keyboard, and the
// mapping from SDL's keys to them.
#pragma once

#include <SDL.h>

enum : int {
  VKEY_BACK = 0x08,
  VKEY_TAB = 0x09,
  VKEY_CLEAR = 0x0C,
  VKEY_RETURN = 0x0D,
  VKEY_SHIFT = 0x10,
  VKEY_CONTROL = 0x11,
  VKEY_MENU = 0x12,  // Alt
  VKEY_PAUSE = 0x13,
  VKEY_CAPITAL = 0x14,
  VKEY_ESCAPE = 0x1B,
  VKEY_SPACE = 0x20,
  VKEY_PRIOR = 0x21,  // Page Up
  VKEY_NEXT = 0x22,   // Page Down
  VKEY_END = 0x23,
  VKEY_HOME = 0x24,
  VKEY_LEFT = 0x25,
  VKEY_UP = 0x26,
  VKEY_RIGHT = 0x27,
  VKEY_DOWN = 0x28,
  VKEY_SELECT = 0x29,
  VKEY_EXECUTE = 0x2B,
  VKEY_SNAPSHOT = 0x2C,  // Print Screen
  VKEY_INSERT = 0x2D,
  VKEY_DELETE = 0x2E,
  VKEY_HELP = 0x2F,
  VKEY_0 = 0x30,  // digits '0' to '9' are their own characters
  VKEY_A = 0x41,  // letters 'A' to 'Z' likewise
  VKEY_LWIN = 0x5B,
  VKEY_RWIN = 0x5C,
  VKEY_APPS = 0x5D,
  VKEY_SLEEP = 0x5F,
  VKEY_NUMPAD0 = 0x60,  // to VKEY_NUMPAD0 + 9
  VKEY_MULTIPLY = 0x6A,
  VKEY_ADD = 0x6B,
  VKEY_SEPARATOR = 0x6C,
  VKEY_SUBTRACT = 0x6D,
  VKEY_DECIMAL = 0x6E,
  VKEY_DIVIDE = 0x6F,
  VKEY_F1 = 0x70,  // to VKEY_F1 + 23, F24
  VKEY_NUMLOCK = 0x90,
  VKEY_SCROLL = 0x91,
  VKEY_LSHIFT = 0xA0,
  VKEY_RSHIFT = 0xA1,
  VKEY_LCONTROL = 0xA2,
  VKEY_RCONTROL = 0xA3,
  VKEY_LMENU = 0xA4,
  VKEY_RMENU = 0xA5,
  VKEY_BROWSER_BACK = 0xA6,
  VKEY_BROWSER_FORWARD = 0xA7,
  VKEY_BROWSER_REFRESH = 0xA8,
  VKEY_BROWSER_STOP = 0xA9,
  VKEY_BROWSER_SEARCH = 0xAA,
  VKEY_BROWSER_FAVORITES = 0xAB,
  VKEY_BROWSER_HOME = 0xAC,
  VKEY_VOLUME_MUTE = 0xAD,
  VKEY_VOLUME_DOWN = 0xAE,
  VKEY_VOLUME_UP = 0xAF,
  VKEY_MEDIA_NEXT_TRACK = 0xB0,
  VKEY_MEDIA_PREV_TRACK = 0xB1,
  VKEY_MEDIA_STOP = 0xB2,
  VKEY_MEDIA_PLAY_PAUSE = 0xB3,
  VKEY_LAUNCH_MAIL = 0xB4,
  VKEY_LAUNCH_MEDIA_SELECT = 0xB5,
  VKEY_LAUNCH_APP2 = 0xB7,  // calculator
  VKEY_OEM_1 = 0xBA,        // ;:
  VKEY_OEM_PLUS = 0xBB,     // =+
  VKEY_OEM_COMMA = 0xBC,    // ,<
  VKEY_OEM_MINUS = 0xBD,    // -_
  VKEY_OEM_PERIOD = 0xBE,   // .>
  VKEY_OEM_2 = 0xBF,        // /?
  VKEY_OEM_3 = 0xC0,        // `~
  VKEY_OEM_4 = 0xDB,        // [{
  VKEY_OEM_5 = 0xDC,        // \|
  VKEY_OEM_6 = 0xDD,        // ]}
  VKEY_OEM_7 = 0xDE,        // '"
  VKEY_OEM_102 = 0xE2,      // the extra key beside left Shift on ISO keyboards
};

// The virtual key of an SDL key, 0 for a key without one. Letters follow the
// layout (the keycode) as virtual keys do; every other key, and a letter key
// whose layout gives no Latin letter, goes by its position (the scancode).
int VirtualKeyFromSdl(SDL_Scancode scancode, SDL_Keycode keycode);

// Shift, Control or Alt for one of their left or right keys, else 0.
int GenericModifierKey(int vkey);

// The other side's key of a left or right Shift, Control or Alt, else 0.
int OtherSideKey(int vkey);
