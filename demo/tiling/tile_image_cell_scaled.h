// Tiling one image cell across the viewport at the current drawing scale.
#pragma once

#include <cstdint>

#include "platform/image.h"

// Covers the viewport with copies of `cell` drawn through DrawImageCell at the
// current scale, on a grid aligned at x, y plus the origin less the global
// handle; the drawing state is as it was on return.
void TileImageCellScaled(TImage* image, float x, float y, int32_t cell);
