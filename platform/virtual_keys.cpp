// The table from SDL scancodes to Windows virtual key codes.
#include "platform/virtual_keys.h"

#include <array>

namespace {

// Index: SDL_Scancode; value: virtual key, 0 for none.
std::array<unsigned char, SDL_NUM_SCANCODES> MakeTable() {
  // Every entry starts at 0, so a scancode that no set call below reaches maps to 0, which
  // VirtualKeyFromSdl returns as "no virtual key".
  std::array<unsigned char, SDL_NUM_SCANCODES> t{};
  // The narrowing to unsigned char loses nothing, since every virtual key in the header is below
  // 0x100. Several scancodes may share one virtual key (both mutes, backslash and the non-US hash
  // key, both Enters), but a later set for the same scancode would overwrite an earlier one.
  auto set = [&t](SDL_Scancode s, int vkey) { t[s] = static_cast<unsigned char>(vkey); };
  // SDL's letter scancodes are consecutive, and so are the virtual keys 'A' to 'Z': SDL_SCANCODE_C
  // is SDL_SCANCODE_A + 2, which gives VKEY_A + 2, or 0x43.
  for (int i = 0; i < 26; ++i) set(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), VKEY_A + i);
  // SDL puts 1 to 9 first, then 0.
  for (int i = 0; i < 9; ++i) set(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), VKEY_0 + 1 + i);
  set(SDL_SCANCODE_0, VKEY_0);
  // F1 to F12 form one run in SDL's scancodes, ending at VKEY_F1 + 11, or 0x7B.
  for (int i = 0; i < 12; ++i) set(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), VKEY_F1 + i);
  // F13 to F24 form a separate run in SDL, so they continue the virtual keys from VKEY_F1 + 12
  // (0x7C) up to VKEY_F1 + 23 (0x87) for F24.
  for (int i = 0; i < 12; ++i) {
    set(static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + i), VKEY_F1 + 12 + i);
  }
  // The numpad follows the same order as the digit row, 1 to 9 first and then 0, so
  // SDL_SCANCODE_KP_1 gives VKEY_NUMPAD0 + 1, or 0x61.
  for (int i = 0; i < 9; ++i) {
    set(static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i), VKEY_NUMPAD0 + 1 + i);
  }
  set(SDL_SCANCODE_KP_0, VKEY_NUMPAD0);

  set(SDL_SCANCODE_RETURN, VKEY_RETURN);
  set(SDL_SCANCODE_ESCAPE, VKEY_ESCAPE);
  set(SDL_SCANCODE_BACKSPACE, VKEY_BACK);
  set(SDL_SCANCODE_TAB, VKEY_TAB);
  set(SDL_SCANCODE_SPACE, VKEY_SPACE);
  set(SDL_SCANCODE_MINUS, VKEY_OEM_MINUS);
  set(SDL_SCANCODE_EQUALS, VKEY_OEM_PLUS);
  set(SDL_SCANCODE_LEFTBRACKET, VKEY_OEM_4);
  set(SDL_SCANCODE_RIGHTBRACKET, VKEY_OEM_6);
  set(SDL_SCANCODE_BACKSLASH, VKEY_OEM_5);
  set(SDL_SCANCODE_NONUSHASH, VKEY_OEM_5);
  set(SDL_SCANCODE_SEMICOLON, VKEY_OEM_1);
  set(SDL_SCANCODE_APOSTROPHE, VKEY_OEM_7);
  set(SDL_SCANCODE_GRAVE, VKEY_OEM_3);
  set(SDL_SCANCODE_COMMA, VKEY_OEM_COMMA);
  set(SDL_SCANCODE_PERIOD, VKEY_OEM_PERIOD);
  set(SDL_SCANCODE_SLASH, VKEY_OEM_2);
  set(SDL_SCANCODE_NONUSBACKSLASH, VKEY_OEM_102);
  set(SDL_SCANCODE_CAPSLOCK, VKEY_CAPITAL);

  set(SDL_SCANCODE_PRINTSCREEN, VKEY_SNAPSHOT);
  set(SDL_SCANCODE_SCROLLLOCK, VKEY_SCROLL);
  set(SDL_SCANCODE_PAUSE, VKEY_PAUSE);
  set(SDL_SCANCODE_INSERT, VKEY_INSERT);
  set(SDL_SCANCODE_HOME, VKEY_HOME);
  set(SDL_SCANCODE_PAGEUP, VKEY_PRIOR);
  set(SDL_SCANCODE_DELETE, VKEY_DELETE);
  set(SDL_SCANCODE_END, VKEY_END);
  set(SDL_SCANCODE_PAGEDOWN, VKEY_NEXT);
  set(SDL_SCANCODE_RIGHT, VKEY_RIGHT);
  set(SDL_SCANCODE_LEFT, VKEY_LEFT);
  set(SDL_SCANCODE_DOWN, VKEY_DOWN);
  set(SDL_SCANCODE_UP, VKEY_UP);

  set(SDL_SCANCODE_NUMLOCKCLEAR, VKEY_NUMLOCK);
  set(SDL_SCANCODE_KP_DIVIDE, VKEY_DIVIDE);
  set(SDL_SCANCODE_KP_MULTIPLY, VKEY_MULTIPLY);
  set(SDL_SCANCODE_KP_MINUS, VKEY_SUBTRACT);
  set(SDL_SCANCODE_KP_PLUS, VKEY_ADD);
  set(SDL_SCANCODE_KP_ENTER, VKEY_RETURN);  // one virtual key for both Enters
  set(SDL_SCANCODE_KP_PERIOD, VKEY_DECIMAL);
  set(SDL_SCANCODE_KP_COMMA, VKEY_SEPARATOR);

  set(SDL_SCANCODE_APPLICATION, VKEY_APPS);
  set(SDL_SCANCODE_HELP, VKEY_HELP);
  set(SDL_SCANCODE_SELECT, VKEY_SELECT);
  set(SDL_SCANCODE_EXECUTE, VKEY_EXECUTE);
  set(SDL_SCANCODE_CLEAR, VKEY_CLEAR);
  set(SDL_SCANCODE_SLEEP, VKEY_SLEEP);

  set(SDL_SCANCODE_LCTRL, VKEY_LCONTROL);
  set(SDL_SCANCODE_LSHIFT, VKEY_LSHIFT);
  set(SDL_SCANCODE_LALT, VKEY_LMENU);
  set(SDL_SCANCODE_LGUI, VKEY_LWIN);
  set(SDL_SCANCODE_RCTRL, VKEY_RCONTROL);
  set(SDL_SCANCODE_RSHIFT, VKEY_RSHIFT);
  set(SDL_SCANCODE_RALT, VKEY_RMENU);
  set(SDL_SCANCODE_RGUI, VKEY_RWIN);

  set(SDL_SCANCODE_MUTE, VKEY_VOLUME_MUTE);
  set(SDL_SCANCODE_AUDIOMUTE, VKEY_VOLUME_MUTE);
  set(SDL_SCANCODE_VOLUMEDOWN, VKEY_VOLUME_DOWN);
  set(SDL_SCANCODE_VOLUMEUP, VKEY_VOLUME_UP);
  set(SDL_SCANCODE_AUDIONEXT, VKEY_MEDIA_NEXT_TRACK);
  set(SDL_SCANCODE_AUDIOPREV, VKEY_MEDIA_PREV_TRACK);
  set(SDL_SCANCODE_AUDIOSTOP, VKEY_MEDIA_STOP);
  set(SDL_SCANCODE_AUDIOPLAY, VKEY_MEDIA_PLAY_PAUSE);
  set(SDL_SCANCODE_MAIL, VKEY_LAUNCH_MAIL);
  set(SDL_SCANCODE_MEDIASELECT, VKEY_LAUNCH_MEDIA_SELECT);
  set(SDL_SCANCODE_CALCULATOR, VKEY_LAUNCH_APP2);
  set(SDL_SCANCODE_AC_BACK, VKEY_BROWSER_BACK);
  set(SDL_SCANCODE_AC_FORWARD, VKEY_BROWSER_FORWARD);
  set(SDL_SCANCODE_AC_REFRESH, VKEY_BROWSER_REFRESH);
  set(SDL_SCANCODE_AC_STOP, VKEY_BROWSER_STOP);
  set(SDL_SCANCODE_AC_SEARCH, VKEY_BROWSER_SEARCH);
  set(SDL_SCANCODE_AC_BOOKMARKS, VKEY_BROWSER_FAVORITES);
  set(SDL_SCANCODE_AC_HOME, VKEY_BROWSER_HOME);
  return t;
}

}  // namespace

