// The demo's main routine: four animated tiled scenes, Space for the next,
// Escape to quit.
#pragma once

#include <cstdint>

// The first call runs the demo and ends the process inside it; a later call
// returns 0 at once.
int32_t DemoMain();
