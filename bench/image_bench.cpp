// Loading a demo strip (1024 x 512, 32 cells of 128 x 128: read, decode, cut
// and mask) beside libpng's decode of the same file alone, for a strip with
// alpha and for one without.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <stdlib.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image.h"
#include "tools/strip_art.h"

namespace {

// The demo's first strip with and without alpha, written once to a scratch
// directory.
struct TStrips {
  std::string directory, with_alpha, without_alpha;

  TStrips() {
    char pattern[] = "/tmp/image_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    directory = pattern;
    for (const strip_art::StripInfo& strip : strip_art::Strips()) {
      std::string& path = strip.paint().channels == 4 ? with_alpha : without_alpha;
      if (!path.empty()) continue;
      std::string error;
      if (strip_art::WritePng(directory + "/" + strip.file_name, strip.paint(), &error)) {
        path = directory + "/" + strip.file_name;
      }
    }
  }
  ~TStrips() {
    std::error_code ignored;
    if (!directory.empty()) std::filesystem::remove_all(directory, ignored);
  }
};

const TStrips& Strips() {
  static TStrips strips;
  return strips;
}

const std::string& StripPath(bool alpha) {
  return alpha ? Strips().with_alpha : Strips().without_alpha;
}

// libpng's plain decode to 8-bit RGB(A) rows; setjmp-protected, so only
// trivially destructible locals.
bool LibpngRead(png_structp png, png_infop info, std::FILE* file, std::vector<uint8_t>* pixels,
                std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_strip_16(png);
  png_set_expand(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  pixels->resize(row_bytes * height);
  rows->resize(height);
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = pixels->data() + y * row_bytes;
  png_read_image(png, rows->data());
  return true;
}

void BM_LibpngDecode(benchmark::State& state) {
  const std::string& path = StripPath(state.range(0) != 0);
  if (path.empty()) return state.SkipWithError("no strip");
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    const bool ok = file && LibpngRead(png, info, file, &pixels, &rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (file) std::fclose(file);
    if (!ok) return state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_LoadStrip(benchmark::State& state) {
  const std::string& path = StripPath(state.range(0) != 0);
  if (path.empty()) return state.SkipWithError("no strip");
  RegisterImageDecoders();
  for (auto _ : state) {
    std::string error;
    std::unique_ptr<TImage> image =
        ReadImageStrip(path, 128, 128, 0, 32, IMAGE_DEFAULT_FLAGS, &error);
    if (!image) return state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(image->pixmaps.data());
  }
}

// The cutting and masking part of the load alone, from the decoded picture.
void BM_CutStrip(benchmark::State& state) {
  const std::string& path = StripPath(state.range(0) != 0);
  if (path.empty()) return state.SkipWithError("no strip");
  RegisterImageDecoders();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::vector<uint8_t> bytes(size_t{16} << 20);
  bytes.resize(file ? std::fread(bytes.data(), 1, bytes.size(), file) : 0);
  if (file) std::fclose(file);
  std::string error;
  const std::unique_ptr<TPixmap> picture = DecodePixmap(bytes.data(), bytes.size(), &error);
  if (!picture) return state.SkipWithError(error.c_str());
  for (auto _ : state) {
    std::unique_ptr<TImage> image = TImage::LoadAnim(*picture, 128, 128, 0, 32, -1, &error);
    benchmark::DoNotOptimize(image->pixmaps.data());
  }
}

BENCHMARK(BM_LibpngDecode)->ArgName("alpha")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadStrip)->ArgName("alpha")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutStrip)->ArgName("alpha")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// Freed memory stays with the process, for both sides alike: on a virtual
// machine first touches of fresh pages can cost more than the decoding, and
// glibc returns memory to the system or keeps it depending on how much one
// iteration frees, which would measure the allocator rather than the work.
int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
