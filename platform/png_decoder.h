// PNG through libpng.
#pragma once

#include "platform/image_decoder.h"

// Decodes every bit depth, palette, grey and interlaced PNGs to 8-bit RGB or
// RGBA: 16-bit samples are stripped to 8, gamma is ignored, and the picture
// has alpha when its colour type carries alpha or it has a tRNS chunk.
const TImageDecoder& PngImageDecoder();
