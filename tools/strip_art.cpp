// The demo's four animation strips, painted procedurally.
//
// Each painter works on one cell at a time from its phase t in [0, 1) and
// pixel-centre coordinates relative to the cell's centre. Everything that
// moves depends on t only through whole turns (or through a symmetry of the
// shape), so phase 1 looks exactly like phase 0 and the loop has no seam.
#include "tools/strip_art.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace strip_art {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTurn = 2.0f * kPi;
constexpr float kHalfCell = kCellSize / 2.0f;

struct Rgb {
  float r = 0.0f, g = 0.0f, b = 0.0f;
};

// Premultiplied colour and coverage of one pixel being painted.
struct Paint {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  // Lays `c` with coverage `alpha` over what is there.
  void Over(const Rgb& c, float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    r = c.r * alpha + r * (1.0f - alpha);
    g = c.g * alpha + g * (1.0f - alpha);
    b = c.b * alpha + b * (1.0f - alpha);
    a = alpha + a * (1.0f - alpha);
  }
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float Square(float v) { return v * v; }

Rgb Mix(const Rgb& x, const Rgb& y, float k) {
  return {x.r + (y.r - x.r) * k, x.g + (y.g - x.g) * k, x.b + (y.b - x.b) * k};
}

Rgb Scale(const Rgb& c, float k) { return {c.r * k, c.g * k, c.b * k}; }

// Hue in turns (any real value), saturation and value from 0 to 1.
Rgb Hsv(float hue, float sat, float val) {
  hue -= std::floor(hue);
  const float h6 = hue * 6.0f;
  const int sector = std::min(static_cast<int>(h6), 5);
  const float f = h6 - static_cast<float>(sector);
  const float p = val * (1.0f - sat);
  const float q = val * (1.0f - sat * f);
  const float u = val * (1.0f - sat * (1.0f - f));
  switch (sector) {
    case 0:
      return {val, u, p};
    case 1:
      return {q, val, p};
    case 2:
      return {p, val, u};
    case 3:
      return {p, q, val};
    case 4:
      return {u, p, val};
    default:
      return {val, p, q};
  }
}

// Coverage of a disc's edge at distance `d` from its centre, one pixel wide.
float DiscCoverage(float d, float radius) { return Clamp01(radius - d + 0.5f); }

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Distances beyond which a gaussian glow of this width adds nothing visible.
constexpr float kGlowReach = 3.2f;

// One cell being painted: 128 x 128 pixels of premultiplied paint.
using Cell = std::vector<Paint>;

// Calls f(x, y, paint) for every pixel of the cell, x and y being the pixel
// centre relative to the cell's centre.
template <typename F>
void ForEachPixel(Cell& cell, F f) {
  Paint* paint = cell.data();
  for (int py = 0; py < kCellSize; ++py) {
    const float y = static_cast<float>(py) + 0.5f - kHalfCell;
    for (int px = 0; px < kCellSize; ++px, ++paint) {
      f(static_cast<float>(px) + 0.5f - kHalfCell, y, *paint);
    }
  }
}

// Paints the cell of phase t.
using CellPainter = void (*)(float t, Cell& cell);

// Paints all cells of a strip. `channels` 4 keeps the coverage as alpha; 3
// writes covered pixels as opaque colour (never pure black) and all others
// as pure black, which the loader's masking turns transparent.
Picture PaintStrip(CellPainter painter, int channels) {
  Picture picture;
  picture.width = kColumns * kCellSize;
  picture.height = kRows * kCellSize;
  picture.channels = channels;
  picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height * channels, 0);
  Cell cell(static_cast<size_t>(kCellSize) * kCellSize);
  for (int index = 0; index < kCells; ++index) {
    std::fill(cell.begin(), cell.end(), Paint{});
    painter(static_cast<float>(index) / kCells, cell);
    const int left = (index % kColumns) * kCellSize;
    const int top = (index / kColumns) * kCellSize;
    const Paint* p = cell.data();
    for (int py = 0; py < kCellSize; ++py) {
      uint8_t* out =
          picture.pixels.data() + (static_cast<size_t>(top + py) * picture.width + left) * channels;
      for (int px = 0; px < kCellSize; ++px, ++p, out += channels) {
        if (channels == 4) {
          // Straight alpha; a faint pixel keeps the colour of its paint, so
          // filtering at soft edges pulls in no dark fringe. Invisible pixels
          // are left at zero, which keeps the file small.
          out[3] = ToByte(p->a);
          if (out[3] == 0) continue;
          const float inv = 1.0f / p->a;
          out[0] = ToByte(p->r * inv);
          out[1] = ToByte(p->g * inv);
          out[2] = ToByte(p->b * inv);
        } else if (p->a >= 0.5f) {
          const float inv = 1.0f / p->a;
          uint8_t rgb[3] = {ToByte(p->r * inv), ToByte(p->g * inv), ToByte(p->b * inv)};
          // Keep shapes clear of the mask colour and of near-black specks.
          const uint8_t top_channel = std::max({rgb[0], rgb[1], rgb[2]});
          if (top_channel < 48) {
            for (uint8_t& c : rgb) c = static_cast<uint8_t>(c + 48 - top_channel);
          }
          out[0] = rgb[0];
          out[1] = rgb[1];
          out[2] = rgb[2];
        }
      }
    }
  }
  return picture;
}