// The keycode is checked before the scancode. On a layout whose key in the Q position types 'a',
// the keycode is SDLK_a, so the key gives VKEY_A. A keycode outside a to z, such as a non-Latin
// letter, falls through to the scancode table.
int VirtualKeyFromSdl(SDL_Scancode scancode, SDL_Keycode keycode) {
  if (keycode >= SDLK_a && keycode <= SDLK_z) return VKEY_A + (keycode - SDLK_a);
  // The table is built on the first call and reused by every later one.
  static const std::array<unsigned char, SDL_NUM_SCANCODES> table = MakeTable();
  // This keeps the table index inside the array, whatever scancode a caller passes; anything
  // outside the range gives 0.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return table[scancode];
}

// Translate uses this to emit Shift, Control or Alt beside the sided key, and HeldInSdl and
// TX11KeyState::Read use it to count either side as the generic key. The Windows keys are not
// covered and give 0.
int GenericModifierKey(int vkey) {
  switch (vkey) {
    case VKEY_LSHIFT:
    case VKEY_RSHIFT:
      return VKEY_SHIFT;
    case VKEY_LCONTROL:
    case VKEY_RCONTROL:
      return VKEY_CONTROL;
    case VKEY_LMENU:
    case VKEY_RMENU:
      return VKEY_MENU;
    default:
      return 0;
  }
}

// Translate releases a generic modifier only when this key is not held. For any other key this
// gives 0, and IsKeyHeld returns false for 0.
int OtherSideKey(int vkey) {
  switch (vkey) {
    case VKEY_LSHIFT:
      return VKEY_RSHIFT;
    case VKEY_RSHIFT:
      return VKEY_LSHIFT;
    case VKEY_LCONTROL:
      return VKEY_RCONTROL;
    case VKEY_RCONTROL:
      return VKEY_LCONTROL;
    case VKEY_LMENU:
      return VKEY_RMENU;
    case VKEY_RMENU:
      return VKEY_LMENU;
    default:
      return 0;
  }
}
