// SDL events turned into platform events, on SDL's "dummy" video driver: no
// window system needed. Events are pushed into SDL's queue; the key state
// SDL would have is played by a test reader.
#include "platform/sdl_events.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"
#include "platform/x11_key_state.h"

// Key symbol names only; no Xlib macros.
#include <X11/keysym.h>

namespace {

TEST(VirtualKeys, StandardKeyboard) {
  const struct {
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    int vkey;
  } cases[] = {
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
      {SDL_SCANCODE_A, SDLK_a, 'A'},
      {SDL_SCANCODE_Z, SDLK_z, 'Z'},
      {SDL_SCANCODE_Q, SDLK_a, 'A'},  // a layout that puts A where Q is
      {SDL_SCANCODE_F, 0x0430, 'F'},  // a non-Latin letter: by position
      {SDL_SCANCODE_M, SDLK_UNKNOWN, 'M'},
      {SDL_SCANCODE_1, SDLK_1, '1'},
      {SDL_SCANCODE_9, SDLK_9, '9'},
      {SDL_SCANCODE_0, SDLK_0, '0'},
      {SDL_SCANCODE_F1, SDLK_F1, 0x70},
      {SDL_SCANCODE_F12, SDLK_F12, 0x7B},
      {SDL_SCANCODE_F13, SDLK_F13, 0x7C},
      {SDL_SCANCODE_F24, SDLK_F24, 0x87},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25},
      {SDL_SCANCODE_UP, SDLK_UP, 0x26},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0x27},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 0x28},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0x21},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0x22},
      {SDL_SCANCODE_END, SDLK_END, 0x23},
      {SDL_SCANCODE_HOME, SDLK_HOME, 0x24},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, 0x2D},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, 0x2E},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, 0x0D},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0x0D},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0x08},
      {SDL_SCANCODE_TAB, SDLK_TAB, 0x09},
      {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0x14},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0xA0},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0xA1},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0xA2},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0xA3},
      {SDL_SCANCODE_LALT, SDLK_LALT, 0xA4},
      {SDL_SCANCODE_RALT, SDLK_RALT, 0xA5},
      {SDL_SCANCODE_LGUI, SDLK_LGUI, 0x5B},
      {SDL_SCANCODE_RGUI, SDLK_RGUI, 0x5C},
      {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0x5D},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, 0x60},
      {SDL_SCANCODE_KP_1, SDLK_KP_1, 0x61},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, 0x69},
      {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0x6A},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0x6B},
      {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0x6D},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0x6E},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0x6F},
      {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 0x90},
      {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 0x91},
      {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0x13},
      {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0x2C},
      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0xBA},
      {SDL_SCANCODE_EQUALS, SDLK_EQUALS, 0xBB},
      {SDL_SCANCODE_COMMA, SDLK_COMMA, 0xBC},
      {SDL_SCANCODE_MINUS, SDLK_MINUS, 0xBD},
      {SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0xBE},
      {SDL_SCANCODE_SLASH, SDLK_SLASH, 0xBF},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0xC0},
      {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 0xDB},
      {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 0xDC},
      {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 0xDD},
      {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0xDE},
      {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 0xE2},
      {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
      {SDL_SCANCODE_KP_HEXADECIMAL, SDLK_KP_HEXADECIMAL, 0},
      {static_cast<SDL_Scancode>(SDL_NUM_SCANCODES), SDLK_UNKNOWN, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VirtualKeyFromSdl(c.scancode, c.keycode), c.vkey)
        << "scancode " << c.scancode << ", keycode " << c.keycode;
  }
}

// Two keys share a virtual key only where that is meant: a slip in the table
// would give some other key's code to a second key.
TEST(VirtualKeys, NoUnintendedSharing) {
  std::map<int, std::set<int>> by_vkey;
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    const int vkey = VirtualKeyFromSdl(static_cast<SDL_Scancode>(s), SDLK_UNKNOWN);
    if (vkey == 0) continue;
    EXPECT_LT(vkey, KEY_COUNT);
    by_vkey[vkey].insert(s);
  }
  const std::map<int, std::set<int>> shared = {
      {VKEY_RETURN, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}},
      {VKEY_OEM_5, {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH}},
      {VKEY_VOLUME_MUTE, {SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE}},
  };
  for (const auto& [vkey, scancodes] : by_vkey) {
    if (scancodes.size() == 1) continue;
    auto it = shared.find(vkey);
    EXPECT_TRUE(it != shared.end() && it->second == scancodes) << "virtual key " << vkey;
  }
  // Every letter, digit, function key and numpad digit has its key.
  std::vector<int> wanted;
  for (int v = 'A'; v <= 'Z'; ++v) wanted.push_back(v);
  for (int v = '0'; v <= '9'; ++v) wanted.push_back(v);
  for (int v = VKEY_F1; v < VKEY_F1 + 24; ++v) wanted.push_back(v);
  for (int v = VKEY_NUMPAD0; v < VKEY_NUMPAD0 + 10; ++v) wanted.push_back(v);
  for (int v : wanted) EXPECT_EQ(by_vkey.count(v), 1u) << "virtual key " << v;
}

