// The decoder registry and the size check the decoders share.
#include "platform/image_decoder.h"

#include "platform/bmp_tga_decoder.h"
#include "platform/jpeg_decoder.h"
#include "platform/png_decoder.h"

namespace {

std::vector<TImageDecoder>& Registry() {
  // A function-local static is built on first use, whatever order other files' statics start in.
  static std::vector<TImageDecoder> decoders;
  return decoders;
}

}  // namespace

void AddImageDecoder(const TImageDecoder& decoder) { Registry().push_back(decoder); }

const std::vector<TImageDecoder>& ImageDecoders() { return Registry(); }

void RegisterImageDecoders() {
  static bool registered = false;
  if (registered) return;
  // Set before adding, so repeat calls return at once and no decoder is appended twice.
  registered = true;
  AddImageDecoder(BmpImageDecoder());
  AddImageDecoder(JpegImageDecoder());
  AddImageDecoder(PngImageDecoder());
  AddImageDecoder(TgaImageDecoder());
}

bool CheckImageSize(const char* format, int64_t width, int64_t height, std::string* error) {
  if (width <= 0 || height <= 0) {
    *error = std::string(format) + " of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels has no pixels";
    return false;
  }
  // Each side is checked before the product, keeping it below 2^48 in 64 bits: 5000 x 3000
  // (15,000,000) passes, 5000 x 4000 (20,000,000) fails.
  if (width > kMaxImagePixels || height > kMaxImagePixels || width * height > kMaxImagePixels) {
    *error = std::string(format) + " of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels is too large (the limit is " + std::to_string(kMaxImagePixels) + " pixels)";
    return false;
  }
  return true;
}
