// Image decoders: the registry that DecodePixmap offers a file to, and the
// limits every decoder keeps before it allocates a picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"

// Largest picture a decoder accepts, in pixels (4096 x 4096): 64 MB as RGBA,
// far above any strip and far below what would exhaust memory.
constexpr int64_t kMaxImagePixels = int64_t{1} << 24;

// Largest file LoadImageStrip reads into memory.
constexpr int64_t kMaxImageFileBytes = int64_t{128} << 20;

struct TImageDecoder {
  const char* name;  // "PNG", used in reasons
  // A cheap look at the header: true when the bytes claim this format. The
  // first decoder that accepts a file decodes it, or gives the reason why not.
  bool (*accepts)(const uint8_t* data, size_t size);
  // Decodes into `out` (8 bits a channel, RGB or RGBA); false with a reason
  // that names the format but not the file.
  bool (*decode)(const uint8_t* data, size_t size, TPixmap* out, std::string* error);
};

// Appends a decoder; files are offered to the last one added first.
void AddImageDecoder(const TImageDecoder& decoder);

// The decoders in the order they were added.
const std::vector<TImageDecoder>& ImageDecoders();

// False with a reason when a `format` picture of `width` x `height` is empty
// or larger than kMaxImagePixels.
bool CheckImageSize(const char* format, int64_t width, int64_t height, std::string* error);