TEST(VirtualKeys, ModifierSides) {
  const int sides[][3] = {{VKEY_LSHIFT, VKEY_RSHIFT, VKEY_SHIFT},
                          {VKEY_LCONTROL, VKEY_RCONTROL, VKEY_CONTROL},
                          {VKEY_LMENU, VKEY_RMENU, VKEY_MENU}};
  for (const auto& s : sides) {
    EXPECT_EQ(GenericModifierKey(s[0]), s[2]);
    EXPECT_EQ(GenericModifierKey(s[1]), s[2]);
    EXPECT_EQ(OtherSideKey(s[0]), s[1]);
    EXPECT_EQ(OtherSideKey(s[1]), s[0]);
  }
  for (int vkey : std::vector<int>{0, VKEY_SPACE, VKEY_SHIFT, VKEY_LWIN, 'A'}) {
    EXPECT_EQ(GenericModifierKey(vkey), 0) << vkey;
    EXPECT_EQ(OtherSideKey(vkey), 0) << vkey;
  }
}

// The X server's names of the keys, as the held-key check reads them.
TEST(VirtualKeys, FromX11KeySymbols) {
  const struct {
    unsigned long keysym;
    int vkey;
  } cases[] = {
      {XK_space, 32},
      {XK_Escape, 27},
      {XK_a, 'A'},
      {XK_z, 'Z'},
      {XK_Q, 'Q'},
      {XK_0, '0'},
      {XK_9, '9'},
      {XK_F1, 0x70},
      {XK_F24, 0x87},
      {XK_Return, 0x0D},
      {XK_KP_Enter, 0x0D},
      {XK_Shift_L, 0xA0},
      {XK_Shift_R, 0xA1},
      {XK_Control_R, 0xA3},
      {XK_Alt_L, 0xA4},
      {XK_ISO_Level3_Shift, 0xA5},
      {XK_Super_L, 0x5B},
      {XK_Left, 0x25},
      {XK_Next, 0x22},
      {XK_KP_0, 0x60},
      {XK_KP_7, 0x67},
      {XK_KP_Home, 0x67},  // Num Lock off
      {XK_KP_Insert, 0x60},
      {XK_KP_Delete, 0x6E},
      {XK_KP_Subtract, 0x6D},
      {XK_semicolon, 0xBA},
      {XK_apostrophe, 0xDE},
      {XK_less, 0xE2},
      {XK_Cyrillic_a, 0},
      {0, 0},
      {0x12345678, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.vkey) << std::hex << "keysym 0x" << c.keysym;
  }
}

// Holds the scancodes a test says are down, as SDL's key state would.
struct TFakeKeyState {
  uint8_t keys[SDL_NUM_SCANCODES] = {};
  TSdlEventSource::TKeyStateReader Reader() {
    return [this](int* count) -> const uint8_t* {
      if (count) *count = SDL_NUM_SCANCODES;
      return keys;
    };
  }
};

std::string Describe(const TEvent& e) {
  return std::string(EventName(e.id)) + " " + std::to_string(e.data);
}

class SdlEventsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  void SetUp() override {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    hook_ = AddEventHook([this](const TEvent& e) { seen_.push_back(Describe(e)); });
  }
  void TearDown() override {
    RemoveEventHook(hook_);
    SetEventSource(nullptr);
  }

  static void PushKey(Uint32 type, SDL_Scancode scancode, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = static_cast<Uint8>(repeat);
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void PushWindow(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void PushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  TFakeKeyState state_;
  TSdlEventSource source_{state_.Reader()};
  std::vector<std::string> seen_;
  int hook_ = 0;
};

TEST_F(SdlEventsTest, TranslatesKeysFocusAndClose) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1);
  PushKey(SDL_KEYUP, SDL_SCANCODE_SPACE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_KP_HEXADECIMAL);  // no virtual key: dropped
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindow(SDL_WINDOWEVENT_MOVED);  // not ours
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindow(SDL_WINDOWEVENT_CLOSE);
  PushQuit();
  source_.Pump();
  EXPECT_EQ(seen_, (std::vector<std::string>{"KeyDown 32", "KeyRepeat 32", "KeyUp 32", "KeyDown 27",
                                             "AppSuspend 0", "AppResume 0", "AppTerminate 0",
                                             "AppTerminate 0"}));
  EXPECT_TRUE(AppTerminateRequested());
  seen_.clear();
  source_.Pump();  // drained
  EXPECT_TRUE(seen_.empty());
}

