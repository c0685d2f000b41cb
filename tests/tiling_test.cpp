// TileImageCellScaled against the recording driver: the exact position and
// order of every copy, the drawing state left as found, the precision of the
// grid's arithmetic, and inputs without a finite grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "demo/tiling/tile_image_cell_scaled.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "tests/support/recording_driver.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kCell = 7;

// The drawing state before a tiling, and what the expected grid is.
struct TGridCase {
  explicit TGridCase(const char* case_name) : name(case_name) {}
  const char* name;
  float scale_x = 1.0f, scale_y = 1.0f;
  float x = 0.0f, y = 0.0f;
  float origin_x = 0.0f, origin_y = 0.0f;
  float handle_x = 0.0f, handle_y = 0.0f;
  int viewport[4] = {0, 0, 800, 600};
  std::vector<float> columns;  // copies' x, left to right
  std::vector<float> rows;     // copies' y, top to bottom
};

std::vector<float> Steps(float first, float step, int count) {
  std::vector<float> values;
  for (int i = 0; i < count; ++i) values.push_back(first + step * static_cast<float>(i));
  return values;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// Bit for bit, so that NaN values count as kept too.
void ExpectSameState(const TDrawState& a, const TDrawState& b) {
  EXPECT_EQ(a.blend_mode, b.blend_mode);
  EXPECT_EQ(a.color_r, b.color_r);
  EXPECT_EQ(a.color_g, b.color_g);
  EXPECT_EQ(a.color_b, b.color_b);
  EXPECT_EQ(a.viewport_x, b.viewport_x);
  EXPECT_EQ(a.viewport_y, b.viewport_y);
  EXPECT_EQ(a.viewport_w, b.viewport_w);
  EXPECT_EQ(a.viewport_h, b.viewport_h);
  const float TDrawState::*floats[] = {
      &TDrawState::alpha,         &TDrawState::tform_rot, &TDrawState::tform_scale_x,
      &TDrawState::tform_scale_y, &TDrawState::tform_ix,  &TDrawState::tform_iy,
      &TDrawState::tform_jx,      &TDrawState::tform_jy,  &TDrawState::origin_x,
      &TDrawState::origin_y,      &TDrawState::handle_x,  &TDrawState::handle_y};
  for (size_t i = 0; i < sizeof(floats) / sizeof(floats[0]); ++i) {
    EXPECT_TRUE(SameBits(a.*floats[i], b.*floats[i])) << "float field " << i;
  }
}

class TilingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectGraphicsDriver(&driver_, 0);
    ASSERT_NE(OpenGraphics(800, 600, 0, 60, 0), nullptr) << LastGraphicsError();
    SetDrawBlend(ALPHABLEND);
    driver_.Forget();
  }
  void TearDown() override { CloseGraphics(); }

  void Apply(const TGridCase& c) {
    SetDrawScale(c.scale_x, c.scale_y);
    SetDrawOrigin(c.origin_x, c.origin_y);
    SetDrawHandle(c.handle_x, c.handle_y);
    SetDrawViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
  }

  // Tiles with the case's state and checks every copy, in order, and the
  // state afterwards.
  void ExpectGrid(const TGridCase& c) {
    SCOPED_TRACE(c.name);
    Apply(c);
    const TDrawState before = DrawState();
    driver_.Forget();
    TileImageCellScaled(image_.get(), c.x, c.y, kCell);
    ExpectSameState(DrawState(), before);

    const std::vector<TRecordedCall> quads = driver_.Quads();
    ASSERT_EQ(quads.size(), c.columns.size() * c.rows.size());
    const float w = 128.0f * c.scale_x;
    const float h = 128.0f * c.scale_y;
    size_t i = 0;
    for (float row : c.rows) {
      for (float column : c.columns) {
        const TRecordedCall& q = quads[i++];
        SCOPED_TRACE(testing::Message() << "copy " << i - 1 << " at " << column << ", " << row);
        EXPECT_EQ(q.quad.corner[0].x, column);
        EXPECT_EQ(q.quad.corner[0].y, row);
        // The copy spans one scaled cell (leftward for a negative scale):
        // the scale applies through DrawImageCell and the origin was 0, 0.
        EXPECT_EQ(q.quad.corner[2].x, column + w);
        EXPECT_EQ(q.quad.corner[2].y, row + h);
        EXPECT_EQ(q.CellOf(*image_), kCell);
        EXPECT_EQ(q.state.blend_mode, ALPHABLEND);
      }
    }
  }

  TRecordingDriver driver_;
  std::unique_ptr<TImage> image_ = MakeBlankImage(128, 128, 32);
};

