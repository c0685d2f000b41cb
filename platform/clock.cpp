// The system's monotonic clock, and the seam that lets tests replace it.
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace {

class TSystemClock : public TClock {
 public:
  int64_t NowMicros() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  }

  void SleepUntilMicros(int64_t t) override {
    if (t <= 0) return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(t / 1000000);
    ts.tv_nsec = static_cast<long>((t % 1000000) * 1000);
    // An absolute deadline: a signal that interrupts the sleep doesn't
    // stretch it when the sleep resumes.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
};

TClock* g_clock = nullptr;

}  // namespace

TClock& SystemClock() {
  static auto* const clock = new TSystemClock;  // usable from exit handlers
  return *clock;
}

void SetClock(TClock* clock) { g_clock = clock; }

TClock& CurrentClock() { return g_clock ? *g_clock : SystemClock(); }
