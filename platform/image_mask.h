// Cutting cells out of a decoded picture, and masking them.
#pragma once

#include "platform/image.h"

// Copies the `width` x `height` cell at (x, y) of `picture`, format unchanged.
// The cell must lie inside the picture.
TPixmap CutCell(const TPixmap& picture, int x, int y, int width, int height);

// Cuts the cell like CutCell from an RGB picture and masks it into RGBA: a
// black pixel becomes fully transparent and takes, channel by channel, the
// average (rounded down) of those of its eight neighbours inside the cell that
// are not black, or stays black when there are none; every other pixel keeps
// its colour and becomes fully opaque. Neighbours are judged on the original
// pixels.
TPixmap CutMaskedCell(const TPixmap& picture, int x, int y, int width, int height);
