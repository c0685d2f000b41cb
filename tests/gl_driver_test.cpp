// The OpenGL driver under Xvfb and Mesa's software GL: frames drawn by the
// driver are read back and compared with a CPU rendering of the same quads.
#include "platform/gl_driver.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/tiling/tile_image_cell_scaled.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "tests/support/xvfb.h"

namespace {

testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(new TXvfbEnvironment);

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The software GL blends, modulates and filters in 8-bit fixed point, so
// those results may differ from exact arithmetic by a few steps; a wrong
// texel, weight or blend factor on these noisy pictures is off by far more.
constexpr double kBlendTolerance = 2.0;
constexpr double kFilterTolerance = 3.0;

struct TColor {
  int r = 0, g = 0, b = 0;
};

// A picture whose neighbouring texels all differ, so a texel off by one or a
// wrong filter weight shows. Alpha, when there is one, runs through 0 and 255.
TPixmap MakePattern(int w, int h, TPixelFormat format, unsigned seed) {
  TPixmap p = TPixmap::Create(w, h, format);
  unsigned s = seed * 2654435761u + 12345u;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* px = p.Row(y) + x * p.BytesPerPixel();
      for (int c = 0; c < 3; ++c) {
        s = s * 1103515245u + 12345u;
        px[c] = static_cast<uint8_t>(s >> 16);
      }
      if (format == PF_RGBA8888) {
        const int k = (x + 3 * y) % 8;
        px[3] = static_cast<uint8_t>(k == 0 ? 0 : k == 7 ? 255 : k * 36);
      }
    }
  }
  return p;
}

// What a draw looks like on the CPU: axis-aligned quads whose edges lie on
// whole pixels, sampled at pixel centres, nearest or bilinear with the
// coordinates clamped to the edge, modulated, blended and clipped.
class TReference {
 public:
  TReference(int w, int h) : w_(w), h_(h), rgb_(static_cast<size_t>(w * h * 3), 0.0) {}

  void Clear(TColor c) {
    for (int i = 0; i < w_ * h_; ++i) {
      rgb_[3 * i] = c.r;
      rgb_[3 * i + 1] = c.g;
      rgb_[3 * i + 2] = c.b;
    }
  }

  // The quad from (x0, y0) to (x1, y1); x1 < x0 mirrors it.
  void Draw(const TPixmap& p, double x0, double y0, double x1, double y1, bool linear,
            const TRenderState& st) {
    const int left = std::max({0, st.viewport_x, static_cast<int>(std::floor(std::min(x0, x1)))});
    const int right = std::min(
        {w_, st.viewport_x + st.viewport_w, static_cast<int>(std::ceil(std::max(x0, x1)))});
    const int top = std::max({0, st.viewport_y, static_cast<int>(std::floor(std::min(y0, y1)))});
    const int bottom = std::min(
        {h_, st.viewport_y + st.viewport_h, static_cast<int>(std::ceil(std::max(y0, y1)))});
    for (int py = top; py < bottom; ++py) {
      for (int px = left; px < right; ++px) {
        const double s = (px + 0.5 - x0) * p.width / (x1 - x0);
        const double t = (py + 0.5 - y0) * p.height / (y1 - y0);
        double texel[4];
        Sample(p, s, t, linear, texel);
        const double a = texel[3] / 255.0 * std::clamp(st.alpha, 0.0f, 1.0f);
        const double color[3] = {st.color_r / 255.0, st.color_g / 255.0, st.color_b / 255.0};
        for (int c = 0; c < 3; ++c) {
          const double src = texel[c] * color[c];
          double& dst = rgb_[static_cast<size_t>(3 * (py * w_ + px) + c)];
          dst = st.blend_mode == ALPHABLEND ? src * a + dst * (1.0 - a) : src;
        }
      }
    }
  }

  int Width() const { return w_; }
  int Height() const { return h_; }
  double At(int x, int y, int c) const { return rgb_[static_cast<size_t>(3 * (y * w_ + x) + c)]; }

