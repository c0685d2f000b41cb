// A key held while the window loses and regains focus, on a real X server:
// SDL releases the key as focus goes and reports it pressed again as focus
// returns; that report must be no press.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "platform/gl_driver.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/sdl_events.h"
#include "platform/virtual_keys.h"
#include "tests/support/xvfb.h"

// Last: its macros (None, Bool, ...) would clash with the test framework.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(new TXvfbEnvironment);

// Presses or releases a key on the focused window of the test's X server.
void Key(const char* action, const char* key) {
  const std::string command = std::string("xdotool ") + action + " " + key;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

struct THeldKey {
  const char* name;  // as xdotool names it
  int vkey;
};

class SdlFocusTest : public testing::TestWithParam<THeldKey> {
 protected:
  void SetUp() override {
    SelectGraphicsDriver(OpenGLDrawingDriver(), GRAPHICS_BACKBUFFER);
    ASSERT_NE(OpenGraphics(320, 240, 0, 60, 0), nullptr) << LastGraphicsError();
    SetEventSource(&SdlEventSource());
    hook_ = AddEventHook([this](const TEvent& e) { events_.push_back(e); });

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    auto* driver = static_cast<TOpenGLDriver*>(OpenGLDrawingDriver());
    ASSERT_TRUE(SDL_GetWindowWMInfo(driver->Window(), &info)) << SDL_GetError();
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    window_ = info.info.x11.window;

    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr);
    other_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 400, 0, 100, 100, 0, 0, 0);
    XMapWindow(x_, other_);
    XSync(x_, False);
  }

  void TearDown() override {
    if (x_) {
      XDestroyWindow(x_, other_);
      XCloseDisplay(x_);
    }
    RemoveEventHook(hook_);
    SetEventSource(nullptr);
    CloseGraphics();
  }

  // Pumps, as the demo's key queries do, until `done` or a timeout.
  bool PumpUntil(const std::function<bool()>& done) {
    for (int waited = 0; waited < 5000; waited += 5) {
      PollSystem();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  void PumpFor(int ms) {
    for (int waited = 0; waited < ms; waited += 5) {
      PollSystem();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Gives focus to `w` and pumps until the window reports `expected`.
  void Focus(::Window w, TEventId expected) {
    XSetInputFocus(x_, w, RevertToParent, CurrentTime);
    XSync(x_, False);
    const size_t from = events_.size();
    ASSERT_TRUE(PumpUntil([&] {
      for (size_t i = from; i < events_.size(); ++i) {
        if (events_[i].id == expected) return true;
      }
      return false;
    })) << "no "
        << EventName(expected);
  }

  ::Display* x_ = nullptr;
  ::Window window_ = 0, other_ = 0;
  int hook_ = 0;
  std::vector<TEvent> events_;
};

// SDL reports a held modifier again right after the focus comes back, any
// other key at its next auto-repeat (pumped for long enough to see it).
TEST_P(SdlFocusTest, KeyHeldAcrossFocusChangeIsNoPress) {
  const THeldKey key = GetParam();
  Focus(window_, TEventId::AppResume);
  PumpFor(50);
  EXPECT_EQ(KeyHitCount(key.vkey), 0);

  Key("keydown", key.name);
  ASSERT_TRUE(PumpUntil([&] { return KeyIsDown(key.vkey) != 0; }));
  EXPECT_EQ(KeyHitCount(key.vkey), 1);

  Focus(other_, TEventId::AppSuspend);
  EXPECT_EQ(KeyIsDown(key.vkey), 0);

  // Back with the key still held.
  const size_t resumed_at = events_.size();
  Focus(window_, TEventId::AppResume);
  PumpFor(1500);
  EXPECT_EQ(KeyHitCount(key.vkey), 0);
  EXPECT_EQ(KeyIsDown(key.vkey), 0);
  // SDL did report the held key again after the focus came back; without
  // that the case above would prove nothing.
  bool reported_again = false;
  bool after_resume = false;
  for (size_t i = resumed_at; i < events_.size(); ++i) {
    if (events_[i].id == TEventId::AppResume) after_resume = true;
    if (after_resume && events_[i].id == TEventId::KeyDown && events_[i].data == key.vkey) {
      reported_again = true;
    }
  }
  EXPECT_TRUE(reported_again);

  // Released and pressed again: a press.
  Key("keyup", key.name);
  PumpFor(50);
  Key("keydown", key.name);
  ASSERT_TRUE(PumpUntil([&] { return KeyIsDown(key.vkey) != 0; }));
  EXPECT_EQ(KeyHitCount(key.vkey), 1);
  Key("keyup", key.name);
  PumpFor(50);
  EXPECT_EQ(KeyIsDown(key.vkey), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, SdlFocusTest,
                         testing::Values(THeldKey{"space", KEY_SPACE},
                                         THeldKey{"Shift_L", VKEY_LSHIFT},
                                         THeldKey{"Shift_L", VKEY_SHIFT}),
                         [](const testing::TestParamInfo<THeldKey>& param_info) {
                           return std::string(param_info.param.name) + "_" +
                                  std::to_string(param_info.param.vkey);
                         });

}  // namespace
