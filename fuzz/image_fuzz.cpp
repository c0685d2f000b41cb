// Decoding, cutting and masking arbitrary bytes: nothing may crash, leak or
// touch memory it doesn't own; a failure always has a reason, and a picture
// that decodes cuts into exactly the whole cells it holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterImageDecoders(), true);
  (void)registered;

  std::string error;
  const std::unique_ptr<TPixmap> pixmap = DecodePixmap(data, size, &error);
  if (!pixmap) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (pixmap->width <= 0 || pixmap->height <= 0 ||
      pixmap->pixels.size() != static_cast<size_t>(pixmap->pitch) * pixmap->height ||
      pixmap->pitch != pixmap->width * pixmap->BytesPerPixel()) {
    __builtin_trap();
  }

  // Cells of a quarter to a whole of each side, chosen by the input's size.
  const int cell_width = std::max(1, pixmap->width / static_cast<int>(1 + size % 4));
  const int cell_height = std::max(1, pixmap->height / static_cast<int>(1 + size / 4 % 3));
  const int cells = (pixmap->width / cell_width) * (pixmap->height / cell_height);
  for (const int flags : {static_cast<int>(IMAGE_DEFAULT_FLAGS), 0}) {
    const auto image = TImage::LoadAnim(*pixmap, cell_width, cell_height, 0, cells, flags, &error);
    if (!image || image->CellCount() != cells) __builtin_trap();
  }
  if (TImage::LoadAnim(*pixmap, cell_width, cell_height, 1, cells, IMAGE_DEFAULT_FLAGS, &error)) {
    __builtin_trap();
  }
  return 0;
}
