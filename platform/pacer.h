// Frame pacing on a schedule of whole milliseconds.
#pragma once

#include <cstdint>

#include "platform/clock.h"

// At `hertz` frames a second the schedule advances by 1000 / hertz ms per
// frame, spread in whole ms (at 60 Hz: 16 ms, and 17 on 40 frames of 60).
class TFramePacer {
 public:
  // Starts the schedule now.
  void Start(TClock& clock, int hertz);
  // Sleeps until the next slot; when that slot has already passed, restarts
  // the schedule from now instead.
  void Wait();

 private:
  TClock* clock_ = nullptr;
  int hertz_ = 0;
  int64_t start_us_ = 0;  // time of frame 0 of the current schedule
  int64_t frame_ = 0;     // frames since the schedule (re)started
};