 private:
  static void Texel(const TPixmap& p, int x, int y, double out[4]) {
    x = std::clamp(x, 0, p.width - 1);
    y = std::clamp(y, 0, p.height - 1);
    const uint8_t* px = p.Row(y) + x * p.BytesPerPixel();
    for (int c = 0; c < 3; ++c) out[c] = px[c];
    out[3] = p.HasAlpha() ? px[3] : 255.0;
  }

  static void Sample(const TPixmap& p, double s, double t, bool linear, double out[4]) {
    if (!linear) {
      Texel(p, static_cast<int>(std::floor(s)), static_cast<int>(std::floor(t)), out);
      return;
    }
    const double u = s - 0.5, v = t - 0.5;
    const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
    const double fu = u - i, fv = v - j;
    double t00[4], t10[4], t01[4], t11[4];
    Texel(p, i, j, t00);
    Texel(p, i + 1, j, t10);
    Texel(p, i, j + 1, t01);
    Texel(p, i + 1, j + 1, t11);
    for (int c = 0; c < 4; ++c) {
      out[c] =
          (t00[c] * (1 - fu) + t10[c] * fu) * (1 - fv) + (t01[c] * (1 - fu) + t11[c] * fu) * fv;
    }
  }

  int w_, h_;
  std::vector<double> rgb_;
};

// The back buffer, top row first.
std::vector<uint8_t> ReadBack(int w, int h) {
  std::vector<uint8_t> bottom_up(static_cast<size_t>(w * h * 4));
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<uint8_t> rows(bottom_up.size());
  const size_t row = static_cast<size_t>(w * 4);
  for (int y = 0; y < h; ++y) {
    std::copy_n(bottom_up.begin() + static_cast<std::ptrdiff_t>(row * (h - 1 - y)), row,
                rows.begin() + static_cast<std::ptrdiff_t>(row * y));
  }
  return rows;
}

// Every channel of every pixel within `tolerance` of the reference.
testing::AssertionResult MatchesReference(const TReference& ref, double tolerance) {
  const std::vector<uint8_t> got = ReadBack(ref.Width(), ref.Height());
  int bad = 0;
  double worst = 0.0;
  std::string first;
  for (int y = 0; y < ref.Height(); ++y) {
    for (int x = 0; x < ref.Width(); ++x) {
      for (int c = 0; c < 3; ++c) {
        const double want = ref.At(x, y, c);
        const double diff =
            std::fabs(got[static_cast<size_t>(4 * (y * ref.Width() + x) + c)] - want);
        worst = std::max(worst, diff);
        if (diff > tolerance) {
          if (bad++ == 0) {
            first = "pixel " + std::to_string(x) + ", " + std::to_string(y) + " channel " +
                    std::to_string(c) + ": got " +
                    std::to_string(got[static_cast<size_t>(4 * (y * ref.Width() + x) + c)]) +
                    ", want " + std::to_string(want);
          }
        }
      }
    }
  }
  if (bad == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << bad << " channel values off by more than " << tolerance
                                     << " (worst " << worst << "); first at " << first;
}

// Corners top-left, top-right, bottom-right, bottom-left of x0..x1, y0..y1.
TQuad Rect(double x0, double y0, double x1, double y1) {
  const float l = static_cast<float>(x0), t = static_cast<float>(y0);
  const float r = static_cast<float>(x1), b = static_cast<float>(y1);
  TQuad q;
  q.corner[0] = {l, t};
  q.corner[1] = {r, t};
  q.corner[2] = {r, b};
  q.corner[3] = {l, b};
  return q;
}

TRenderState State(int blend, int vx = 0, int vy = 0, int vw = kWidth, int vh = kHeight) {
  TRenderState st;
  st.blend_mode = blend;
  st.viewport_x = vx;
  st.viewport_y = vy;
  st.viewport_w = vw;
  st.viewport_h = vh;
  return st;
}

class GlDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(driver_.OpenWindow(kWidth, kHeight, 0, 60, GRAPHICS_BACKBUFFER, &error)) << error;
  }
  void TearDown() override { driver_.CloseWindow(); }

  // Draws `pixmap` over the given rectangles, in the driver and the
  // reference alike.
  void DrawBoth(TImageFrame& frame, const TPixmap& pixmap, bool linear,
                const std::vector<TQuad>& quads, const TRenderState& st) {
    for (const TQuad& q : quads) {
      driver_.DrawQuad(frame, q, st);
      ref_.Draw(pixmap, q.corner[0].x, q.corner[0].y, q.corner[2].x, q.corner[2].y, linear, st);
    }
  }

  void ClearBoth(TColor c) {
    driver_.Clear(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
    ref_.Clear(c);
  }

  TOpenGLDriver driver_;
  TReference ref_{kWidth, kHeight};
};

