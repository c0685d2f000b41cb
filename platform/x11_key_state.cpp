// Reading the X server's key map and naming its keys as virtual keys.
#include "platform/x11_key_state.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/virtual_keys.h"

// Both cases of a letter give the same key: XK_q and XK_Q both give VKEY_A + 16, or 0x51. The
// ranges are tested before the switch.
int VirtualKeyFromKeysym(unsigned long keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return VKEY_A + static_cast<int>(keysym - XK_a);
  if (keysym >= XK_A && keysym <= XK_Z) return VKEY_A + static_cast<int>(keysym - XK_A);
  if (keysym >= XK_0 && keysym <= XK_9) return VKEY_0 + static_cast<int>(keysym - XK_0);
  // X11's F1 to F24 keysyms are consecutive, so XK_F24 gives VKEY_F1 + 23, or 0x87.
  if (keysym >= XK_F1 && keysym <= XK_F24) return VKEY_F1 + static_cast<int>(keysym - XK_F1);
  // These are the numpad digits with Num Lock on; the XK_KP_Insert to XK_KP_Prior cases below name
  // the same keys when Num Lock is off.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
    return VKEY_NUMPAD0 + static_cast<int>(keysym - XK_KP_0);
  }
  switch (keysym) {
    case XK_space:
      return VKEY_SPACE;
    case XK_Escape:
      return VKEY_ESCAPE;
    case XK_Return:
      return VKEY_RETURN;
    // Both Enters share VKEY_RETURN, the same as in the SDL table, so either side agrees on which
    // key is held.
    case XK_KP_Enter:
      return VKEY_RETURN;
    case XK_Tab:
      return VKEY_TAB;
    case XK_ISO_Left_Tab:
      return VKEY_TAB;
    case XK_BackSpace:
      return VKEY_BACK;
    case XK_Caps_Lock:
      return VKEY_CAPITAL;
    case XK_Shift_L:
      return VKEY_LSHIFT;
    case XK_Shift_R:
      return VKEY_RSHIFT;
    case XK_Control_L:
      return VKEY_LCONTROL;
    case XK_Control_R:
      return VKEY_RCONTROL;
    case XK_Alt_L:
      return VKEY_LMENU;
    // Meta_L and AltGr (the ISO_Level3_Shift case below) map to the sided Alt keys, so Read also
    // marks the generic VKEY_MENU as held.
    case XK_Meta_L:
      return VKEY_LMENU;
    case XK_Alt_R:
      return VKEY_RMENU;
    case XK_ISO_Level3_Shift:
      return VKEY_RMENU;  // AltGr
    case XK_Super_L:
      return VKEY_LWIN;
    case XK_Super_R:
      return VKEY_RWIN;
    case XK_Menu:
      return VKEY_APPS;
    case XK_Left:
      return VKEY_LEFT;
    case XK_Up:
      return VKEY_UP;
    case XK_Right:
      return VKEY_RIGHT;
    case XK_Down:
      return VKEY_DOWN;
    case XK_Prior:
      return VKEY_PRIOR;
    case XK_Next:
      return VKEY_NEXT;
    case XK_Home:
      return VKEY_HOME;
    case XK_End:
      return VKEY_END;
    case XK_Insert:
      return VKEY_INSERT;
    case XK_Delete:
      return VKEY_DELETE;
    case XK_Print:
      return VKEY_SNAPSHOT;
    case XK_Scroll_Lock:
      return VKEY_SCROLL;
    case XK_Pause:
      return VKEY_PAUSE;
    case XK_Num_Lock:
      return VKEY_NUMLOCK;
    // Numpad keys with Num Lock off: still the numpad's keys.
    case XK_KP_Insert:
      return VKEY_NUMPAD0;
    case XK_KP_End:
      return VKEY_NUMPAD0 + 1;
    case XK_KP_Down:
      return VKEY_NUMPAD0 + 2;
    case XK_KP_Next:
      return VKEY_NUMPAD0 + 3;
    case XK_KP_Left:
      return VKEY_NUMPAD0 + 4;
    case XK_KP_Begin:
      return VKEY_NUMPAD0 + 5;
    case XK_KP_Right:
      return VKEY_NUMPAD0 + 6;
    case XK_KP_Home:
      return VKEY_NUMPAD0 + 7;
    case XK_KP_Up:
      return VKEY_NUMPAD0 + 8;
    case XK_KP_Prior:
      return VKEY_NUMPAD0 + 9;
    case XK_KP_Delete:
      return VKEY_DECIMAL;
    case XK_KP_Decimal:
      return VKEY_DECIMAL;
    case XK_KP_Multiply:
      return VKEY_MULTIPLY;
    case XK_KP_Add:
      return VKEY_ADD;
    case XK_KP_Separator:
      return VKEY_SEPARATOR;
    case XK_KP_Subtract:
      return VKEY_SUBTRACT;
    case XK_KP_Divide:
      return VKEY_DIVIDE;
    case XK_semicolon:
      return VKEY_OEM_1;
    case XK_equal:
      return VKEY_OEM_PLUS;
    case XK_comma:
      return VKEY_OEM_COMMA;
    case XK_minus:
      return VKEY_OEM_MINUS;
    case XK_period:
      return VKEY_OEM_PERIOD;
    case XK_slash:
      return VKEY_OEM_2;
    case XK_grave:
      return VKEY_OEM_3;
    case XK_bracketleft:
      return VKEY_OEM_4;
    case XK_backslash:
      return VKEY_OEM_5;
    case XK_bracketright:
      return VKEY_OEM_6;
    case XK_apostrophe:
      return VKEY_OEM_7;
    // Read looks only at level 0, so this matches a key whose unshifted symbol is '<', not a key
    // that gives '<' only with Shift.
    case XK_less:
      return VKEY_OEM_102;
    // A 0 here makes Read try the key's next layout group.
    default:
      return 0;
  }
}

