// Frame pacing: frame k of a schedule is due floor(k * 1000 / hertz) whole
// milliseconds after the schedule's start.
#include "platform/pacer.h"

void TFramePacer::Start(TClock& clock, int hertz) {
  clock_ = &clock;
  hertz_ = hertz;
  start_us_ = clock.NowMicros();
  frame_ = 0;
}

void TFramePacer::Wait() {
  if (!clock_ || hertz_ <= 0) return;
  const int64_t next = frame_ + 1;
  const int64_t due_us = start_us_ + next * 1000 / hertz_ * 1000;
  const int64_t now_us = clock_->NowMicros();
  if (due_us <= now_us) {
    // Late: this frame goes out now and becomes frame 0 of a new schedule,
    // so the next one is due a whole frame from now rather than at once.
    start_us_ = now_us;
    frame_ = 0;
    return;
  }
  clock_->SleepUntilMicros(due_us);
  frame_ = next;
  if (frame_ == hertz_) {
    // One second is exactly 1000 ms: fold it into the start so the frame
    // number stays small however long the program runs.
    start_us_ += 1000000;
    frame_ = 0;
  }
}