// Size and kind of picture, and how its texture is made.
struct TPictureCase {
  const char* name;
  int w, h;
  TPixelFormat format;
  int image_flags;
  bool force_pot;
};

const TPictureCase kPictures[] = {
    {"rgba_filtered", 64, 64, PF_RGBA8888, IMAGE_FILTERED, false},
    {"rgb_unfiltered", 64, 32, PF_RGB888, 0, false},
    {"npot_filtered", 50, 30, PF_RGBA8888, IMAGE_FILTERED | IMAGE_MASKED, false},
    {"npot_padded_filtered", 50, 30, PF_RGBA8888, IMAGE_FILTERED, true},
    {"npot_padded_rgb", 37, 19, PF_RGB888, 0, true},
};

class GlDriverPictureTest : public GlDriverTest,
                            public testing::WithParamInterface<TPictureCase> {};

// At the texture's own size every pixel is one texel, filtered or not: the
// copies, also those cut by the window's edges, are exact.
TEST_P(GlDriverPictureTest, UnscaledCopiesAreExact) {
  const TPictureCase& pc = GetParam();
  driver_.ForcePowerOfTwoTextures(pc.force_pot);
  const TPixmap pixmap = MakePattern(pc.w, pc.h, pc.format, 1);
  auto frame = driver_.CreateFrame(pixmap, pc.image_flags);
  ASSERT_NE(frame, nullptr);
  ClearBoth({10, 20, 30});
  std::vector<TQuad> quads;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0},
                                                             {100, 7},
                                                             {-20, 150},
                                                             {kWidth - 30, kHeight - 10},
                                                             {200, -12},
                                                             {1 - pc.w, 60},
                                                             {120, 1 - pc.h},
                                                             {kWidth - 1, 90},
                                                             {150, kHeight - 1}}) {
    quads.push_back(Rect(x, y, x + pc.w, y + pc.h));
  }
  DrawBoth(*frame, pixmap, pc.image_flags & IMAGE_FILTERED, quads, State(SOLIDBLEND));
  driver_.FlushBatch();
  EXPECT_TRUE(MatchesReference(ref_, 0.0));
}

