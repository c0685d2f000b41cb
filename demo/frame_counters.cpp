// The demo's two frame counters and the cell numbers they select.
#include "demo/frame_counters.h"

#include <cmath>

#include "platform/system.h"

void AdvanceFrameCounters(float& a, float& b) {
  a = a + 0.5f;
  b = b + 1.0f;
}

int32_t CounterCell(float counter) {
  return TruncateToInt(std::fmod(static_cast<double>(counter), 32.0));
}
