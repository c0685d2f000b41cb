// One frame of a scene: the three tiled layers of one image, drawn into the
// back buffer.
#pragma once

#include "platform/image.h"

// Advances the counters, clears, and draws layer 1 (cell of `a`, unscaled)
// and layers 2 and 3 (cell of `b`, at scales 2 and 4), each alpha blended.
// Leaves the scale at 4, 4 and the blend mode alpha; presents nothing.
void DrawSceneFrame(TImage* image, float& a, float& b);
