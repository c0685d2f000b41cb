// TileImageCellScaled at the demo's scales beside a bare loop that hands the
// same positions to DrawImageCell, both through a driver that does nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "demo/tiling/tile_image_cell_scaled.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/image.h"

namespace {

class TNullFrame : public TImageFrame {};

// Opens nothing and draws nothing; it counts quads so both loops can be
// checked to draw the same copies.
class TNullDriver : public TGraphicsDriver {
 public:
  const char* Name() const override { return "null"; }
  bool OpenWindow(int, int, int, int, int, std::string*) override { return true; }
  void CloseWindow() override {}
  std::unique_ptr<TImageFrame> CreateFrame(const TPixmap&, int) override {
    return std::make_unique<TNullFrame>();
  }
  void Clear(uint8_t, uint8_t, uint8_t) override {}
  void DrawQuad(TImageFrame&, const TQuad& quad, const TRenderState&) override {
    ++quads;
    benchmark::DoNotOptimize(quad);
  }
  void Flip(int) override {}
  int64_t quads = 0;
};

TNullDriver g_driver;

TImage* Scene() {
  static std::unique_ptr<TImage> image = [] {
    auto made = std::make_unique<TImage>();
    made->width = made->height = 128;
    made->pixmaps.assign(32, TPixmap::Create(1, 1, PF_RGBA8888));
    made->frames.resize(32);
    return made;
  }();
  return image.get();
}

void OpenOnce() {
  if (CurrentGraphics()) return;
  SelectGraphicsDriver(&g_driver, 0);
  if (!OpenGraphics(800, 600, 0, 60, 0)) {
    std::fprintf(stderr, "tiling_bench: %s\n", LastGraphicsError().c_str());
    std::exit(1);
  }
}

// The positions of the grid at `scale` with the demo's state: position 0, 0,
// origin 0, 0, viewport 800 x 600, one cell beyond the right and bottom.
std::vector<std::pair<float, float>> DemoGrid(float scale) {
  const float size = 128.0f * scale;
  std::vector<std::pair<float, float>> positions;
  for (float y = 0; y < 600.0f + size; y += size) {
    for (float x = 0; x < 800.0f + size; x += size) positions.emplace_back(x, y);
  }
  return positions;
}

void BM_TileImageCellScaled(benchmark::State& state) {
  OpenOnce();
  const float scale = static_cast<float>(state.range(0));
  SetDrawBlend(ALPHABLEND);
  SetDrawScale(scale, scale);
  TImage* image = Scene();
  g_driver.quads = 0;
  int cell = 0;
  for (auto _ : state) {
    TileImageCellScaled(image, 0.0f, 0.0f, cell);
    cell = (cell + 1) & 31;
  }
  const int64_t per_call = g_driver.quads / static_cast<int64_t>(state.iterations());
  state.counters["copies"] = static_cast<double>(per_call);
  if (per_call != static_cast<int64_t>(DemoGrid(scale).size())) {
    state.SkipWithError("the tiling drew other copies than the bare loop");
  }
}

void BM_BareLoop(benchmark::State& state) {
  OpenOnce();
  const float scale = static_cast<float>(state.range(0));
  SetDrawBlend(ALPHABLEND);
  SetDrawScale(scale, scale);
  TImage* image = Scene();
  const std::vector<std::pair<float, float>> positions = DemoGrid(scale);
  g_driver.quads = 0;
  int cell = 0;
  for (auto _ : state) {
    for (const auto& p : positions) DrawImageCell(image, p.first, p.second, cell);
    cell = (cell + 1) & 31;
  }
  state.counters["copies"] = static_cast<double>(positions.size());
}

BENCHMARK(BM_TileImageCellScaled)->Arg(2)->Arg(4);
BENCHMARK(BM_BareLoop)->Arg(2)->Arg(4);

}  // namespace

BENCHMARK_MAIN();
