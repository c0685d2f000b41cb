// Opening, presenting and closing the graphics through the recording driver.
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_driver.h"
#include "tests/support/scripted_events.h"

namespace {

class GraphicsTest : public testing::Test {
 protected:
  void SetUp() override {
    SetClock(&clock_);
    SetEventSource(&source_);
    SelectGraphicsDriver(&driver_, GRAPHICS_BACKBUFFER);
  }
  void TearDown() override {
    CloseGraphics();
    SelectGraphicsDriver(nullptr, 0);
    SetEventSource(nullptr);
    SetClock(nullptr);
  }

  std::vector<TCallKind> Kinds() const {
    std::vector<TCallKind> kinds;
    for (const TRecordedCall& call : driver_.calls()) kinds.push_back(call.kind);
    return kinds;
  }

  TFakeClock clock_;
  TScriptedEvents source_;
  TRecordingDriver driver_;
};

TEST_F(GraphicsTest, OpensWithFreshStateAndClearsAndFlipsTwice) {
  ResetDrawState(10, 10);
  SetDrawBlend(ALPHABLEND);
  SetDrawScale(4.0f, 2.0f);
  SetDrawRotation(30.0f);
  SetDrawOrigin(5.0f, 6.0f);
  SetDrawHandle(7.0f, 8.0f);
  SetDrawViewport(1, 2, 3, 4);

  TGraphics* g = OpenGraphics(800, 600, 0, 60, 4);
  ASSERT_NE(g, nullptr) << LastGraphicsError();
  EXPECT_EQ(CurrentGraphics(), g);
  EXPECT_EQ(g->width, 800);
  EXPECT_EQ(g->height, 600);
  EXPECT_EQ(g->flags, 4 | GRAPHICS_BACKBUFFER);

  using K = TCallKind;
  ASSERT_EQ(Kinds(), (std::vector<K>{K::OpenWindow, K::Clear, K::Flip, K::Clear, K::Flip}));
  const auto& calls = driver_.calls();
  EXPECT_EQ(calls[0].width, 800);
  EXPECT_EQ(calls[0].height, 600);
  EXPECT_EQ(calls[0].depth, 0);
  EXPECT_EQ(calls[0].hertz, 60);
  EXPECT_EQ(calls[0].flags, 4 | GRAPHICS_BACKBUFFER);  // the default flags ORed in
  for (int i : {1, 3}) EXPECT_EQ(calls[i].r + calls[i].g + calls[i].b, 0) << "cleared to black";
  for (int i : {2, 4}) EXPECT_EQ(calls[i].swap_interval, 0);

  const TDrawState& s = DrawState();
  EXPECT_EQ(s.blend_mode, SOLIDBLEND);
  EXPECT_EQ(s.color_r + s.color_g + s.color_b, 3 * 255);
  EXPECT_EQ(s.alpha, 1.0f);
  EXPECT_EQ(s.tform_rot, 0.0f);
  EXPECT_EQ(s.tform_scale_x, 1.0f);
  EXPECT_EQ(s.tform_scale_y, 1.0f);
  EXPECT_EQ(s.tform_ix, 1.0f);
  EXPECT_EQ(s.tform_jy, 1.0f);
  EXPECT_EQ(s.tform_iy, 0.0f);
  EXPECT_EQ(s.tform_jx, 0.0f);
  EXPECT_EQ(s.viewport_x, 0);
  EXPECT_EQ(s.viewport_y, 0);
  EXPECT_EQ(s.viewport_w, 800);
  EXPECT_EQ(s.viewport_h, 600);
  EXPECT_EQ(s.origin_x + s.origin_y + s.handle_x + s.handle_y, 0.0f);
}

// Opening clears the keyboard: a press not yet queried is dropped, and a key
// held through the opening counts as up until released and pressed again.
TEST_F(GraphicsTest, OpeningClearsTheKeyboard) {
  EnableKeyboard();
  for (int key = 0; key < KEY_COUNT; ++key) EmitEvent(KeyUpEvent(key));
  source_.At(1, {KeyDownEvent(KEY_SPACE), KeyUpEvent(KEY_SPACE), KeyDownEvent(KEY_ESCAPE)});
  EXPECT_EQ(KeyIsDown(KEY_ESCAPE), 1);
  ASSERT_NE(OpenGraphics(800, 600, 0, 60, 0), nullptr);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 0);
  EXPECT_EQ(KeyIsDown(KEY_ESCAPE), 0);
  source_.At(source_.pumps() + 1, {KeyDownEvent(KEY_ESCAPE)});
  EXPECT_EQ(KeyIsDown(KEY_ESCAPE), 0);
  source_.At(source_.pumps() + 1, {KeyUpEvent(KEY_ESCAPE), KeyDownEvent(KEY_ESCAPE)});
  EXPECT_EQ(KeyIsDown(KEY_ESCAPE), 1);
}

