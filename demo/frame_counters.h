// The demo's two frame counters and the cell numbers they select.
#pragma once

#include <cstdint>

// One frame's step: A plus 0.5, then B plus 1.0, each sum stored as a float
// (so each counter stops growing once its step is below half its spacing).
void AdvanceFrameCounters(float& a, float& b);

// The cell a counter selects: the counter widened to double, its remainder
// by 32.0, truncated toward zero.
int32_t CounterCell(float counter);
