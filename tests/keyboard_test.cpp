// The keyboard state fed through a scripted event source: each case is a
// sequence of events, clearings and queries with the answers expected.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/event.h"
#include "tests/support/scripted_events.h"

namespace {

// One step of a case. Events reach the keyboard at the next query, which
// pumps the source, as they would reach it from the window system.
struct TStep {
  enum Kind { Events, Hits, Down, Flush, Hold } kind;
  std::vector<TEvent> events;  // Events
  int key = 0;                 // Hits, Down, Hold
  int expected = 0;            // Hits: the count; Down: 0 or 1; Hold: 1 held, 0 not
};

TStep Ev(std::vector<TEvent> events) { return {TStep::Events, std::move(events), 0, 0}; }
TStep Hits(int key, int n) { return {TStep::Hits, {}, key, n}; }
TStep Down(int key, int d) { return {TStep::Down, {}, key, d}; }
TStep Flush() { return {TStep::Flush, {}, 0, 0}; }
TStep Hold(int key, bool held) { return {TStep::Hold, {}, key, held ? 1 : 0}; }

const TEvent D = KeyDownEvent(KEY_SPACE);
const TEvent R = KeyRepeatEvent(KEY_SPACE);
const TEvent U = KeyUpEvent(KEY_SPACE);
const TEvent Suspend = AppEvent(TEventId::AppSuspend);
const TEvent Resume = AppEvent(TEventId::AppResume);
constexpr int S = KEY_SPACE;
constexpr int E = KEY_ESCAPE;

struct TCase {
  const char* name;
  std::vector<TStep> steps;
};

const TCase kCases[] = {
    {"PressAndRelease", {Ev({D}), Hits(S, 1), Down(S, 1), Hits(S, 0), Ev({U}), Down(S, 0)}},
    {"RepeatsAreNoPress",
     {Ev({D, R, R, R}), Hits(S, 1), Down(S, 1), Ev({R, R}), Hits(S, 0), Down(S, 1), Ev({U}),
      Down(S, 0), Hits(S, 0)}},
    {"SeveralPressesBetweenQueries",
     {Ev({D, U, D, U, D}), Hits(S, 3), Down(S, 1), Hits(S, 0), Ev({U, D, U}), Down(S, 0),
      Hits(S, 1)}},
    {"SecondDownWithoutUpIsNoPress", {Ev({D, D}), Hits(S, 1), Down(S, 1)}},
    {"PressAndReleaseBetweenDownQueries", {Ev({D, U}), Down(S, 0), Hits(S, 1)}},
    {"EachKeyHasItsOwnCount",
     {Ev({D, KeyDownEvent(E), KeyUpEvent(E), KeyDownEvent(E)}), Hits(S, 1), Hits(S, 0), Down(E, 1),
      Hits(E, 2), Hits(E, 0)}},
    {"ClearingDropsCountsAndDownStates",
     {Ev({KeyDownEvent(E), KeyUpEvent(E), D}), Down(S, 1), Flush(), Hits(S, 0), Down(S, 0),
      Hits(E, 0)}},
    // The next press after the clearing, without a release first, is the
    // window system reporting the key again, not a press.
    {"KeyHeldAtClearingCountsAsUpUntilReleased",
     {Ev({D}), Down(S, 1), Flush(), Ev({D, R}), Hits(S, 0), Down(S, 0), Ev({U}), Down(S, 0),
      Ev({D}), Hits(S, 1), Down(S, 1)}},
    {"KeyHeldBySourceAtClearingIsNoPress",
     {Hold(S, true), Flush(), Ev({D}), Hits(S, 0), Down(S, 0), Hold(S, false), Ev({U, D}),
      Hits(S, 1), Down(S, 1)}},
    {"KeyReleasedBeforeClearingCountsNormally",
     {Ev({D, U}), Down(E, 0), Flush(), Ev({D}), Hits(S, 1)}},
    {"FocusLossClearsPendingPress", {Ev({D, Suspend}), Hits(S, 0), Down(S, 0)}},
    {"FocusGainClearsPendingPress", {Ev({D, U}), Down(E, 0), Ev({Resume}), Hits(S, 0)}},
    // Focus goes away with the key held: SDL releases it first. A new press
    // after focus comes back counts.
    {"FocusLossWithSyntheticRelease",
     {Ev({D}), Hits(S, 1), Ev({U, Suspend}), Down(S, 0), Ev({Resume}), Down(S, 0), Ev({D}),
      Hits(S, 1), Down(S, 1)}},
    // The key is still held as focus returns; SDL reports it as a fresh
    // press right after the focus-gained event, and already has it down.
    {"HeldKeyReportedAfterResumeIsNoPress",
     {Ev({D}), Hits(S, 1), Ev({U, Suspend}), Hits(S, 0), Hold(S, true), Ev({Resume, D, R, R}),
      Hits(S, 0), Down(S, 0), Hold(S, false), Ev({U}), Down(S, 0), Ev({D}), Hits(S, 1)}},
    {"TerminateLeavesKeysAlone",
     {Ev({D, AppEvent(TEventId::AppTerminate)}), Down(S, 1), Hits(S, 1)}},
    {"KeyCodesOutOfRange",
     {Ev({KeyDownEvent(-1), KeyDownEvent(256), KeyDownEvent(1000), KeyRepeatEvent(-5),
          KeyUpEvent(256)}),
      Hits(-1, 0), Hits(256, 0), Hits(1000, 0), Down(-1, 0), Down(256, 0), Hits(0, 0),
      Hits(255, 0)}},
    {"LowestAndHighestCodes",
     {Ev({KeyDownEvent(0), KeyDownEvent(255)}), Down(0, 1), Down(255, 1), Hits(0, 1),
      Hits(255, 1)}},
};

class KeyboardTest : public testing::TestWithParam<TCase> {
 protected:
  void SetUp() override {
    SetEventSource(&source_);
    EnableKeyboard();
    // Every key released, so nothing a previous case held carries over.
    for (int key = 0; key < KEY_COUNT; ++key) EmitEvent(KeyUpEvent(key));
    FlushKeys();
  }
  void TearDown() override { SetEventSource(nullptr); }