TEST_F(TilingTest, GridsAtScalesPositionsOriginsHandlesAndViewports) {
  const std::vector<float> cols2 = Steps(0, 256, 5);  // 0 .. 1024
  const std::vector<float> rows2 = Steps(0, 256, 4);  // 0 .. 768
  const std::vector<float> cols_shifted = Steps(-255, 256, 6);
  std::vector<TGridCase> cases;
  auto add = [&](TGridCase c) { cases.push_back(c); };
  {
    TGridCase c{"scale 2"};
    c.scale_x = c.scale_y = 2;
    c.columns = cols2;
    c.rows = rows2;
    add(c);
    c.name = "scale -2, 2: the grid of 2, 2";
    c.scale_x = -2;
    add(c);
    c.name = "scale 2, -2";
    c.scale_x = 2;
    c.scale_y = -2;
    add(c);
    c.scale_y = 2;
    c.name = "x -256: a whole cell left gives the grid of 0";
    c.x = -256;
    add(c);
    c.name = "x 0.5: the fraction rides on every column";
    c.x = 0.5f;
    c.columns = Steps(0.5f, 256, 5);
    add(c);
    for (float x : {1.0f, -255.0f, -511.0f}) {
      c.name = "x 1, -255, -511: six columns from -255";
      c.x = x;
      c.columns = cols_shifted;
      add(c);
    }
    c.x = 0;
    c.name = "origin 300, 0 enters as 44";
    c.origin_x = 300;
    c.columns = Steps(-212, 256, 5);
    add(c);
    c.name = "origin -300, -700 enters as -44, -188";
    c.origin_x = -300;
    c.origin_y = -700;
    c.columns = Steps(-44, 256, 5);
    c.rows = Steps(-188, 256, 5);
    add(c);
    c.name = "origin 2^24 is reduced before it meets x 0.5";
    c.x = 0.5f;
    c.origin_x = 16777216.0f;
    c.origin_y = 0;
    c.columns = Steps(0.5f, 256, 5);
    c.rows = rows2;
    add(c);
    c.x = 0;
    c.origin_x = 0;
    c.name = "global handle 10, 0 is subtracted";
    c.handle_x = 10;
    c.columns = Steps(-10, 256, 5);
    c.rows = rows2;
    add(c);
    c.handle_x = 0;
    c.name = "y -20.5 less handle 3: rows keep the fraction 0.5";
    c.y = -20.5f;
    c.handle_y = 3;
    c.columns = cols2;
    c.rows = Steps(-23.5f, 256, 4);
    add(c);
    c.y = 0;
    c.handle_y = 0;
    c.name = "viewport 100, 50, 200, 100";
    c.viewport[0] = 100;
    c.viewport[1] = 50;
    c.viewport[2] = 200;
    c.viewport[3] = 100;
    c.columns = Steps(0, 256, 3);
    c.rows = Steps(0, 256, 2);
    add(c);
  }
  {
    TGridCase c{"scale 4"};
    c.scale_x = c.scale_y = 4;
    c.columns = c.rows = Steps(0, 512, 3);
    add(c);
    c.name = "y 0.25 at scale 4";
    c.y = 0.25f;
    c.rows = Steps(0.25f, 512, 3);
    add(c);
  }
  {
    TGridCase c{"scale 1.5"};
    c.scale_x = c.scale_y = 1.5f;
    c.columns = Steps(0, 192, 6);
    c.rows = Steps(0, 192, 5);
    add(c);
  }
  {
    TGridCase c{"scale 2, 4: each axis its own size"};
    c.scale_x = 2;
    c.scale_y = 4;
    c.columns = cols2;
    c.rows = Steps(0, 512, 3);
    add(c);
  }
  for (const TGridCase& c : cases) ExpectGrid(c);
}