// Scaled up, nearest sampling stays exact and linear filtering stays within
// rounding of the bilinear reference, edges included (clamped, or padded
// with the edge texels when the texture was padded).
TEST_P(GlDriverPictureTest, ScaledCopiesMatchTheFilter) {
  const TPictureCase& pc = GetParam();
  driver_.ForcePowerOfTwoTextures(pc.force_pot);
  const TPixmap pixmap = MakePattern(pc.w, pc.h, pc.format, 2);
  auto frame = driver_.CreateFrame(pixmap, pc.image_flags);
  ASSERT_NE(frame, nullptr);
  const bool linear = pc.image_flags & IMAGE_FILTERED;
  for (const int scale : {2, 4}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    ClearBoth({0, 0, 0});
    const float w = static_cast<float>(pc.w * scale), h = static_cast<float>(pc.h * scale);
    DrawBoth(*frame, pixmap, linear, {Rect(3, 5, 3 + w, 5 + h), Rect(200, 100, 200 - w, 100 + h)},
             State(SOLIDBLEND));
    driver_.FlushBatch();
    EXPECT_TRUE(MatchesReference(ref_, linear ? kFilterTolerance : 0.0));
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, GlDriverPictureTest, testing::ValuesIn(kPictures),
                         [](const auto& p) { return std::string(p.param.name); });

// Alpha blending over what lies below, with the state's colour and alpha
// modulating the texture or not; solid drawing ignores every alpha.
TEST_F(GlDriverTest, BlendsOverWhatLiesBelow) {
  const TPixmap below = MakePattern(kWidth, kHeight, PF_RGB888, 3);
  const TPixmap above = MakePattern(64, 64, PF_RGBA8888, 4);
  auto below_frame = driver_.CreateFrame(below, 0);
  auto above_frame = driver_.CreateFrame(above, IMAGE_FILTERED);
  ASSERT_NE(below_frame, nullptr);
  ASSERT_NE(above_frame, nullptr);

  struct TCase {
    const char* name;
    int blend;
    uint8_t r, g, b;
    float alpha;
    int scale;
  };
  const TCase cases[] = {
      {"alpha_white", ALPHABLEND, 255, 255, 255, 1.0f, 1},
      {"alpha_white_scaled", ALPHABLEND, 255, 255, 255, 1.0f, 2},
      {"alpha_tinted_half", ALPHABLEND, 200, 100, 50, 0.5f, 1},
      {"alpha_zero", ALPHABLEND, 255, 255, 255, 0.0f, 2},
      {"solid_ignores_alpha", SOLIDBLEND, 255, 255, 255, 0.25f, 1},
      {"solid_tinted", SOLIDBLEND, 10, 128, 255, 1.0f, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBoth({0, 0, 0});
    DrawBoth(*below_frame, below, false, {Rect(0, 0, kWidth, kHeight)}, State(SOLIDBLEND));
    TRenderState st = State(c.blend);
    st.color_r = c.r;
    st.color_g = c.g;
    st.color_b = c.b;
    st.alpha = c.alpha;
    const float size = static_cast<float>(64 * c.scale);
    DrawBoth(*above_frame, above, true,
             {Rect(16, 8, 16 + size, 8 + size), Rect(150, 100, 150 + size, 100 + size)}, st);
    driver_.FlushBatch();
    EXPECT_TRUE(MatchesReference(ref_, c.scale == 1 ? kBlendTolerance : kFilterTolerance));
  }
}

// Copies side by side, at scale 1 and scaled, half transparent over a
// background: a gap or a doubly drawn row or column would show.
TEST_F(GlDriverTest, NeighbouringCopiesLeaveNoSeam) {
  const TPixmap pixmap = MakePattern(32, 24, PF_RGBA8888, 5);
  auto frame = driver_.CreateFrame(pixmap, IMAGE_FILTERED);
  ASSERT_NE(frame, nullptr);
  for (const int scale : {1, 2, 4}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    ClearBoth({90, 160, 40});
    const int w = 32 * scale, h = 24 * scale;
    std::vector<TQuad> quads;
    for (int y = -h / 2; y < kHeight; y += h) {
      for (int x = -w / 3; x < kWidth; x += w) {
        quads.push_back(Rect(x, y, x + w, y + h));
      }
    }
    DrawBoth(*frame, pixmap, true, quads, State(ALPHABLEND));
    driver_.FlushBatch();
    EXPECT_TRUE(MatchesReference(ref_, scale == 1 ? kBlendTolerance : kFilterTolerance));
  }
}

// The viewport clips as a scissor box, also when it changes between quads,
// reaches past the window or is empty; clearing ignores it.
TEST_F(GlDriverTest, ViewportClipsAndClearIgnoresIt) {
  const TPixmap pixmap = MakePattern(kWidth, kHeight, PF_RGB888, 6);
  auto frame = driver_.CreateFrame(pixmap, 0);
  ASSERT_NE(frame, nullptr);
  const TQuad all = Rect(0, 0, kWidth, kHeight);
  driver_.DrawQuad(*frame, all, State(SOLIDBLEND, 10, 10, 50, 50));
  ClearBoth({200, 0, 100});  // drops what was drawn before, whatever the scissor
  for (const TRenderState& st :
       {State(SOLIDBLEND, 100, 50, 120, 70), State(SOLIDBLEND, -40, 180, 80, 100),
        State(SOLIDBLEND, 250, -30, 200, 60), State(SOLIDBLEND, 5, 5, 0, 100),
        State(ALPHABLEND, 20, 120, 30, 30)}) {
    DrawBoth(*frame, pixmap, false, {all}, st);
  }
  driver_.FlushBatch();
  EXPECT_TRUE(MatchesReference(ref_, 0.0));
}

// Quads of several textures and states mixed in one frame each keep their
// own texture and state, whatever the order.
TEST_F(GlDriverTest, MixedTexturesAndStatesKeepTheirOwn) {
  const TPixmap a = MakePattern(16, 16, PF_RGBA8888, 7);
  const TPixmap b = MakePattern(16, 16, PF_RGB888, 8);
  auto fa = driver_.CreateFrame(a, IMAGE_FILTERED);
  auto fb = driver_.CreateFrame(b, 0);
  ASSERT_NE(fa, nullptr);
  ASSERT_NE(fb, nullptr);
  ClearBoth({30, 30, 30});
  TRenderState tinted = State(ALPHABLEND);
  tinted.color_g = 0;
  tinted.alpha = 0.75f;
  const TRenderState states[] = {State(ALPHABLEND), tinted, State(SOLIDBLEND),
                                 State(SOLIDBLEND, 0, 0, kWidth / 2, kHeight)};
  int n = 0;
  for (int y = 0; y < kHeight; y += 12) {
    for (int x = 0; x < kWidth; x += 12, ++n) {
      const bool use_a = (n % 3) != 1;
      const TRenderState& st = states[(n / 2) % 4];
      const int s = use_a && n % 5 == 0 ? 32 : 16;
      DrawBoth(use_a ? *fa : *fb, use_a ? a : b, use_a, {Rect(x, y, x + s, y + s)}, st);
    }
  }
  driver_.FlushBatch();
  EXPECT_TRUE(MatchesReference(ref_, kFilterTolerance));
}

// Pictures the driver can't make a texture of give no frame.
TEST_F(GlDriverTest, RefusesBrokenPixmaps) {
  TPixmap empty;
  EXPECT_EQ(driver_.CreateFrame(empty, 0), nullptr);
  TPixmap short_rows = TPixmap::Create(8, 8, PF_RGBA8888);
  short_rows.pitch = 16;
  EXPECT_EQ(driver_.CreateFrame(short_rows, 0), nullptr);
  TPixmap too_few = TPixmap::Create(8, 8, PF_RGB888);
  too_few.pixels.resize(too_few.pixels.size() - 1);
  EXPECT_EQ(driver_.CreateFrame(too_few, 0), nullptr);
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  TPixmap huge;
  huge.width = max_size + 1;
  huge.height = 1;
  huge.format = PF_RGB888;
  huge.pitch = huge.width * 3;
  huge.pixels.resize(static_cast<size_t>(huge.pitch));
  EXPECT_EQ(driver_.CreateFrame(huge, 0), nullptr);
}

// Rows further apart than the pixels need (a cell cut from a strip) are read
// with their pitch.
TEST_F(GlDriverTest, ReadsRowsByTheirPitch) {
  const TPixmap strip = MakePattern(40, 20, PF_RGB888, 9);
  for (const int left : {0, 10, 7}) {  // 7 x 3 bytes: rows start off any alignment
    TPixmap cell;
    cell.width = 20;
    cell.height = 20;
    cell.format = PF_RGB888;
    cell.pitch = strip.pitch;
    cell.pixels.assign(strip.pixels.begin() + left * 3, strip.pixels.end());
    TPixmap tight = TPixmap::Create(20, 20, PF_RGB888);
    for (int y = 0; y < 20; ++y) std::copy_n(strip.Row(y) + left * 3, 60, tight.Row(y));
    auto frame = driver_.CreateFrame(cell, 0);
    ASSERT_NE(frame, nullptr);
    ClearBoth({0, 0, 0});
    DrawBoth(*frame, tight, false, {Rect(0, 0, 20, 20)}, State(SOLIDBLEND));
    driver_.FlushBatch();
    EXPECT_TRUE(MatchesReference(ref_, 0.0)) << "cell from x " << left;
  }
}

// Frames belong to the context they were made in: after the window closes
// they draw nothing in a new one and can still be dropped safely.
TEST_F(GlDriverTest, FramesOutliveTheirContext) {
  const TPixmap pixmap = MakePattern(16, 16, PF_RGB888, 10);
  auto old_frame = driver_.CreateFrame(pixmap, 0);
  ASSERT_NE(old_frame, nullptr);
  driver_.CloseWindow();
  EXPECT_EQ(driver_.CreateFrame(pixmap, 0), nullptr);  // no context, no texture
  std::string error;
  ASSERT_TRUE(driver_.OpenWindow(kWidth, kHeight, 0, 60, GRAPHICS_BACKBUFFER, &error)) << error;
  auto new_frame = driver_.CreateFrame(pixmap, 0);
  ASSERT_NE(new_frame, nullptr);
  ClearBoth({0, 0, 255});
  driver_.DrawQuad(*old_frame, Rect(0, 0, 16, 16), State(SOLIDBLEND));
  DrawBoth(*new_frame, pixmap, false, {Rect(40, 0, 56, 16)}, State(SOLIDBLEND));
  old_frame.reset();  // must leave the new context's textures alone
  DrawBoth(*new_frame, pixmap, false, {Rect(80, 0, 96, 16)}, State(SOLIDBLEND));
  driver_.FlushBatch();
  EXPECT_TRUE(MatchesReference(ref_, 0.0));
  driver_.CloseWindow();
  new_frame.reset();
}

// The demo's frame drawn through the platform (drawing state, tiling, this
// driver) with a masked strip at the default image flags: three layers of
// copies at scales 1, 2 and 4 blended over black, as worked out here.
TEST(GlPlatformTest, DemoFrameMatchesTheReference) {
  constexpr int kW = 800, kH = 600, kCell = 128;
  TPixmap strip = TPixmap::Create(2 * kCell, kCell, PF_RGB888);
  const TPixmap noise = MakePattern(2 * kCell, kCell, PF_RGB888, 11);
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < 2 * kCell; ++x) {
      if ((x / 5 + y / 7) % 3 == 0) continue;  // black: masked to transparent
      std::copy_n(noise.Row(y) + 3 * x, 3, strip.Row(y) + 3 * x);
    }
  }
  std::string error;
  std::unique_ptr<TImage> image =
      TImage::LoadAnim(strip, kCell, kCell, 0, 2, IMAGE_DEFAULT_FLAGS, &error);
  ASSERT_NE(image, nullptr) << error;
  ASSERT_TRUE(image->pixmaps[0].HasAlpha());

  SelectGraphicsDriver(OpenGLDrawingDriver(), GRAPHICS_BACKBUFFER);
  ASSERT_NE(OpenGraphics(kW, kH, 0, 60, 0), nullptr) << LastGraphicsError();
  ClearScreen();
  SetDrawBlend(ALPHABLEND);
  TileImageCell(image.get(), 0.0f, 0.0f, 0);
  SetDrawBlend(ALPHABLEND);
  SetDrawScale(2.0f, 2.0f);
  TileImageCellScaled(image.get(), 0.0f, 0.0f, 1);
  SetDrawBlend(ALPHABLEND);
  SetDrawScale(4.0f, 4.0f);
  TileImageCellScaled(image.get(), 0.0f, 0.0f, 1);
  static_cast<TOpenGLDriver*>(OpenGLDrawingDriver())->FlushBatch();

  TReference ref(kW, kH);
  ref.Clear({0, 0, 0});
  const TRenderState st = State(ALPHABLEND, 0, 0, kW, kH);
  for (const auto& [cell, size] : {std::pair{0, kCell}, {1, 2 * kCell}, {1, 4 * kCell}}) {
    for (int y = 0; y < kH; y += size) {
      for (int x = 0; x < kW; x += size) {
        ref.Draw(image->pixmaps[static_cast<size_t>(cell)], x, y, x + size, y + size, true, st);
      }
    }
  }
  EXPECT_TRUE(MatchesReference(ref, kFilterTolerance));
  image->ForgetFrames();
  CloseGraphics();
}

}  // namespace