// Shift, Control and Alt come as their side's key and as themselves; they go
// up as themselves only when the other side is up too.
TEST_F(SdlEventsTest, ModifiersAlsoReportTheirGenericKey) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, 1);
  source_.Pump();
  state_.keys[SDL_SCANCODE_RSHIFT] = 1;  // the right one is still down
  PushKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
  source_.Pump();
  state_.keys[SDL_SCANCODE_RSHIFT] = 0;
  PushKey(SDL_KEYUP, SDL_SCANCODE_RSHIFT);
  PushKey(SDL_KEYUP, SDL_SCANCODE_RALT);
  source_.Pump();
  EXPECT_EQ(seen_, (std::vector<std::string>{"KeyDown 160", "KeyDown 16", "KeyRepeat 160",
                                             "KeyRepeat 16", "KeyUp 160", "KeyUp 161", "KeyUp 16",
                                             "KeyUp 165", "KeyUp 18"}));
}

TEST_F(SdlEventsTest, IsKeyHeldReadsSdlsKeyState) {
  state_.keys[SDL_SCANCODE_SPACE] = 1;
  state_.keys[SDL_SCANCODE_RCTRL] = 1;
  state_.keys[SDL_SCANCODE_B] = 1;
  EXPECT_TRUE(source_.IsKeyHeld(KEY_SPACE));
  EXPECT_TRUE(source_.IsKeyHeld(VKEY_RCONTROL));
  EXPECT_TRUE(source_.IsKeyHeld(VKEY_CONTROL));
  EXPECT_TRUE(source_.IsKeyHeld('B'));
  for (int vkey : std::vector<int>{KEY_ESCAPE, VKEY_LCONTROL, VKEY_SHIFT, 'A', 0, -1, 256}) {
    EXPECT_FALSE(source_.IsKeyHeld(vkey)) << vkey;
  }
  TSdlEventSource real;  // SDL's own state: nothing is down on the dummy driver
  EXPECT_FALSE(real.IsKeyHeld(KEY_SPACE));
}

// The keyboard over the SDL source, as SDL reports a change of focus with
// Space held: released (by SDL) before the focus-lost event; on return,
// reported again right after the focus-gained event, with SDL's key state
// already showing it down.
TEST_F(SdlEventsTest, KeyHeldThroughFocusChangeIsNoPress) {
  SetEventSource(&source_);
  EnableKeyboard();
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  state_.keys[SDL_SCANCODE_SPACE] = 1;
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 1);

  state_.keys[SDL_SCANCODE_SPACE] = 0;
  PushKey(SDL_KEYUP, SDL_SCANCODE_SPACE);
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(KeyIsDown(KEY_SPACE), 0);

  state_.keys[SDL_SCANCODE_SPACE] = 1;
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 0);
  EXPECT_EQ(KeyIsDown(KEY_SPACE), 0);

  state_.keys[SDL_SCANCODE_SPACE] = 0;
  PushKey(SDL_KEYUP, SDL_SCANCODE_SPACE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 1);
  PushKey(SDL_KEYUP, SDL_SCANCODE_SPACE);

  // A key first pressed after focus returned is a press.
  PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 0);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 1);
}

// Without the video subsystem there is nothing to pump and nothing held.
TEST(SdlEventsWithoutVideo, DoNothing) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  TFakeKeyState state;
  for (uint8_t& k : state.keys) k = 1;
  TSdlEventSource source(state.Reader());
  int events = 0;
  const int hook = AddEventHook([&](const TEvent&) { ++events; });
  source.Pump();
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(source.IsKeyHeld(KEY_SPACE));
  RemoveEventHook(hook);
}

// With SDL told to install no signal handlers (as the OpenGL driver tells
// it) SIGTERM and SIGINT end the process while the events are pumped;
// otherwise SDL would turn them into a quit request.
void PumpAfterSignal(const char* no_handlers, int signal_number) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, no_handlers);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::_Exit(4);
  SetEventSource(&SdlEventSource());
  raise(signal_number);
  for (int i = 0; i < 100; ++i) {
    PollSystem();
    if (AppTerminateRequested()) std::_Exit(3);
    usleep(1000);
  }
  std::_Exit(0);
}

TEST(SdlSignalsDeathTest, TermAndIntEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // SDL not yet started in the child
  EXPECT_EXIT(PumpAfterSignal("1", SIGTERM), testing::KilledBySignal(SIGTERM), "");
  EXPECT_EXIT(PumpAfterSignal("1", SIGINT), testing::KilledBySignal(SIGINT), "");
  EXPECT_EXIT(PumpAfterSignal("0", SIGTERM), testing::ExitedWithCode(3), "");
}

}  // namespace