TX11KeyState::~TX11KeyState() { Disconnect(); }

// The held set is cleared first, so a failed read leaves no key held. The display is opened on the
// first read, and once the open has failed, failed_ stops any retry until Disconnect resets it.
bool TX11KeyState::Read() {
  held_.reset();
  if (!display_ && !failed_) {
    display_ = XOpenDisplay(nullptr);
    failed_ = display_ == nullptr;
  }
  if (!display_) return false;
  // XQueryKeymap fills 32 bytes, one bit per keycode 0 to 255: keycode 50 is bit 2 of byte 6.
  char keys[32] = {};
  XQueryKeymap(display_, keys);
  // X keycodes start at 8, so the loop starts there.
  for (int keycode = 8; keycode < 256; ++keycode) {
    if ((keys[keycode / 8] & (1 << (keycode % 8))) == 0) continue;
    // The first layout group that gives the key a virtual key names it.
    for (int group = 0; group < 4; ++group) {
      const KeySym keysym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), group, 0);
      const int vkey = VirtualKeyFromKeysym(keysym);
      if (vkey == 0) continue;
      held_.set(static_cast<size_t>(vkey));
      const int generic = GenericModifierKey(vkey);
      // A sided Shift, Control or Alt also sets its generic key, matching what IsKeyHeld expects.
      if (generic != 0) held_.set(static_cast<size_t>(generic));
      break;
    }
  }
  return true;
}

bool TX11KeyState::IsHeld(int vkey) const {
  // Virtual key 0 means "none" and is never reported as held; the range test keeps the bitset
  // index valid.
  return vkey > 0 && vkey < 256 && held_.test(static_cast<size_t>(vkey));
}

void TX11KeyState::Disconnect() {
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  // Resetting failed_ lets the next Read try to open a display again. TSdlEventSource calls this
  // whenever SDL's video subsystem is not initialised.
  failed_ = false;
  held_.reset();
}
