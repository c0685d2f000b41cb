// BMP and TGA through stb_image. stb checks each side of a picture but not its
// area, and reads zeros past the end of its data, so both formats are checked
// here against their headers before stb decodes them.
#include "platform/bmp_tga_decoder.h"

#include <cstring>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

namespace {

uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

// Decodes with stb into 8-bit RGB or RGBA; `alpha` chooses which.
bool DecodeWithStb(const char* format, const uint8_t* data, size_t size, bool alpha, TPixmap* out,
                   std::string* error) {
  int width = 0, height = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels,
                            alpha ? 4 : 3),
      stbi_image_free);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    *error = std::string("corrupt ") + format + " (" + (reason ? reason : "unknown fault") + ")";
    return false;
  }
  *out = TPixmap::Create(width, height, alpha ? PF_RGBA8888 : PF_RGB888);
  std::memcpy(out->pixels.data(), pixels.get(), out->pixels.size());
  return true;
}

// Whether stb sees an alpha channel in the picture's header.
bool StbHeaderHasAlpha(const uint8_t* data, size_t size) {
  int width = 0, height = 0, channels = 0;
  return stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) != 0 &&
         (channels == 2 || channels == 4);
}

// Repacks an RGBA pixmap as RGB when its alpha is 255 throughout or 0
// throughout: such a channel carries no transparency.
void DropUniformAlpha(TPixmap* pixmap) {
  const uint8_t* p = pixmap->pixels.data();
  const size_t count = pixmap->pixels.size() / 4;
  const uint8_t first = p[3];
  if (first != 0 && first != 255) return;
  for (size_t i = 0; i < count; ++i) {
    if (p[4 * i + 3] != first) return;
  }
  TPixmap rgb = TPixmap::Create(pixmap->width, pixmap->height, PF_RGB888);
  for (size_t i = 0; i < count; ++i) std::memcpy(&rgb.pixels[3 * i], p + 4 * i, 3);
  *pixmap = std::move(rgb);
}

// --- BMP

bool AcceptsBmp(const uint8_t* data, size_t size) {
  if (size < 18 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t info_size = Le32(data + 14);
  return info_size == 12 || info_size == 40 || info_size == 56 || info_size == 108 ||
         info_size == 124;
}

bool DecodeBmp(const uint8_t* data, size_t size, TPixmap* out, std::string* error) {
  const uint32_t info_size = Le32(data + 14);
  if (size < 14 + info_size) {
    *error = "truncated BMP";
    return false;
  }
  int64_t width, height;
  uint32_t bits, compression = 0;
  if (info_size == 12) {
    width = Le16(data + 18);
    height = Le16(data + 20);
    bits = Le16(data + 24);
  } else {
    width = static_cast<int32_t>(Le32(data + 18));
    height = static_cast<int32_t>(Le32(data + 22));  // negative: rows top to bottom
    bits = Le16(data + 28);
    compression = Le32(data + 30);
  }
  if (height < 0) height = -height;
  if (!CheckImageSize("BMP", width, height, error)) return false;
  if (compression != 0 && compression != 3) {
    *error = "BMP with compression " + std::to_string(compression) + " is not supported";
    return false;
  }
  // Uncompressed and bit-field pixels: whole rows padded to 4 bytes.
  const int64_t row_bytes = (width * bits + 31) / 32 * 4;
  if (bits <= 32 &&
      static_cast<int64_t>(Le32(data + 10)) + row_bytes * height > static_cast<int64_t>(size)) {
    *error = "truncated BMP";
    return false;
  }
  if (!DecodeWithStb("BMP", data, size, StbHeaderHasAlpha(data, size), out, error)) return false;
  if (out->HasAlpha()) DropUniformAlpha(out);
  return true;
}

// --- TGA

// Bytes of run-length encoded data that `pixels` pixels of `pixel_bytes`
// take from `data`, or -1 when the data ends first.
int64_t RleBytes(const uint8_t* data, size_t size, int64_t pixels, int pixel_bytes) {
  size_t pos = 0;
  while (pixels > 0) {
    if (pos >= size) return -1;
    const uint8_t packet = data[pos++];
    const int count = (packet & 0x7F) + 1;
    const size_t payload = static_cast<size_t>((packet & 0x80) ? pixel_bytes : count * pixel_bytes);
    if (size - pos < payload) return -1;
    pos += payload;
    pixels -= count;
  }
  return static_cast<int64_t>(pos);
}

// A header is plausible when its fields hold values a TGA can have and the
// file is long enough for the colour map and pixels it announces.
bool PlausibleTga(const uint8_t* data, size_t size) {
  if (size < 18) return false;
  const uint8_t id_length = data[0], map_type = data[1], type = data[2];
  const uint32_t map_start = Le16(data + 3), map_length = Le16(data + 5);
  const uint8_t map_bits = data[7], depth = data[16], descriptor = data[17];
  const int64_t width = Le16(data + 12), height = Le16(data + 14);
  if (width == 0 || height == 0 || (descriptor & 0xC0) != 0) return false;
  const int base_type = type & ~8;
  if (map_type == 1) {
    if (base_type != 1 || map_length == 0) return false;
    if (map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32) return false;
    if (depth != 8 && depth != 16) return false;
  } else if (map_type == 0) {
    if (base_type == 2) {
      if (depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
    } else if (base_type == 3) {
      if (depth != 8 && depth != 16) return false;
    } else {
      return false;
    }
  } else {
    return false;
  }
  if (type != base_type && type != base_type + 8) return false;

  int64_t offset = 18 + id_length;
  if (map_type == 1) offset += map_start + int64_t{map_length} * ((map_bits + 7) / 8);
  if (offset > static_cast<int64_t>(size)) return false;
  const int pixel_bytes = (depth + 7) / 8;
  const int64_t pixels = width * height;
  if (type & 8) {
    return RleBytes(data + offset, size - static_cast<size_t>(offset), pixels, pixel_bytes) >= 0;
  }
  return offset + pixels * pixel_bytes <= static_cast<int64_t>(size);
}

bool AcceptsTga(const uint8_t* data, size_t size) { return PlausibleTga(data, size); }

bool DecodeTga(const uint8_t* data, size_t size, TPixmap* out, std::string* error) {
  if (!CheckImageSize("TGA", Le16(data + 12), Le16(data + 14), error)) return false;
  return DecodeWithStb("TGA", data, size, StbHeaderHasAlpha(data, size), out, error);
}

}  // namespace

const TImageDecoder& BmpImageDecoder() {
  static const TImageDecoder decoder{"BMP", AcceptsBmp, DecodeBmp};
  return decoder;
}

const TImageDecoder& TgaImageDecoder() {
  static const TImageDecoder decoder{"TGA", AcceptsTga, DecodeTga};
  return decoder;
}
