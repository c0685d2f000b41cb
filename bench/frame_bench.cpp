// The cost of one demo-like frame (three alpha-blended layers of 35, 20 and
// 9 copies over 800 x 600) drawn through the platform, beside a bare OpenGL
// 1.1 loop that draws the same quads the plain way, both unpaced under a
// private Xvfb with Mesa's software GL: each alone, and frame for frame in
// turn, whose ratio is the one to read on a busy machine. Both pictures are
// read back once and compared.
#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/tiling/tile_image_cell_scaled.h"
#include "platform/draw.h"
#include "platform/gl_driver.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "tests/support/xvfb.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kCell = 128;

// Two 128 x 128 cells without an alpha channel, about half of them black, so
// that masking makes them part transparent like the demo's strips.
std::unique_ptr<TImage> MakeStrip() {
  TPixmap strip = TPixmap::Create(2 * kCell, kCell, PF_RGB888);
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < 2 * kCell; ++x) {
      const int cx = x % kCell - 64, cy = y - 64;
      const int d2 = cx * cx + cy * cy;
      uint8_t* p = strip.Row(y) + 3 * x;
      if ((d2 / 300) % 2 == 0) {
        p[0] = static_cast<uint8_t>(x);
        p[1] = static_cast<uint8_t>(y * 2);
        p[2] = static_cast<uint8_t>(255 - x);
      }
    }
  }
  std::string error;
  auto image = TImage::LoadAnim(strip, kCell, kCell, 0, 2, IMAGE_DEFAULT_FLAGS, &error);
  if (!image) {
    std::fprintf(stderr, "frame_bench: can't cut the strip: %s\n", error.c_str());
    std::exit(1);
  }
  return image;
}

TImage* Strip() {
  static std::unique_ptr<TImage> image = MakeStrip();
  return image.get();
}

// The first frame of each way of drawing, read back before it is shown, to
// check that both draw the same picture.
std::map<std::string, std::vector<uint8_t>> g_pictures;

void KeepPicture(const char* name) {
  std::vector<uint8_t>& picture = g_pictures[name];
  picture.resize(static_cast<size_t>(kWidth * kHeight * 4));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
}

// One frame of the demo: layer 1 from cell 0, layers 2 and 3 from cell 1.
void PlatformFrame(TImage* image, const char* keep = nullptr) {
  ClearScreen();
  SetDrawBlend(ALPHABLEND);
  TileImageCell(image, 0.0f, 0.0f, 0);
  SetDrawBlend(ALPHABLEND);
  SetDrawScale(2.0f, 2.0f);
  TileImageCellScaled(image, 0.0f, 0.0f, 1);
  SetDrawBlend(ALPHABLEND);
  SetDrawScale(4.0f, 4.0f);
  TileImageCellScaled(image, 0.0f, 0.0f, 1);
  if (keep) {
    static_cast<TOpenGLDriver*>(OpenGLDrawingDriver())->FlushBatch();
    KeepPicture(keep);
  }
  PresentFrame(0);
  glFinish();
}

void BM_PlatformFrame(benchmark::State& state) {
  SelectGraphicsDriver(OpenGLDrawingDriver(), GRAPHICS_BACKBUFFER);
  if (!OpenGraphics(kWidth, kHeight, 0, 60, 0)) {
    state.SkipWithError(LastGraphicsError().c_str());
    return;
  }
  TImage* image = Strip();
  PlatformFrame(image, "platform");  // makes the textures
  for (auto _ : state) PlatformFrame(image);
  image->ForgetFrames();  // they go with the context
  CloseGraphics();
}

// The same copies at the same places, drawn as a plain program draws them:
// one texture per cell, linear filtering, GL_MODULATE with white, blending
// on, one glBegin/glEnd per quad. It works in whatever context is current.
class TBareLoop {
 public:
  explicit TBareLoop(const TImage& image) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(2, textures_);
    for (int cell = 0; cell < 2; ++cell) {
      const TPixmap& p = image.pixmaps[static_cast<size_t>(cell)];
      glBindTexture(GL_TEXTURE_2D, textures_[cell]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, p.pitch / p.BytesPerPixel());
      glTexImage2D(GL_TEXTURE_2D, 0, p.HasAlpha() ? GL_RGBA8 : GL_RGB8, p.width, p.height, 0,
                   p.HasAlpha() ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, p.pixels.data());
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (int y = 0; y < kHeight; y += kCell) {
      for (int x = 0; x < kWidth; x += kCell) copies_.push_back({0, float(x), float(y), 128.0f});
    }
    for (const int size : {256, 512}) {  // the scaled grids run one cell past the edges
      for (int y = 0; y < kHeight + size; y += size) {
        for (int x = 0; x < kWidth + size; x += size) {
          copies_.push_back({1, float(x), float(y), float(size)});
        }
      }
    }
  }
  ~TBareLoop() { glDeleteTextures(2, textures_); }
  TBareLoop(const TBareLoop&) = delete;
  TBareLoop& operator=(const TBareLoop&) = delete;