// The alignment point x + rx - hx, summed in float, would round to 1 and move
// the grid by a whole cell; held in double it stays just below 1.
TEST_F(TilingTest, AlignmentPointIsRoundedOnceFromDouble) {
  const float x = std::nextafter(1.0f, 0.0f);  // 1 - 2^-24
  const float tiny = std::ldexp(1.0f, -25);    // origin and handle
  const float in_float = (x + tiny) - tiny;    // 1 - 2^-25 is a tie: to even, 1
  const float in_double =
      static_cast<float>(static_cast<double>(x) + static_cast<double>(tiny) - tiny);
  ASSERT_EQ(in_float, 1.0f);
  ASSERT_EQ(in_double, x);
  // In float: floor 1, fraction 0, columns -255, 1, ..., 1025 (six). In
  // double: floor 0, fraction x, columns x, then 256 + x etc., which round to
  // 257, 513, 769, 1025 when passed as floats (five).
  TGridCase c{"alignment point just below 1"};
  c.scale_x = c.scale_y = 2;
  c.x = x;
  c.origin_x = tiny;
  c.handle_x = tiny;
  c.columns = {x, 257, 513, 769, 1025};
  c.rows = Steps(0, 256, 4);
  ExpectGrid(c);
}

// At scale 25/12 the last column lies below the double bound right + W but
// not below that bound rounded to float.
TEST_F(TilingTest, LoopBoundIsComparedInDouble) {
  const float scale = 25.0f / 12.0f;
  const float w = 128.0f * scale;
  std::vector<float> columns;
  for (float cx = 0; static_cast<double>(cx) < 800.0 + static_cast<double>(w); cx += w) {
    columns.push_back(cx);
  }
  std::vector<float> rows;
  for (float cy = 0; static_cast<double>(cy) < 600.0 + static_cast<double>(w); cy += w) {
    rows.push_back(cy);
  }
  ASSERT_EQ(columns.size(), 5u);
  ASSERT_FALSE(columns.back() < 800.0f + w);  // a float bound would stop at four
  TGridCase c{"scale 25/12"};
  c.scale_x = c.scale_y = scale;
  c.columns = columns;
  c.rows = rows;
  ExpectGrid(c);
}

TEST_F(TilingTest, MissingCellDrawsNothingAndRestoresTheOrigin) {
  SetDrawScale(2, 2);
  SetDrawOrigin(300, -20);
  for (int cell : {-1, 32}) {
    TileImageCellScaled(image_.get(), 0, 0, cell);
  }
  TileImageCellScaled(nullptr, 0, 0, 0);
  EXPECT_EQ(driver_.quad_count(), 0);
  float ox = 0, oy = 0;
  GetDrawOrigin(ox, oy);
  EXPECT_EQ(ox, 300);
  EXPECT_EQ(oy, -20);
}