  TScriptedEvents source_;
};

TEST_P(KeyboardTest, FollowsScript) {
  int index = 0;
  for (const TStep& step : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    switch (step.kind) {
      case TStep::Events:
        source_.At(source_.pumps() + 1, step.events);
        break;
      case TStep::Hits:
        EXPECT_EQ(KeyHitCount(step.key), step.expected) << "key " << step.key;
        break;
      case TStep::Down:
        EXPECT_EQ(KeyIsDown(step.key), step.expected) << "key " << step.key;
        break;
      case TStep::Flush:
        FlushKeys();
        break;
      case TStep::Hold:
        source_.SetKeyHeld(step.key, step.expected != 0);
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyboardTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Every query pumps the source exactly once, before it answers.
TEST(KeyboardQueries, PumpOnceBeforeAnswering) {
  TScriptedEvents source;
  SetEventSource(&source);
  EnableKeyboard();
  source.At(1, {KeyDownEvent(KEY_ESCAPE)});
  EXPECT_EQ(KeyIsDown(KEY_ESCAPE), 1);
  EXPECT_EQ(source.pumps(), 1);
  EXPECT_EQ(KeyHitCount(KEY_ESCAPE), 1);
  EXPECT_EQ(KeyHitCount(999), 0);  // out of range, still pumped
  EXPECT_EQ(source.pumps(), 3);
  source.At(4, {KeyUpEvent(KEY_ESCAPE)});
  EXPECT_EQ(KeyIsDown(KEY_ESCAPE), 0);
  SetEventSource(nullptr);
  EXPECT_EQ(KeyIsDown(KEY_ESCAPE), 0);  // no source: nothing to pump
}

}  // namespace