  // Clears and draws the frame into the back buffer.
  void Draw() {
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4ub(255, 255, 255, 255);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (const TCopy& c : copies_) {
      glBindTexture(GL_TEXTURE_2D, textures_[c.cell]);
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0);
      glVertex2f(c.x, c.y);
      glTexCoord2f(1, 0);
      glVertex2f(c.x + c.size, c.y);
      glTexCoord2f(1, 1);
      glVertex2f(c.x + c.size, c.y + c.size);
      glTexCoord2f(0, 1);
      glVertex2f(c.x, c.y + c.size);
      glEnd();
    }
  }

  // Draws, shows and waits until it is done.
  void Frame(SDL_Window* window) {
    Draw();
    SDL_GL_SwapWindow(window);
    glFinish();
  }

 private:
  struct TCopy {
    int cell;
    float x, y, size;
  };
  GLuint textures_[2] = {};
  std::vector<TCopy> copies_;
};

// The bare loop in a window and context of its own, as a plain program.
void BM_BareOpenGLFrame(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kWidth, kHeight, SDL_WINDOW_OPENGL);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    state.SkipWithError(SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  SDL_GL_SetSwapInterval(0);
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, kHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  {
    TBareLoop bare(*Strip());
    bare.Draw();
    KeepPicture("bare");
    bare.Frame(window);
    for (auto _ : state) bare.Frame(window);
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Both ways in the platform's one window, frame for frame in turn (the bare
// loop's GL state saved and restored around it, untimed), so that changes in
// the machine's load fall on both alike. Reports the median frame times and
// their ratio.
void BM_AlternatingFrames(benchmark::State& state) {
  SelectGraphicsDriver(OpenGLDrawingDriver(), GRAPHICS_BACKBUFFER);
  if (!OpenGraphics(kWidth, kHeight, 0, 60, 0)) {
    state.SkipWithError(LastGraphicsError().c_str());
    return;
  }
  TImage* image = Strip();
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  std::vector<double> platform_ms, bare_ms;
  {
    TBareLoop bare(*image);
    auto bare_frame = [&] {
      glPushAttrib(GL_ALL_ATTRIB_BITS);
      const auto start = std::chrono::steady_clock::now();
      bare.Frame(window);
      const auto end = std::chrono::steady_clock::now();
      glPopAttrib();
      return std::chrono::duration<double, std::milli>(end - start).count();
    };
    auto platform_frame = [&] {
      const auto start = std::chrono::steady_clock::now();
      PlatformFrame(image);
      const auto end = std::chrono::steady_clock::now();
      return std::chrono::duration<double, std::milli>(end - start).count();
    };
    platform_frame();
    bare_frame();
    bool platform_first = true;
    for (auto _ : state) {
      if (platform_first) {
        platform_ms.push_back(platform_frame());
        bare_ms.push_back(bare_frame());
      } else {
        bare_ms.push_back(bare_frame());
        platform_ms.push_back(platform_frame());
      }
      platform_first = !platform_first;
    }
    bare_frame();
    PlatformFrame(image, "alternating");  // still right after the bare loop's state
  }
  image->ForgetFrames();
  CloseGraphics();
  const double platform = Median(platform_ms), bare = Median(bare_ms);
  state.counters["platform_ms"] = platform;
  state.counters["bare_ms"] = bare;
  state.counters["ratio"] = bare > 0.0 ? platform / bare : 0.0;
}

BENCHMARK(BM_PlatformFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareOpenGLFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AlternatingFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, followed by the platform's frame time as a share of
// the bare loop's.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      const std::string& name = run.run_name.function_name;
      medians_[name] = run.GetAdjustedRealTime();
      const auto ratio = run.counters.find("ratio");
      if (ratio != run.counters.end()) alternating_ratio_ = ratio->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto platform = medians_.find("BM_PlatformFrame");
    const auto bare = medians_.find("BM_BareOpenGLFrame");
    if (platform != medians_.end() && bare != medians_.end() && bare->second > 0) {
      std::printf("platform / bare frame time, separate runs (medians): %.3f\n",
                  platform->second / bare->second);
    }
    if (alternating_ratio_ > 0.0) {
      std::printf(
          "platform / bare frame time, alternating frames (median): %.3f"
          " (target <= 0.92)\n",
          alternating_ratio_);
    }
    const std::vector<uint8_t>& bare_picture = g_pictures["bare"];
    for (const char* name : {"platform", "alternating"}) {
      const std::vector<uint8_t>& picture = g_pictures[name];
      if (picture.empty() || picture.size() != bare_picture.size()) continue;
      size_t differ = 0;
      for (size_t i = 0; i < picture.size(); ++i) differ += picture[i] != bare_picture[i];
      std::printf("%s picture: %zu of %zu channel values differ from the bare loop's\n", name,
                  differ, picture.size());
    }
  }

 private:
  std::map<std::string, double> medians_;
  double alternating_ratio_ = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
  TXvfb xvfb;
  std::string error;
  if (!xvfb.Start(&error)) {
    std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
    return 1;
  }
  // Short repetitions of the two benchmarks, shuffled, so that drifts in
  // the machine's load hit both alike; flags given on the command line win.
  std::string defaults[] = {"--benchmark_enable_random_interleaving=true",
                            "--benchmark_repetitions=12", "--benchmark_min_time=0.3"};
  std::vector<char*> args(argv, argv + argc);
  for (std::string& flag : defaults) args.insert(args.begin() + 1, flag.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  TRatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  CloseGraphics();
  xvfb.Stop();
  return 0;
}
