// Frame pacing on a schedule of whole milliseconds.
#pragma once

#include <cstdint>

#include "platform/clock.h"

// At `hertz` frames a second frame k of a schedule is due floor(k * 1000 /
// hertz) whole ms after the schedule's start (at 60 Hz: 16 ms, and 17 on 40
// frames of 60, 1000 ms for 60). Above 1000 Hz no frame is ever due later
// than its schedule's start, so nothing waits.
class TFramePacer {
 public:
  // Starts the schedule now, on `clock`; hertz <= 0 turns waiting off.
  void Start(TClock& clock, int hertz);
  // Sleeps once, until the next frame's slot, when that lies ahead. When it
  // doesn't (the frame is late, or exactly on time) there is no sleep: the
  // frame goes out now and now becomes frame 0 of a new schedule, so the
  // next frame is due a whole frame (16 ms at 60 Hz) later.
  void Wait();

 private:
  TClock* clock_ = nullptr;
  int hertz_ = 0;
  int64_t start_us_ = 0;  // time of frame 0 of the current schedule
  int64_t frame_ = 0;     // frames since the schedule (re)started
};
