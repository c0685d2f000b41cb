// The demo's four animation strips: painted in memory and written as PNG.
//
// Every strip is 8 x 4 cells of 128 x 128 pixels, cut left to right, top to
// bottom; cell i is phase i / 32 of a loop, so the last cell leads smoothly
// back to the first. Two strips carry an alpha channel; the other two are
// opaque RGB whose background is pure black (the loader's mask colour) and
// whose shapes never contain pure black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace strip_art {

constexpr int kCellSize = 128;
constexpr int kColumns = 8;
constexpr int kRows = 4;
constexpr int kCells = kColumns * kRows;

// A painted picture, 8 bits a channel, channels 3 (RGB) or 4 (RGBA).
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom, no padding
};

// One of the demo's strips: its file name and how it is painted.
struct StripInfo {
  const char* file_name;
  Picture (*paint)();
};

// The four strips in the order the demo loads them.
const std::vector<StripInfo>& Strips();

// How hard WritePng squeezes: quick to write, or small to keep.
enum class PngPacking { kFast, kSmall };

// Writes `picture` as a PNG file; false with the reason in `error`.
bool WritePng(const std::string& path, const Picture& picture, std::string* error,
              PngPacking packing = PngPacking::kFast);

// Paints and writes all four strips into `directory`; false with the reason.
bool WriteAllStrips(const std::string& directory, std::string* error);

}  // namespace strip_art
