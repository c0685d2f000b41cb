// PNG through libpng, read from memory.
//
// libpng reports errors by longjmp. Every call into it runs inside a function
// whose locals are trivially destructible, so the jump skips no destructor;
// the pixel buffer is owned by the caller and the read struct is destroyed on
// every path.
#include "platform/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// What the callbacks share with the decoder.
struct TPngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
  bool truncated;
  char message[160];
};

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
  if (source->size - source->pos < count) {
    source->truncated = true;
    png_error(png, "truncated");
  }
  std::memcpy(out, source->data + source->pos, count);
  source->pos += count;
}

void OnError(png_structp png, png_const_charp message) {
  auto* source = static_cast<TPngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Reads the chunks up to the pixels and tells whether the picture has alpha.
bool ReadHeader(png_structp png, png_infop info, bool* alpha) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const png_byte color_type = png_get_color_type(png, info);
  *alpha = (color_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  return true;
}

// Sets up the transforms to 8-bit RGB(A) and reads every row.
bool ReadPixels(png_structp png, png_infop info, size_t row_bytes, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_strip_16(png);
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_bit_depth(png, info) != 8 || png_get_rowbytes(png, info) != row_bytes) {
    png_error(png, "unexpected pixel layout after conversion");
  }
  png_read_image(png, rows);
  return true;
}

bool AcceptsPng(const uint8_t* data, size_t size) {
  return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool DecodePng(const uint8_t* data, size_t size, TPixmap* out, std::string* error) {
  // The IHDR chunk comes first; refuse a huge picture before libpng sees it.
  if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0 &&
      !CheckImageSize("PNG", BigEndian32(data + 16), BigEndian32(data + 20), error)) {
    return false;
  }

  TPngSource source{data, size, sizeof kSignature, false, {0}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *error = "PNG decoder out of memory";
    return false;
  }
  png_set_read_fn(png, &source, ReadBytes);
  png_set_sig_bytes(png, sizeof kSignature);
  png_set_user_limits(png, static_cast<png_uint_32>(kMaxImagePixels),
                      static_cast<png_uint_32>(kMaxImagePixels));
  png_set_chunk_malloc_max(png, 8u << 20);
  png_set_chunk_cache_max(png, 1000);

  bool alpha = false;
  bool ok = ReadHeader(png, info, &alpha);
  if (ok && !CheckImageSize("PNG", png_get_image_width(png, info), png_get_image_height(png, info),
                            error)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // Deflate packs at most 1032 bytes into one, so fewer bytes left than the
  // rows (each with its filter byte) need can only be a truncated file; found
  // here, before the picture is allocated.
  if (ok && static_cast<uint64_t>(size - source.pos) * 1032 <
                static_cast<uint64_t>(png_get_rowbytes(png, info) + 1) *
                    png_get_image_height(png, info)) {
    source.truncated = true;
    ok = false;
  }
  if (ok) {
    const auto width = static_cast<int>(png_get_image_width(png, info));
    const auto height = static_cast<int>(png_get_image_height(png, info));
    *out = TPixmap::Create(width, height, alpha ? PF_RGBA8888 : PF_RGB888);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = out->Row(y);
    ok = ReadPixels(png, info, static_cast<size_t>(out->pitch), rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    *out = TPixmap();
    *error =
        source.truncated ? "truncated PNG" : std::string("corrupt PNG (") + source.message + ")";
  }
  return ok;
}

}  // namespace

const TImageDecoder& PngImageDecoder() {
  static const TImageDecoder decoder{"PNG", AcceptsPng, DecodePng};
  return decoder;
}