// Inputs without a finite grid end; what they draw is fixed too.
TEST_F(TilingTest, DegenerateInputsEnd) {
  struct TDegenerate {
    const char* name;
    TGridCase state;
    int cell_width = 128;
    int64_t copies;
  };
  auto scale = [](float sx, float sy) {
    TGridCase c{""};
    c.scale_x = sx;
    c.scale_y = sy;
    return c;
  };
  auto at = [&](float x, float y, float ox, float oy, float hx, float hy) {
    TGridCase c = scale(2, 2);
    c.x = x;
    c.y = y;
    c.origin_x = ox;
    c.origin_y = oy;
    c.handle_x = hx;
    c.handle_y = hy;
    return c;
  };
  const float huge = 1e30f;
  const std::vector<TDegenerate> cases = {
      {"scale 0", scale(0, 0), 128, 0},
      {"scale -0, 2", scale(-0.0f, 2), 128, 0},
      {"scale 2, 0", scale(2, 0), 128, 0},
      {"scale inf", scale(kInf, 2), 128, 0},
      {"scale NaN", scale(2, kNaN), 128, 0},
      {"scale FLT_MAX: W overflows", scale(std::numeric_limits<float>::max(), 1), 128, 0},
      {"cells 0 wide", scale(2, 2), 0, 0},
      {"cells -128 wide", scale(2, 2), -128, 0},
      {"x NaN", at(kNaN, 0, 0, 0, 0, 0), 128, 0},
      {"x inf", at(kInf, 0, 0, 0, 0, 0), 128, 0},
      {"y -inf", at(0, -kInf, 0, 0, 0, 0), 128, 0},
      {"origin inf", at(0, 0, kInf, 0, 0, 0), 128, 0},
      {"origin NaN", at(0, 0, 0, kNaN, 0, 0), 128, 0},
      {"handle -inf", at(0, 0, 0, 0, -kInf, 0), 128, 0},
      {"handle NaN", at(0, 0, 0, 0, 0, kNaN), 128, 0},
      // W = 1.28e32 swallows right and bottom even in double: columns and
      // rows at -W and 0.
      {"scale 1e30", scale(huge, huge), 128, 4},
      {"scale 1e-3: cut off", scale(1e-3f, 1e-3f), 128, MAX_TILE_COPIES},
  };
  driver_.KeepCalls(false);
  for (const TDegenerate& d : cases) {
    SCOPED_TRACE(d.name);
    auto image = MakeBlankImage(d.cell_width, 128, 1);
    Apply(d.state);
    const TDrawState before = DrawState();
    driver_.Forget();
    TileImageCellScaled(image.get(), d.state.x, d.state.y, 0);
    EXPECT_EQ(driver_.quad_count(), d.copies);
    ExpectSameState(DrawState(), before);
  }
}

// Far from 0 a float no longer moves by a small cell: the copy there is drawn
// once and its row (for rows, the grid) ends.
TEST_F(TilingTest, StepTooSmallToMoveEndsTheRowOrGrid) {
  // At 2e9 floats are 128 apart; 2e9 + 64 is a tie that rounds back to 2e9.
  const int far = 2000000000;
  ASSERT_EQ(static_cast<float>(far) + 64.0f, static_cast<float>(far));
  {
    TGridCase c{"stalled columns"};
    c.scale_x = c.scale_y = 0.5f;
    c.viewport[0] = far;
    c.columns = {static_cast<float>(far)};
    c.rows = Steps(0, 64, 11);  // 0 .. 640, below 600 + 64
    ExpectGrid(c);
  }
  {
    TGridCase c{"stalled rows"};
    c.scale_x = c.scale_y = 0.5f;
    c.viewport[1] = far;
    c.columns = Steps(0, 64, 14);  // 0 .. 832, left of 800 + 64
    c.rows = {static_cast<float>(far)};
    ExpectGrid(c);
  }
}

// The cut-off keeps the drawing order: whole rows from the top, each from the
// left, up to the limit.
TEST_F(TilingTest, CutOffKeepsTheFirstCopiesInOrder) {
  struct TEndsDriver : TRecordingDriver {
    TEndsDriver() : TRecordingDriver(false) {}
    void DrawQuad(TImageFrame& frame, const TQuad& quad, const TRenderState& state) override {
      if (quad_count() == 0) first = quad;
      last = quad;
      TRecordingDriver::DrawQuad(frame, quad, state);
    }
    TQuad first, last;
  } ends;
  CloseGraphics();
  SelectGraphicsDriver(&ends, 0);
  if (OpenGraphics(800, 600, 0, 60, 0)) {
    SetDrawScale(0.0078125f, 0.0078125f);  // one-pixel cells
    SetDrawViewport(0, 0, 8192, 1024);     // 8193 columns of 1025 rows
    TileImageCellScaled(image_.get(), 0, 0, kCell);
    CloseGraphics();
  }
  SelectGraphicsDriver(&driver_, 0);

  const int64_t per_row = 8193;
  const int64_t last = MAX_TILE_COPIES - 1;
  EXPECT_EQ(ends.quad_count(), MAX_TILE_COPIES);
  EXPECT_EQ(ends.first.corner[0].x, 0.0f);
  EXPECT_EQ(ends.first.corner[0].y, 0.0f);
  EXPECT_EQ(ends.last.corner[0].x, static_cast<float>(last % per_row));
  EXPECT_EQ(ends.last.corner[0].y, static_cast<float>(last / per_row));
}

}  // namespace
