// JPEG through libjpeg.
#pragma once

#include "platform/image_decoder.h"

// Most scans a progressive JPEG may have; more is an attack, not a picture.
constexpr int kMaxJpegScans = 100;

// Most memory libjpeg may take for one picture.
constexpr long kMaxJpegMemory = 256L << 20;

// Decodes grey, YCbCr and RGB JPEGs, baseline or progressive, to RGB; a JPEG
// never has alpha. A file or data segment that ends before the pixels do is
// refused, not filled in.
const TImageDecoder& JpegImageDecoder();
