// A clock for tests: time moves only when told to or when something sleeps,
// and every sleep is recorded.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/clock.h"

class TFakeClock : public TClock {
 public:
  struct TSleep {
    int64_t from_us;   // the time when the sleep was asked for
    int64_t until_us;  // the deadline asked for
  };

  explicit TFakeClock(int64_t start_us = 1000000) : now_us_(start_us) {}

  // Advances time by the call cost (see SetCallCost), then reads it.
  int64_t NowMicros() override;
  // Records the sleep and jumps to the deadline at once when it lies ahead.
  void SleepUntilMicros(int64_t t) override;

  // Moves time forward, as work done between clock calls would.
  void Advance(int64_t us) { now_us_ += us; }
  // Every later NowMicros first moves time forward by `us`: a frame's work.
  void SetCallCost(int64_t us) { call_cost_us_ = us; }

  int64_t now_us() const { return now_us_; }
  int64_t now_calls() const { return now_calls_; }
  const std::vector<TSleep>& sleeps() const { return sleeps_; }

 private:
  int64_t now_us_;
  int64_t call_cost_us_ = 0;
  int64_t now_calls_ = 0;
  std::vector<TSleep> sleeps_;
};
