// The fake clock.
#include "tests/support/fake_clock.h"

int64_t TFakeClock::NowMicros() {
  ++now_calls_;
  now_us_ += call_cost_us_;
  return now_us_;
}

void TFakeClock::SleepUntilMicros(int64_t t) {
  sleeps_.push_back(TSleep{now_us_, t});
  // A deadline already past is recorded but leaves time unchanged, so time never runs backwards.
  if (t > now_us_) now_us_ = t;
}
