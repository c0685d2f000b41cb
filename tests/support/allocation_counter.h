// Counting the program's heap allocations (operator new) over a stretch of
// its run. Linking allocation_counter.cpp replaces the global operator new.
#pragma once

// Counting on or off; the count stays as it is.
void SetCountingAllocations(bool on);
bool CountingAllocations();
// Allocations counted since the last reset.
long AllocationsCounted();
void ResetAllocationsCounted();