TEST_F(GraphicsTest, FailureNamesTheDriverAndWhatFailed) {
  driver_.FailOpenWindow("no display: can't connect to :99");
  EXPECT_EQ(OpenGraphics(800, 600, 0, 60, 0), nullptr);
  EXPECT_EQ(CurrentGraphics(), nullptr);
  const std::string& why = LastGraphicsError();
  EXPECT_NE(why.find("recording"), std::string::npos) << why;
  EXPECT_NE(why.find("no display: can't connect to :99"), std::string::npos) << why;
  EXPECT_NE(why.find("800 x 600"), std::string::npos) << why;

  driver_.FailOpenWindow("");
  EXPECT_NE(OpenGraphics(800, 600, 0, 60, 0), nullptr);
  EXPECT_EQ(LastGraphicsError(), "");

  CloseGraphics();
  SelectGraphicsDriver(nullptr, 0);
  EXPECT_EQ(OpenGraphics(800, 600, 0, 60, 0), nullptr);
  EXPECT_NE(LastGraphicsError().find("no graphics driver"), std::string::npos)
      << LastGraphicsError();
}

// The open graphics stay with the driver that opened them: selecting another
// one meanwhile neither draws nor closes through it.
TEST_F(GraphicsTest, OpenGraphicsKeepTheirDriver) {
  ASSERT_NE(OpenGraphics(800, 600, 0, 60, 0), nullptr);
  TRecordingDriver other;
  SelectGraphicsDriver(&other, 0);
  ClearScreen();
  PresentFrame(0);
  CloseGraphics();
  EXPECT_TRUE(other.calls().empty());
  EXPECT_FALSE(driver_.window_open());
  ASSERT_GE(driver_.calls().size(), 3u);
  EXPECT_EQ(driver_.calls().back().kind, TCallKind::CloseWindow);
}

// Sync -1 on windowed graphics sleeps to the schedule on the current clock
// and flips without a vertical-blank wait; a given sync is passed on unpaced.
TEST_F(GraphicsTest, PresentFramePacesThroughTheCurrentClock) {
  ASSERT_NE(OpenGraphics(800, 600, 0, 60, 0), nullptr);
  driver_.Forget();
  const int64_t start = clock_.now_us();
  for (int i = 0; i < 60; ++i) PresentFrame(-1);
  EXPECT_EQ(clock_.now_us() - start, 1000000);
  EXPECT_EQ(clock_.sleeps().size(), 60u);
  ASSERT_EQ(driver_.calls().size(), 60u);
  for (const TRecordedCall& call : driver_.calls()) {
    EXPECT_EQ(call.kind, TCallKind::Flip);
    EXPECT_EQ(call.swap_interval, 0);
  }

  driver_.Forget();
  PresentFrame(1);
  PresentFrame(0);
  EXPECT_EQ(clock_.sleeps().size(), 60u);
  ASSERT_EQ(driver_.calls().size(), 2u);
  EXPECT_EQ(driver_.calls()[0].swap_interval, 1);
  EXPECT_EQ(driver_.calls()[1].swap_interval, 0);
}

// The schedule starts when the graphics open, not at the first present.
TEST_F(GraphicsTest, ScheduleStartsAtOpening) {
  clock_.Advance(123456);
  const int64_t opened = clock_.now_us();
  ASSERT_NE(OpenGraphics(800, 600, 0, 60, 0), nullptr);
  clock_.Advance(5000);
  PresentFrame(-1);
  EXPECT_EQ(clock_.now_us(), opened + 16000);
}

// The probe is added before the opening, so it runs after the handler the
// opening registers: by then the window must be closed.
TEST(GraphicsDeathTest, ClosedAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, no handlers yet
  EXPECT_EXIT(
      {
        static TRecordingDriver driver;
        AddExitHandler([] { std::fprintf(stderr, "open at exit: %d", driver.window_open()); });
        SelectGraphicsDriver(&driver, GRAPHICS_BACKBUFFER);
        if (!OpenGraphics(800, 600, 0, 60, 0) || !driver.window_open()) std::_Exit(3);
        EndProgram();
      },
      testing::ExitedWithCode(0), "^open at exit: 0$");
}

}  // namespace
