// Event names, hooks, the event source seam and the terminate flag.
#include "platform/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "tests/support/scripted_events.h"

namespace {

TEST(EventName, IsTheSystemsOwnName) {
  const std::pair<TEventId, const char*> cases[] = {
      {TEventId::KeyDown, "KeyDown"},     {TEventId::KeyRepeat, "KeyRepeat"},
      {TEventId::KeyUp, "KeyUp"},         {TEventId::AppSuspend, "AppSuspend"},
      {TEventId::AppResume, "AppResume"}, {TEventId::AppTerminate, "AppTerminate"},
  };
  for (const auto& [id, name] : cases) EXPECT_STREQ(EventName(id), name);
}

TEST(EventHooks, RunInOrderAddedUntilRemoved) {
  std::string seen;
  const int a = AddEventHook([&](const TEvent& e) { seen += "a" + std::to_string(e.data); });
  const int b = AddEventHook([&](const TEvent& e) { seen += "b" + std::to_string(e.data); });
  EXPECT_NE(a, b);
  EmitEvent(KeyDownEvent(7));
  EXPECT_EQ(seen, "a7b7");
  RemoveEventHook(a);
  RemoveEventHook(12345);  // unknown: nothing
  EmitEvent(KeyUpEvent(8));
  EXPECT_EQ(seen, "a7b7b8");
  RemoveEventHook(b);
  EmitEvent(KeyUpEvent(9));
  EXPECT_EQ(seen, "a7b7b8");
}

// A hook may remove itself or add another while an event goes round.
TEST(EventHooks, MayChangeTheHooksWhileRunning) {
  int self_runs = 0, added_runs = 0, added = 0;
  int self = 0;
  self = AddEventHook([&](const TEvent&) {
    ++self_runs;
    RemoveEventHook(self);
    added = AddEventHook([&](const TEvent&) { ++added_runs; });
  });
  EmitEvent(KeyDownEvent(1));
  EmitEvent(KeyDownEvent(1));
  EXPECT_EQ(self_runs, 1);
  EXPECT_EQ(added_runs, 1);  // added during the first event: sees the second only
  RemoveEventHook(added);
}

TEST(EventSource, PollSystemPumpsTheCurrentSource) {
  EXPECT_EQ(CurrentEventSource(), nullptr);
  PollSystem();  // no source: nothing happens
  TScriptedEvents source;
  SetEventSource(&source);
  EXPECT_EQ(CurrentEventSource(), &source);
  std::vector<int> keys;
  const int hook = AddEventHook([&](const TEvent& e) { keys.push_back(e.data); });
  source.Queue({KeyDownEvent(1), KeyUpEvent(1)});
  source.Queue({KeyDownEvent(2)});
  source.At(2, {KeyDownEvent(3)});
  PollSystem();
  EXPECT_EQ(keys, (std::vector<int>{1, 1}));
  PollSystem();
  EXPECT_EQ(keys, (std::vector<int>{1, 1, 2, 3}));
  PollSystem();  // the script has run out
  EXPECT_EQ(source.pumps(), 3);
  EXPECT_EQ(keys.size(), 4u);
  RemoveEventHook(hook);
  SetEventSource(nullptr);
}

// A hook that queries the keyboard during a pump gets its answer without a
// second pump starting inside the first.
TEST(EventSource, NoPumpInsideAPump) {
  TScriptedEvents source;
  SetEventSource(&source);
  EnableKeyboard();
  int answer = -1;
  const int hook = AddEventHook([&](const TEvent& e) {
    if (e.id == TEventId::KeyUp) answer = KeyHitCount(KEY_SPACE);
  });
  source.Queue({KeyDownEvent(KEY_SPACE), KeyUpEvent(KEY_SPACE)});
  source.Queue({KeyDownEvent(KEY_ESCAPE)});
  PollSystem();
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(source.pumps(), 1);
  EXPECT_EQ(source.queued(), 1u);
  RemoveEventHook(hook);
  SetEventSource(nullptr);
}

// The only test of this program that emits "AppTerminate".
TEST(TerminateFlag, SetByAppTerminateOnly) {
  const TEventId others[] = {TEventId::KeyDown, TEventId::KeyRepeat, TEventId::KeyUp,
                             TEventId::AppSuspend, TEventId::AppResume};
  for (TEventId id : others) EmitEvent(TEvent{id, 0});
  EXPECT_FALSE(AppTerminateRequested());
  EmitEvent(AppEvent(TEventId::AppTerminate));
  EXPECT_TRUE(AppTerminateRequested());
  EmitEvent(KeyUpEvent(1));
  EXPECT_TRUE(AppTerminateRequested());  // nothing clears it
}

}  // namespace
