// Frame pacing on a fake clock: the schedule, late frames, and that every
// wait is one sleep; the system clock's sleep itself on real time.
#include "platform/pacer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <vector>

#include "platform/clock.h"
#include "tests/support/fake_clock.h"

namespace {

constexpr int64_t kMs = 1000;

// The time after each of `frames` waits, relative to the start.
std::vector<int64_t> PresentTimes(TFakeClock& clock, TFramePacer& pacer, int frames) {
  const int64_t start = clock.now_us();
  std::vector<int64_t> times;
  for (int i = 0; i < frames; ++i) {
    pacer.Wait();
    times.push_back(clock.now_us() - start);
  }
  return times;
}

TEST(FramePacer, SixtyFramesTakeOneSecondFortyOfThemSeventeenMs) {
  TFakeClock clock;
  TFramePacer pacer;
  pacer.Start(clock, 60);
  const std::vector<int64_t> t = PresentTimes(clock, pacer, 600);
  int sixteen = 0, seventeen = 0;
  int64_t previous = 0;
  for (int k = 1; k <= 600; ++k) {
    // Frame k is due floor(k * 1000 / 60) whole ms after the start.
    ASSERT_EQ(t[k - 1], (k * 1000 / 60) * kMs) << "frame " << k;
    const int64_t interval = t[k - 1] - previous;
    previous = t[k - 1];
    if (k > 60) continue;
    if (interval == 16 * kMs) ++sixteen;
    if (interval == 17 * kMs) ++seventeen;
  }
  EXPECT_EQ(t[59], 1000 * kMs);
  EXPECT_EQ(sixteen, 20);
  EXPECT_EQ(seventeen, 40);
  EXPECT_EQ(t[599], 10000 * kMs);
}

// Every wait reads the clock once and sleeps once, to the slot: nothing
// polls the clock in a loop.
TEST(FramePacer, EveryWaitIsOneSleep) {
  TFakeClock clock;
  TFramePacer pacer;
  const int64_t start = clock.now_us();
  pacer.Start(clock, 60);
  clock.SetCallCost(3 * kMs);  // a frame's work, well inside its slot
  const int64_t calls_before = clock.now_calls();
  for (int i = 0; i < 120; ++i) pacer.Wait();
  EXPECT_EQ(clock.now_calls() - calls_before, 120);
  ASSERT_EQ(clock.sleeps().size(), 120u);
  for (size_t i = 0; i < clock.sleeps().size(); ++i) {
    const TFakeClock::TSleep& s = clock.sleeps()[i];
    const int64_t k = static_cast<int64_t>(i) + 1;
    EXPECT_EQ(s.until_us - start, (k * 1000 / 60) * kMs) << "frame " << k;
    EXPECT_GT(s.until_us, s.from_us);
  }
}

TEST(FramePacer, OtherRatesSpreadWholeMilliseconds) {
  for (int hertz : {1, 7, 30, 50, 59, 75, 144, 1000}) {
    SCOPED_TRACE(hertz);
    TFakeClock clock;
    TFramePacer pacer;
    pacer.Start(clock, hertz);
    const std::vector<int64_t> t = PresentTimes(clock, pacer, 3 * hertz);
    EXPECT_EQ(t.back(), 3000 * kMs);
    int64_t previous = 0;
    for (int64_t time : t) {
      const int64_t interval = time - previous;
      previous = time;
      EXPECT_EQ(interval % kMs, 0);
      EXPECT_GE(interval, 1000 / hertz * kMs);
      EXPECT_LE(interval, (1000 + hertz - 1) / hertz * kMs);
    }
  }
}

// A frame whose slot has passed is presented at once and becomes frame 0 of
// a new schedule: the next frame is due 16 ms after it, and so on.
TEST(FramePacer, LateFrameRestartsTheSchedule) {
  struct TLate {
    int64_t after_frames;  // frames paced before the late one
    int64_t late_by_us;    // how far past its slot the late frame waits
  };
  for (const TLate late :
       {TLate{10, 24 * kMs}, TLate{10, 1}, TLate{0, 0}, TLate{59, 1 * kMs}, TLate{5, 5000 * kMs}}) {
    SCOPED_TRACE(testing::Message()
                 << late.after_frames << " frames, " << late.late_by_us << " us late");
    TFakeClock clock;
    TFramePacer pacer;
    const int64_t start = clock.now_us();
    pacer.Start(clock, 60);
    for (int64_t i = 0; i < late.after_frames; ++i) pacer.Wait();
    const size_t sleeps = clock.sleeps().size();
    const int64_t due = start + ((late.after_frames + 1) * 1000 / 60) * kMs;
    clock.Advance(due - clock.now_us() + late.late_by_us);
    const int64_t restart = clock.now_us();
    pacer.Wait();
    EXPECT_EQ(clock.now_us(), restart) << "a late frame does not sleep";
    EXPECT_EQ(clock.sleeps().size(), sleeps);
    const std::vector<int64_t> t = PresentTimes(clock, pacer, 60);
    for (int k = 1; k <= 60; ++k) {
      ASSERT_EQ(t[k - 1], (k * 1000 / 60) * kMs) << "frame " << k << " of the new schedule";
    }
  }
}

// When every frame's work outlasts its slot nothing sleeps at all.
TEST(FramePacer, AlwaysLateNeverSleeps) {
  TFakeClock clock;
  TFramePacer pacer;
  pacer.Start(clock, 60);
  clock.SetCallCost(20 * kMs);
  for (int i = 0; i < 30; ++i) pacer.Wait();
  EXPECT_TRUE(clock.sleeps().empty());
  EXPECT_EQ(clock.now_calls(), 1 + 30);
}

TEST(FramePacer, NoRateOrNoStartNeverWaits) {
  for (int hertz : {0, -1, -60}) {
    TFakeClock clock;
    TFramePacer pacer;
    pacer.Start(clock, hertz);
    const int64_t before = clock.now_us();
    for (int i = 0; i < 10; ++i) pacer.Wait();
    EXPECT_EQ(clock.now_us(), before) << hertz;
    EXPECT_TRUE(clock.sleeps().empty()) << hertz;
  }
  TFramePacer never_started;
  never_started.Wait();  // no clock: returns
}

TEST(FramePacer, StartAgainBeginsAFreshSchedule) {
  TFakeClock clock;
  TFramePacer pacer;
  pacer.Start(clock, 60);
  for (int i = 0; i < 7; ++i) pacer.Wait();
  clock.Advance(3 * kMs);
  pacer.Start(clock, 30);
  const std::vector<int64_t> t = PresentTimes(clock, pacer, 3);
  EXPECT_EQ(t, (std::vector<int64_t>{33 * kMs, 66 * kMs, 100 * kMs}));
}

TEST(Clock, CurrentClockIsTheSystemClockUnlessSet) {
  EXPECT_EQ(&CurrentClock(), &SystemClock());
  TFakeClock fake;
  SetClock(&fake);
  EXPECT_EQ(&CurrentClock(), &fake);
  SetClock(nullptr);
  EXPECT_EQ(&CurrentClock(), &SystemClock());
}

TEST(SystemClock, IsMonotonicAndSleepsToTheDeadline) {
  TClock& clock = SystemClock();
  const int64_t a = clock.NowMicros();
  const int64_t b = clock.NowMicros();
  EXPECT_GT(a, 0);
  EXPECT_GE(b, a);
  const int64_t deadline = b + 3 * kMs;
  clock.SleepUntilMicros(deadline);
  EXPECT_GE(clock.NowMicros(), deadline);
  clock.SleepUntilMicros(a);  // passed: returns
  clock.SleepUntilMicros(-5);
}

void OnAlarm(int) {}

// Signals that interrupt the sleep don't cut it short.
TEST(SystemClock, SleepOutlastsSignals) {
  struct sigaction action {};
  action.sa_handler = OnAlarm;  // no SA_RESTART: the sleep sees EINTR
  struct sigaction old {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &old), 0);
  itimerval timer{};
  timer.it_interval.tv_usec = 1000;
  timer.it_value.tv_usec = 1000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
  TClock& clock = SystemClock();
  const int64_t deadline = clock.NowMicros() + 20 * kMs;
  clock.SleepUntilMicros(deadline);
  const int64_t woke = clock.NowMicros();
  timer = itimerval{};
  setitimer(ITIMER_REAL, &timer, nullptr);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_GE(woke, deadline);
}

}  // namespace
