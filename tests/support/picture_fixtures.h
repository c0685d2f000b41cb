// Tiny pictures for the image tests: painted in memory and encoded as PNG
// (libpng), JPEG (libjpeg), BMP or TGA (stb_image_write), into memory or into
// files in a scratch directory of the test process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels of 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) channels, rows
// top to bottom without padding.
struct TTestPicture {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<uint8_t> pixels;

  static TTestPicture Blank(int width, int height, int channels);
  uint8_t* At(int x, int y) {
    return pixels.data() + (static_cast<size_t>(y) * width + x) * channels;
  }
  const uint8_t* At(int x, int y) const {
    return pixels.data() + (static_cast<size_t>(y) * width + x) * channels;
  }
  void Set(int x, int y, std::initializer_list<uint8_t> values);
};

// A picture whose every pixel differs from its neighbours, for checking
// orientation and channel order; alpha, when there is one, varies too.
TTestPicture PatternPicture(int width, int height, int channels);

struct TPngOptions {
  int bit_depth = 8;                      // 1, 2, 4 (grey only), 8 or 16
  bool palette = false;                   // a colour-mapped PNG of the picture's colours
  bool interlaced = false;                // Adam7
  std::vector<uint16_t> transparent_key;  // a tRNS colour key: grey or r, g, b
};

// PNG of the picture: grey, grey+alpha, RGB or RGBA after its channels, or
// colour-mapped (alpha then goes into tRNS). Samples are scaled to the depth:
// 16-bit samples are v * 257, and grey below 8 bits keeps the high bits.
std::vector<uint8_t> EncodePng(const TTestPicture& picture, const TPngOptions& options = {});

struct TJpegOptions {
  int quality = 100;
  bool progressive = false;
  // A progressive script with so many scans (over 100) that a reader should
  // refuse it; only for grey pictures.
  bool absurd_scans = false;
};

// JPEG of a grey or RGB picture, with no chroma subsampling.
std::vector<uint8_t> EncodeJpeg(const TTestPicture& picture, const TJpegOptions& options = {});

// BMP: 24-bit, or 32-bit with an alpha mask for 4 channels.
std::vector<uint8_t> EncodeBmp(const TTestPicture& picture);

// TGA: grey, 24-bit or 32-bit after the channels; run-length encoded or raw.
std::vector<uint8_t> EncodeTga(const TTestPicture& picture, bool rle);

// Writes `bytes` as `name` in the process's scratch directory (made on first
// use, removed at exit) and returns the file's path.
std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes);

// The scratch directory itself.
const std::string& ScratchDirectory();