// A soft glowing dot: gaussian halo, then an antialiased core whose centre
// is lightened towards white.
struct GlowDot {
  float x = 0.0f, y = 0.0f, radius = 0.0f, glow = 0.0f, glow_alpha = 0.0f;
  Rgb color, core_color;

  void PaintAt(float px, float py, Paint& p) const {
    const float dx = px - x, dy = py - y;
    if (std::fabs(dx) > glow * kGlowReach || std::fabs(dy) > glow * kGlowReach) return;
    const float d = std::sqrt(dx * dx + dy * dy);
    p.Over(color, glow_alpha * std::exp(-Square(d / glow)));
    const float core = DiscCoverage(d, radius);
    if (core > 0.0f) {
      const float inner = Clamp01(1.0f - d / radius);
      p.Over(Mix(color, core_color, inner * inner), core);
    }
  }
};

// A ring of eight soft, glowing dots that turns by one dot per loop while
// the rainbow along it turns the other way, round a twinkling star.
void RingOfDots(float t, Cell& cell) {
  constexpr int kDots = 8;
  const float ring_radius = 40.0f;
  GlowDot dots[kDots];
  for (int k = 0; k < kDots; ++k) {
    const float slot = (static_cast<float>(k) + t) / kDots;  // place on the ring, in turns
    const float angle = kTurn * slot;
    GlowDot& dot = dots[k];
    dot.x = ring_radius * std::cos(angle);
    dot.y = ring_radius * std::sin(angle);
    dot.radius = 6.5f + 3.5f * (0.5f + 0.5f * std::sin(3.0f * angle));
    dot.glow = dot.radius * 1.8f;
    dot.glow_alpha = 0.6f;
    dot.color = Hsv(slot - 2.0f * t, 0.85f, 1.0f);
    dot.core_color = Mix(dot.color, Rgb{1.0f, 1.0f, 1.0f}, 0.75f);
  }
  const Rgb path_color = Hsv(0.7f - t, 0.35f, 0.9f);
  const float twinkle = 0.5f + 0.5f * std::cos(2.0f * kTurn * t);
  const float star_turn = kTurn * t / 4.0f;

  ForEachPixel(cell, [&](float x, float y, Paint& p) {
    const float d = std::hypot(x, y);
    p.Over(path_color, 0.3f * std::exp(-Square((d - ring_radius) / 1.6f)));
    for (const GlowDot& dot : dots) dot.PaintAt(x, y, p);
    if (d < 20.0f) {
      const float spikes = std::fabs(std::cos(2.0f * (std::atan2(y, x) + star_turn)));
      const float star_radius =
          (5.0f + 3.0f * twinkle) * (0.55f + 0.45f * spikes * spikes * spikes);
      p.Over(Rgb{1.0f, 0.9f, 0.6f}, 0.5f * std::exp(-Square(d / 9.0f)));
      p.Over(Rgb{1.0f, 0.97f, 0.85f}, DiscCoverage(d, star_radius));
    }
  });
}

// A six-petalled flower spinning by one petal per loop around a five-petalled
// heart turning the other way, colours cycling once per loop; quarter discs
// in the corners join into pulsing dots where tiles meet.
void SpinningFlower(float t, Cell& cell) {
  const Rgb white{1.0f, 1.0f, 1.0f};
  const Rgb corner_color = Hsv(t + 0.5f, 0.9f, 1.0f);
  const float corner_r = 9.0f + 4.0f * std::sin(kTurn * t);
  const float outer_turn = kTurn * t / 6.0f;
  const float inner_turn = kTurn * t / 5.0f;

  ForEachPixel(cell, [&](float x, float y, Paint& p) {
    const float d = std::hypot(x, y);
    const float phi = std::atan2(y, x);
    const float corner_d = std::hypot(kHalfCell - std::fabs(x), kHalfCell - std::fabs(y));
    if (corner_d < corner_r) {
      p.Over(Mix(corner_color, white, 0.5f * (1.0f - corner_d / corner_r)), 1.0f);
    }
    const float outer =
        24.0f + 36.0f * std::pow(std::fabs(std::cos(3.0f * (phi - outer_turn))), 0.7f);
    if (d < outer) {
      const float k = d / outer;
      const float rim = outer - d < 3.0f ? 0.55f : 1.0f;
      const Rgb petal = Hsv(t + 0.25f * k, 0.85f, (0.5f + 0.5f * k) * rim);
      p.Over(Mix(petal, white, 0.35f * (1.0f - k) * (1.0f - k)), 1.0f);
    }
    const float inner = 11.0f + 12.0f * std::fabs(std::cos(2.5f * (phi + inner_turn)));
    if (d < inner) {
      const float k = d / inner;
      p.Over(Hsv(t + 0.5f + 0.1f * k, 0.75f, 0.75f + 0.25f * (1.0f - k)), 1.0f);
    }
    if (d < 5.0f) p.Over(Rgb{1.0f, 0.95f, 0.7f}, 1.0f);
  });
}

