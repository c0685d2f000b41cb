// Picture fixtures: painting, encoding and scratch files.
#include "tests/support/picture_fixtures.h"

#include <jpeglib.h>
#include <png.h>
#include <stdlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

TTestPicture TTestPicture::Blank(int width, int height, int channels) {
  TTestPicture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = channels;
  // Every byte starts at zero: black, and fully transparent where there is an alpha channel.
  picture.pixels.assign(static_cast<size_t>(width) * height * channels, 0);
  return picture;
}

void TTestPicture::Set(int x, int y, std::initializer_list<uint8_t> values) {
  // Values fill consecutive bytes from the pixel's first channel; values beyond its channel count
  // run on into the next pixel.
  std::copy(values.begin(), values.end(), At(x, y));
}

TTestPicture PatternPicture(int width, int height, int channels) {
  TTestPicture picture = TTestPicture::Blank(width, height, channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        // Each step adds 40 in x, 90 in y and 60 per channel, wrapping at 256: pixel (1, 2) gets
        // 40 + 180 + 20 = 240 in channel 0 and 300, stored as 44, in channel 1.
        picture.At(x, y)[c] = static_cast<uint8_t>(x * 40 + y * 90 + c * 60 + 20);
      }
    }
  }
  return picture;
}

namespace {

// --- PNG

void AppendPng(png_structp png, png_bytep data, size_t size) {
  // The io pointer is the vector EncodePng passes to png_set_write_fn; libpng hands over encoded
  // bytes in pieces, appended in order.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Nothing is buffered outside the vector, so a flush has nothing to do.
void FlushPng(png_structp) {}

// Everything the libpng calls need; plain data, because libpng longjmps.
struct TPngWrite {
  png_uint_32 width, height;
  int bit_depth, color_type, interlace;
  const png_color* palette;
  int palette_size;
  const png_byte* palette_alpha;
  int palette_alpha_size;
  bool has_key;
  png_color_16 key;
  // Points into row buffers owned by EncodePng, which stay alive for the whole write.
  png_bytepp rows;
};

bool WritePngCalls(png_structp png, png_infop info, const TPngWrite& w) {
  // On a libpng error the longjmp lands here with a nonzero value and the function reports false;
  // EncodePng then empties its output.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, w.width, w.height, w.bit_depth, w.color_type, w.interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (w.palette) png_set_PLTE(png, info, w.palette, w.palette_size);
  // Palette tRNS gives one alpha per palette entry; the colour-key form below is the other use of
  // tRNS, for grey or RGB images.
  if (w.palette_alpha) {
    png_set_tRNS(png, info, w.palette_alpha, w.palette_alpha_size, nullptr);
  }
  if (w.has_key) png_set_tRNS(png, info, nullptr, 0, &w.key);
  png_write_info(png, info);
  png_write_image(png, w.rows);
  png_write_end(png, nullptr);
  return true;
}

// Packs samples of `depth` bits (1, 2, 4, 8 or 16) into a PNG row.
void PackSample(std::vector<uint8_t>* row, size_t index, int depth, unsigned value) {
  if (depth == 16) {
    (*row)[2 * index] = static_cast<uint8_t>(value >> 8);
    (*row)[2 * index + 1] = static_cast<uint8_t>(value);
  } else if (depth == 8) {
    (*row)[index] = static_cast<uint8_t>(value);
  } else {
    const size_t bit = index * static_cast<size_t>(depth);
    // Sub-byte samples fill each byte from its high bits: at depth 2, sample 5 starts at bit 10,
    // in byte 1, with shift 8 - 2 - 2 = 4. Rows start zeroed, so OR-ing in each sample once is
    // enough.
    const int shift = 8 - depth - static_cast<int>(bit % 8);
    (*row)[bit / 8] = static_cast<uint8_t>((*row)[bit / 8] | value << shift);
  }
}

// --- stb_image_write

void AppendStb(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> EncodePng(const TTestPicture& picture, const TPngOptions& options) {
  TPngWrite w{};
  w.width = static_cast<png_uint_32>(picture.width);
  w.height = static_cast<png_uint_32>(picture.height);
  // Palette indices are written at 8 bits whatever bit_depth says.
  w.bit_depth = options.palette ? 8 : options.bit_depth;
  w.interlace = options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
  // Indexed by channel count 1 to 4; entry 0 is unused.
  static const int kColorTypes[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA,
                                    PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
  w.color_type = options.palette ? PNG_COLOR_TYPE_PALETTE : kColorTypes[picture.channels];

  // Colour-mapped: one palette entry (and tRNS alpha) per distinct pixel.
  std::vector<png_color> palette;
  std::vector<png_byte> palette_alpha;
  // Keyed by all of a pixel's bytes, so colours differing only in alpha get separate entries.
  std::map<std::vector<uint8_t>, int> index_of;
  const int samples = options.palette ? 1 : picture.channels;
  // Rounded up to whole bytes: a 10-pixel grey row at depth 1 needs (10 + 7) / 8 = 2 bytes.
  const size_t row_bytes = (static_cast<size_t>(picture.width) * samples * w.bit_depth + 7) / 8;
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(picture.height),
                                         std::vector<uint8_t>(row_bytes, 0));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      const size_t column = static_cast<size_t>(x);
      if (options.palette) {
        std::vector<uint8_t> key(p, p + picture.channels);
        auto it = index_of.find(key);
        if (it == index_of.end()) {
          // A new colour takes the next index, the palette's size before the push; entries follow
          // first appearance, scanning rows top to bottom.
          it = index_of.emplace(key, static_cast<int>(palette.size())).first;
          // Reads three colour bytes, so palette mode expects 3- or 4-channel pictures.
          palette.push_back({p[0], p[1], p[2]});
          // Alpha is kept per entry only for 4 channels, keeping palette_alpha the same length as
          // the palette.
          if (picture.channels == 4) palette_alpha.push_back(p[3]);
        }
        PackSample(&rows[y], column, 8, static_cast<unsigned>(it->second));
        continue;
      }
      for (int c = 0; c < picture.channels; ++c) {
        const unsigned v = p[c];
        // Scales the 8-bit value to the depth: at 16 bits 255 * 257 = 65535; below 8 bits only the
        // top bits stay, so 200 at depth 4 is 12.
        const unsigned sample = w.bit_depth == 16  ? v * 257
                                : w.bit_depth == 8 ? v
                                                   : v >> (8 - w.bit_depth);
        // A pixel's samples sit side by side: column x, channel c is sample x * channels + c.
        PackSample(&rows[y], column * picture.channels + c, w.bit_depth, sample);
      }
    }
  }
  if (options.palette) {
    w.palette = palette.data();
    w.palette_size = static_cast<int>(palette.size());
    // Left null, and so no palette tRNS, unless alpha was collected from an RGBA picture.
    if (!palette_alpha.empty()) {
      w.palette_alpha = palette_alpha.data();
      w.palette_alpha_size = static_cast<int>(palette_alpha.size());
    }
  }
  if (!options.transparent_key.empty()) {
    w.has_key = true;
    const auto& k = options.transparent_key;
    // One value is a grey key; otherwise the first three are red, green and blue.
    if (k.size() == 1) {
      w.key.gray = k[0];
    } else {
      w.key.red = k[0];
      w.key.green = k[1];
      w.key.blue = k[2];
    }
  }
  std::vector<png_bytep> row_pointers;
  for (auto& row : rows) row_pointers.push_back(row.data());
  // These pointers, like palette and palette_alpha, are locals that stay alive until WritePngCalls
  // returns.
  w.rows = row_pointers.data();

  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendPng, FlushPng);
  // A failed write may have appended part of a file, so the result is emptied: an empty vector
  // means failure.
  if (!WritePngCalls(png, info, w)) out.clear();
  // Frees both structs after success and failure alike.
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> EncodeJpeg(const TTestPicture& picture, const TJpegOptions& options) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(picture.width);
  cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  cinfo.input_components = picture.channels;
  cinfo.in_color_space = picture.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  // Forcing 1 x 1 sampling on every component keeps full-resolution chroma for colour pictures
  // instead of the subsampling jpeg_set_defaults sets.
  for (int c = 0; c < cinfo.num_components; ++c) {
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  // The custom script below replaces this one when absurd_scans is also set.
  if (options.progressive) jpeg_simple_progression(&cinfo);
  // One DC scan, then every AC coefficient alone in two successive
  // approximation passes: 127 scans.
  std::vector<jpeg_scan_info> scans;
  if (options.absurd_scans) {
    // Fields are component count, component indices, spectral start and end, then Ah and Al; this
    // first scan carries only the DC coefficient of component 0.
    scans.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; ++k) {
      // For coefficient k, a first pass with Al = 1 sends all but the lowest bit, then a
      // refinement pass with Ah = 1, Al = 0 sends that bit.
      scans.push_back({1, {0, 0, 0, 0}, k, k, 0, 1});
      scans.push_back({1, {0, 0, 0, 0}, k, k, 1, 0});
    }
    // libjpeg reads the script while compressing, and scans stays alive until compression is
    // finished.
    cinfo.scan_info = scans.data();
    cinfo.num_scans = static_cast<int>(scans.size());
  }
  // TRUE writes a complete set of tables into the file.
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = static_cast<size_t>(picture.width) * picture.channels;
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg takes a non-const row pointer but only reads from it.
    auto* row = const_cast<JSAMPROW>(picture.pixels.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // jpeg_mem_dest allocated the buffer; it is copied out, and freed with free after the compressor
  // is destroyed.
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return out;
}

std::vector<uint8_t> EncodeBmp(const TTestPicture& picture) {
  std::vector<uint8_t> out;
  // The return value is ignored; callers see only the bytes appended to out.
  stbi_write_bmp_to_func(AppendStb, &out, picture.width, picture.height, picture.channels,
                         picture.pixels.data());
  return out;
}

std::vector<uint8_t> EncodeTga(const TTestPicture& picture, bool rle) {
  std::vector<uint8_t> out;
  // A global of stb_image_write, so this setting also holds for later TGA writes until the next
  // call sets it again.
  stbi_write_tga_with_rle = rle ? 1 : 0;
  stbi_write_tga_to_func(AppendStb, &out, picture.width, picture.height, picture.channels,
                         picture.pixels.data());
  return out;
}

namespace {

// Made on first use; removed with everything in it when the process ends.
struct TScratch {
  std::string path;
  TScratch() {
    const char* base = std::getenv("TMPDIR");
    // TMPDIR when it is set and non-empty, /tmp otherwise.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/image_test_XXXXXX";
    // path stays empty when mkdtemp fails.
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TScratch() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& ScratchDirectory() {
  // A function-local static: made on the first call and destroyed at normal process exit, which
  // removes the directory and its files.
  static TScratch scratch;
  return scratch.path;
}

std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = ScratchDirectory() + "/" + name;
  // A file that cannot be opened is skipped without notice; the path is returned all the same.
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    // Empty bytes still leave an empty file behind.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}
