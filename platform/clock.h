// Monotonic time and sleeping, behind a seam so tests can run on fake time.
#pragma once

#include <cstdint>

class TClock {
 public:
  virtual ~TClock() = default;
  // Microseconds on a monotonic clock.
  virtual int64_t NowMicros() = 0;
  // Blocks until NowMicros() >= t; returns at once when t has passed.
  virtual void SleepUntilMicros(int64_t t) = 0;
};

// The system's monotonic clock.
TClock& SystemClock();

// The clock the platform uses (the system clock unless a test set another).
void SetClock(TClock* clock);
TClock& CurrentClock();