// A shaded ball of light that pulses once per loop, sending out a fading
// shock ring from beneath its surface, circled by four golden sparks.
void GlowBall(float t, Cell& cell) {
  const float s = std::sin(kTurn * t);
  const Rgb base = Mix(Hsv(0.67f + 0.17f * s, 0.8f, 1.0f), Rgb{1.0f, 1.0f, 1.0f}, 0.1f);
  const Rgb ring_color = Hsv(0.5f + 0.1f * t, 0.5f, 1.0f);
  const float ring_radius = 16.0f + 48.0f * t;
  const float ring_alpha = 0.85f * std::pow(1.0f - t, 1.5f);
  const float radius = 24.0f + 6.0f * s;
  const float halo = 9.0f + 3.0f * s;
  GlowDot sparks[4];
  for (int k = 0; k < 4; ++k) {
    const float angle = kTurn * (static_cast<float>(k) + t) / 4.0f;
    sparks[k] = GlowDot{48.0f * std::cos(angle), 48.0f * std::sin(angle), 2.0f, 4.5f, 0.8f,
                        Rgb{1.0f, 0.8f, 0.35f},  Rgb{1.0f, 0.97f, 0.8f}};
  }

  ForEachPixel(cell, [&](float x, float y, Paint& p) {
    const float d = std::hypot(x, y);
    p.Over(ring_color, ring_alpha * std::exp(-Square((d - ring_radius) / 2.0f)));
    p.Over(base, 0.75f * std::exp(-Square(std::max(d - radius, 0.0f) / halo)));
    const float core = DiscCoverage(d, radius);
    if (core > 0.0f) {
      const float nx = x / radius, ny = y / radius;
      const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
      const float light = Clamp01(-0.45f * nx - 0.55f * ny + 0.7f * nz);
      const float highlight = std::pow(light, 24.0f);
      p.Over(Mix(Scale(base, 0.45f + 0.55f * light), Rgb{1.0f, 1.0f, 1.0f}, highlight), core);
    }
    for (const GlowDot& spark : sparks) spark.PaintAt(x, y, p);
  });
}

// Rainbow rings that flow outward by one ring per loop, bent by a plasma
// that repeats with the tile, so neighbouring tiles join without a seam.
void PlasmaRings(float t, Cell& cell) {
  const float wt = kTurn * t;
  ForEachPixel(cell, [&](float x, float y, Paint& p) {
    const float d = std::hypot(x, y);
    const float u = kTurn * (x + kHalfCell) / kCellSize;
    const float v = kTurn * (y + kHalfCell) / kCellSize;
    const float warp = 1.1f * std::sin(u + wt) * std::cos(v - wt) + 0.6f * std::sin(u + v - wt);
    const float wave = std::sin(kTurn * (d / 20.0f - t) + warp);
    if (wave > -0.15f) {
      const float hue = d / 110.0f - t + 0.08f * warp;
      const float val = 0.45f + 0.55f * Clamp01((wave + 0.15f) / 1.15f);
      p.Over(Hsv(hue, 0.9f, val), 1.0f);
    }
  });
}

}  // namespace

const std::vector<StripInfo>& Strips() {
  static const std::vector<StripInfo> strips = {
      {"test9.png", [] { return PaintStrip(RingOfDots, 4); }},
      {"test3.png", [] { return PaintStrip(SpinningFlower, 3); }},
      {"test17.png", [] { return PaintStrip(GlowBall, 4); }},
      {"test18.png", [] { return PaintStrip(PlasmaRings, 3); }},
  };
  return strips;
}

bool WritePng(const std::string& path, const Picture& picture, std::string* error,
              PngPacking packing) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = picture.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  image.flags = packing == PngPacking::kFast ? PNG_IMAGE_FLAG_FAST : 0;
  if (!png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr)) {
    if (error) *error = path + ": can't write PNG: " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool WriteAllStrips(const std::string& directory, std::string* error) {
  for (const StripInfo& strip : Strips()) {
    if (!WritePng(directory + "/" + strip.file_name, strip.paint(), error)) return false;
  }
  return true;
}

}  // namespace strip_art
