// The drawing state and the quads DrawImageCell and TileImageCell hand to the
// driver, checked through the recording driver.
#include "platform/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/graphics.h"
#include "tests/support/recording_driver.h"

namespace {

// Non-finite inputs for the cases below that must end in no quad at all.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// SetUp points the graphics layer at the recording driver and opens 800 by 600. It then forgets
// the calls the opening made, so each test sees only its own draws. TearDown closes the graphics
// again.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectGraphicsDriver(&driver_, 0);
    ASSERT_NE(OpenGraphics(800, 600, 0, 60, 0), nullptr) << LastGraphicsError();
    driver_.Forget();
  }
  void TearDown() override { CloseGraphics(); }

  TRecordingDriver driver_;
  // Cells are 128 wide and 64 high, 32 of them, numbered 0 to 31. A mix-up of width and height
  // would move the corners in the tests below.
  std::unique_ptr<TImage> image_ = MakeBlankImage(128, 64, 32);  // not square on purpose
};

// Every setting is changed first, then graphics are opened again while already open. The second
// opening must give back defaults, with the viewport taking the new 640 by 480 size.
TEST_F(DrawTest, OpeningGivesAFreshState) {
  SetDrawBlend(ALPHABLEND);
  SetDrawScale(2, 3);
  SetDrawRotation(45);
  SetDrawViewport(1, 2, 3, 4);
  SetDrawOrigin(5, 6);
  SetDrawHandle(7, 8);
  ASSERT_NE(OpenGraphics(640, 480, 0, 60, 0), nullptr);

  const TDrawState& s = DrawState();
  EXPECT_EQ(s.blend_mode, SOLIDBLEND);
  EXPECT_EQ(s.color_r, 255);
  EXPECT_EQ(s.color_g, 255);
  EXPECT_EQ(s.color_b, 255);
  EXPECT_EQ(s.alpha, 1.0f);
  EXPECT_EQ(s.cls_r + s.cls_g + s.cls_b, 0);
  EXPECT_EQ(s.tform_rot, 0.0f);
  float sx = 0, sy = 0;
  GetDrawScale(sx, sy);
  EXPECT_EQ(sx, 1.0f);
  EXPECT_EQ(sy, 1.0f);
  EXPECT_EQ(s.tform_ix, 1.0f);
  EXPECT_EQ(s.tform_iy, 0.0f);
  EXPECT_EQ(s.tform_jx, 0.0f);
  EXPECT_EQ(s.tform_jy, 1.0f);
  int vx = -1, vy = -1, vw = -1, vh = -1;
  GetDrawViewport(vx, vy, vw, vh);
  EXPECT_EQ(vx, 0);
  EXPECT_EQ(vy, 0);
  EXPECT_EQ(vw, 640);
  EXPECT_EQ(vh, 480);
  float ox = -1, oy = -1, hx = -1, hy = -1;
  GetDrawOrigin(ox, oy);
  GetDrawHandle(hx, hy);
  EXPECT_EQ(ox, 0.0f);
  EXPECT_EQ(oy, 0.0f);
  EXPECT_EQ(hx, 0.0f);
  EXPECT_EQ(hy, 0.0f);
}

// Each case starts from ALPHABLEND, so a mode that is ignored shows as ALPHABLEND. Both the draw
// state and the quad handed to the driver must carry the result.
TEST_F(DrawTest, SetDrawBlendTakesOnlySolidAndAlpha) {
  const struct {
    int mode;
    int expected;  // starting from ALPHABLEND
  } cases[] = {{SOLIDBLEND, SOLIDBLEND}, {ALPHABLEND, ALPHABLEND}, {0, ALPHABLEND},
               {2, ALPHABLEND},          {4, ALPHABLEND},          {-1, ALPHABLEND}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SetDrawBlend(ALPHABLEND);
    SetDrawBlend(c.mode);
    EXPECT_EQ(DrawState().blend_mode, c.expected);
    driver_.Forget();
    DrawImageCell(image_.get(), 0, 0, 0);
    ASSERT_EQ(driver_.Quads().size(), 1u);
    EXPECT_EQ(driver_.Quads()[0].state.blend_mode, c.expected);
  }
}

// X and y are kept as given. Width and height are held between 0 and whatever still fits in an int
// past x or y. So max - 10 with width 100 keeps 10, and max - 3 with height 2 keeps 2. A negative
// x of -10 with width max keeps max, since -10 + max still fits.
TEST_F(DrawTest, ViewportIsKeptWithinRange) {
  const int max = std::numeric_limits<int>::max();
  const struct {
    int x, y, w, h;
    int expected_w, expected_h;
  } cases[] = {
      {10, 20, 300, 400, 300, 400},       {-50, -60, 100, 100, 100, 100}, {10, 20, -5, -1, 0, 0},
      {max - 10, max - 3, 100, 2, 10, 2}, {-10, -20, max, max, max, max},
  };
  for (const auto& c : cases) {
    SetDrawViewport(c.x, c.y, c.w, c.h);
    int x = 0, y = 0, w = 0, h = 0;
    GetDrawViewport(x, y, w, h);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(w, c.expected_w);
    EXPECT_EQ(h, c.expected_h);
  }
}

// Positive angles turn clockwise on the screen: image x towards screen y.
TEST_F(DrawTest, TransformFollowsScaleAndRotation) {
  // The columns are i = scale x times (cos, sin) and j = scale y times (-sin, cos). At 90 degrees
  // with scale 2, 3 this gives i = (0, 2) and j = (-3, 0). A tolerance of 0 demands exact zeros
  // and ones at multiples of 90, including -90, 270 and 450.
  const float half_root2 = static_cast<float>(std::sqrt(0.5));
  const struct {
    float sx, sy, degrees;
    float ix, iy, jx, jy;
    float tolerance;
  } cases[] = {
      {1, 1, 0, 1, 0, 0, 1, 0},
      {2, -3, 0, 2, 0, 0, -3, 0},
      {1, 1, 90, 0, 1, -1, 0, 0},
      {2, 3, 90, 0, 2, -3, 0, 0},
      {1, 1, 180, -1, 0, 0, -1, 0},
      {1, 1, -90, 0, -1, 1, 0, 0},
      {1, 1, 270, 0, -1, 1, 0, 0},
      {1, 1, 450, 0, 1, -1, 0, 0},
      {1, 1, 360, 1, 0, 0, 1, 0},
      {2, 2, 45, 2 * half_root2, 2 * half_root2, -2 * half_root2, 2 * half_root2, 1e-6f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sx << " x " << c.sy << " at " << c.degrees);
    // The same transform whichever is set last.
    for (bool scale_first : {true, false}) {
      ResetDrawState(800, 600);
      if (scale_first) SetDrawScale(c.sx, c.sy);
      SetDrawRotation(c.degrees);
      if (!scale_first) SetDrawScale(c.sx, c.sy);
      const TDrawState& s = DrawState();
      EXPECT_NEAR(s.tform_ix, c.ix, c.tolerance);
      EXPECT_NEAR(s.tform_iy, c.iy, c.tolerance);
      EXPECT_NEAR(s.tform_jx, c.jx, c.tolerance);
      EXPECT_NEAR(s.tform_jy, c.jy, c.tolerance);
    }
  }
}

// A corner lands at position plus origin plus the transform of (corner less the image handle).
// With handle 64, 32, origin 5, -5 and position 100, 100, the top-left is 100 + 5 - 64 = 41 and
// 100 - 5 - 32 = 63. With scale 2, 3 about handle 64, 32 at 400, 300, the top-left is 400 - 128 =
// 272 and 300 - 96 = 204.
TEST_F(DrawTest, DrawImageCellCorners) {
  const struct {
    const char* name;
    float handle_x, handle_y;  // the image's own
    float sx, sy, degrees;
    float origin_x, origin_y;
    float x, y;
    TPoint corners[4];  // TL, TR, BR, BL of the cell
    float tolerance;
  } cases[] = {
      {"plain", 0, 0, 1, 1, 0, 0, 0, 10, 20, {{10, 20}, {138, 20}, {138, 84}, {10, 84}}, 0},
      {"handle and origin",
       64,
       32,
       1,
       1,
       0,
       5,
       -5,
       100,
       100,
       {{41, 63}, {169, 63}, {169, 127}, {41, 127}},
       0},
      {"scale about the handle",
       64,
       32,
       2,
       3,
       0,
       0,
       0,
       400,
       300,
       {{272, 204}, {528, 204}, {528, 396}, {272, 396}},
       0},
      {"negative scale mirrors leftward",
       0,
       0,
       -2,
       1,
       0,
       0,
       0,
       400,
       300,
       {{400, 300}, {144, 300}, {144, 364}, {400, 364}},
       0},
      {"rotation 90",
       0,
       0,
       1,
       1,
       90,
       0,
       0,
       400,
       300,
       {{400, 300}, {400, 428}, {336, 428}, {336, 300}},
       0},
      {"rotation 90 with scale and handle",
       64,
       32,
       2,
       1,
       90,
       0,
       0,
       400,
       300,
       {{432, 172}, {432, 428}, {368, 428}, {368, 172}},
       0},
      {"rotation -90",
       0,
       0,
       1,
       1,
       -90,
       0,
       0,
       400,
       300,
       {{400, 300}, {400, 172}, {464, 172}, {464, 300}},
       0},
      {"rotation 45",
       0,
       0,
       1,
       1,
       45,
       0,
       0,
       400,
       300,
       {{400, 300}, {490.50967f, 390.50967f}, {445.25483f, 435.76450f}, {354.74517f, 345.25483f}},
       1e-3f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetDrawState(800, 600);
    // The handle belongs to the image, not to the draw state, so it is set on the image itself.
    image_->handle_x = c.handle_x;
    image_->handle_y = c.handle_y;
    SetDrawScale(c.sx, c.sy);
    SetDrawRotation(c.degrees);
    SetDrawOrigin(c.origin_x, c.origin_y);
    driver_.Forget();
    DrawImageCell(image_.get(), c.x, c.y, 5);
    const std::vector<TRecordedCall> quads = driver_.Quads();
    ASSERT_EQ(quads.size(), 1u);
    // CellOf tells which of the image's cells the quad's texture shows.
    EXPECT_EQ(quads[0].CellOf(*image_), 5);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(quads[0].quad.corner[i].x, c.corners[i].x, c.tolerance) << "corner " << i;
      EXPECT_NEAR(quads[0].quad.corner[i].y, c.corners[i].y, c.tolerance) << "corner " << i;
    }
  }
}

TEST_F(DrawTest, QuadsCarryTheRenderStateAndOneTexturePerCell) {
  SetDrawBlend(ALPHABLEND);
  SetDrawViewport(10, 20, 300, 200);
  DrawImageCell(image_.get(), 0, 0, 3);
  DrawImageCell(image_.get(), 50, 0, 3);
  DrawImageCell(image_.get(), 0, 50, 31);
  const std::vector<TRecordedCall> quads = driver_.Quads();
  ASSERT_EQ(quads.size(), 3u);
  // Only the blend and the viewport are set, so every other render-state field must still hold its
  // default value.
  TRenderState expected;
  expected.blend_mode = ALPHABLEND;
  expected.viewport_x = 10;
  expected.viewport_y = 20;
  expected.viewport_w = 300;
  expected.viewport_h = 200;
  for (const TRecordedCall& q : quads) EXPECT_EQ(q.state, expected);
  EXPECT_EQ(quads[0].CellOf(*image_), 3);
  // Two draws of cell 3 share one texture. Cell 31 adds a second, hence two created.
  EXPECT_EQ(quads[1].frame_id, quads[0].frame_id);
  EXPECT_EQ(quads[2].CellOf(*image_), 31);
  EXPECT_EQ(driver_.frames_created(), 2);
}

// Cells run from 0 to 31. Scale at the float maximum times 128 pixels overflows a corner to
// infinity. Any one of these faults must leave the driver without a quad.
TEST_F(DrawTest, NothingIsDrawnWithoutACellGraphicsOrFiniteCorners) {
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"no image", [] { DrawImageCell(nullptr, 0, 0, 0); }},
      {"cell -1", [&] { DrawImageCell(image_.get(), 0, 0, -1); }},
      {"cell past the last", [&] { DrawImageCell(image_.get(), 0, 0, 32); }},
      {"x NaN", [&] { DrawImageCell(image_.get(), kNaN, 0, 0); }},
      {"y inf", [&] { DrawImageCell(image_.get(), 0, kInf, 0); }},
      {"origin inf",
       [&] {
         SetDrawOrigin(-kInf, 0);
         DrawImageCell(image_.get(), 0, 0, 0);
       }},
      {"scale inf",
       [&] {
         SetDrawScale(kInf, 1);
         DrawImageCell(image_.get(), 0, 0, 0);
       }},
      {"scale overflows a corner",
       [&] {
         SetDrawScale(std::numeric_limits<float>::max(), 1);
         DrawImageCell(image_.get(), 0, 0, 0);
       }},
      {"rotation NaN",
       [&] {
         SetDrawRotation(kNaN);
         DrawImageCell(image_.get(), 0, 0, 0);
       }},
      {"tiling NaN", [&] { TileImageCell(image_.get(), kNaN, 0, 0); }},
      {"tiling cell past the last", [&] { TileImageCell(image_.get(), 0, 0, 32); }},
      {"tiling no image", [] { TileImageCell(nullptr, 0, 0, 0); }},
      {"tiling empty cells",
       [] {
         // Cells of zero width leave nothing to tile.
         auto empty = MakeBlankImage(0, 128, 1);
         TileImageCell(empty.get(), 0, 0, 0);
       }},
      {"tiling empty viewport",
       [&] {
         SetDrawViewport(0, 0, 800, 0);
         TileImageCell(image_.get(), 0, 0, 0);
       }},
      {"graphics closed",
       [&] {
         CloseGraphics();
         DrawImageCell(image_.get(), 0, 0, 0);
         TileImageCell(image_.get(), 0, 0, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // The "graphics closed" case leaves graphics shut, so they are reopened before the next case.
    if (!CurrentGraphics()) {
      ASSERT_NE(OpenGraphics(800, 600, 0, 60, 0), nullptr);
    }
    // The state is reset so that origin, scale, rotation or viewport from one case does not leak
    // into the next.
    ResetDrawState(800, 600);
    driver_.Forget();
    c.second();
    EXPECT_EQ(driver_.quad_count(), 0);
  }
}

// Copies at the cell's own size with an identity transform, row by row.
TEST_F(DrawTest, TileImageCellCoversTheViewport) {
  auto square = MakeBlankImage(128, 128, 32);
  auto steps = [](float first, int count) {
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(first + 128.0f * static_cast<float>(i));
    return values;
  };
  // The anchor is x plus origin less the handle. It is moved by whole 128s into the span just left
  // of or on the viewport's left edge; rows follow the same rule. Copies go on while they start
  // before the right edge. For example, -1000.25 becomes -104.25, and 0.5 becomes -127.5, because
  // a copy starting right of the edge would leave a gap. With an origin of 300, the first column
  // is 300 - 3 * 128 = -84.
  const struct {
    const char* name;
    float x, y, origin_x, origin_y, handle_x, handle_y;
    int viewport[4];
    std::vector<float> columns, rows;
  } cases[] = {
      {"the demo's 35", 0, 0, 0, 0, 0, 0, {0, 0, 800, 600}, steps(0, 7), steps(0, 5)},
      {"on a grid line", 256, 128, 0, 0, 0, 0, {0, 0, 800, 600}, steps(0, 7), steps(0, 5)},
      {"fraction", 0.5f, 0, 0, 0, 0, 0, {0, 0, 800, 600}, steps(-127.5f, 8), steps(0, 5)},
      {"negative position",
       -1000.25f,
       0,
       0,
       0,
       0,
       0,
       {0, 0, 800, 600},
       steps(-104.25f, 8),
       steps(0, 5)},
      {"origin", 0, 0, 300, 50, 0, 0, {0, 0, 800, 600}, steps(-84, 7), steps(-78, 6)},
      {"image handle", 0, 0, 0, 0, 64, 64, {0, 0, 800, 600}, steps(-64, 7), steps(-64, 6)},
      {"viewport", 0, 0, 0, 0, 0, 0, {100, 50, 200, 100}, steps(0, 3), steps(0, 2)},
      {"none starts on the right or bottom edge",
       0,
       0,
       0,
       0,
       0,
       0,
       {0, 0, 768, 512},
       steps(0, 6),
       steps(0, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetDrawState(800, 600);
    // Scale and rotation are set but must not affect tiling. Each copy is 128 by 128 and
    // axis-aligned.
    SetDrawScale(4, -2);
    SetDrawRotation(30);
    SetDrawOrigin(c.origin_x, c.origin_y);
    SetDrawViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
    square->handle_x = c.handle_x;
    square->handle_y = c.handle_y;
    // This is kept to check that tiling leaves the transform as it found it.
    const TDrawState before = DrawState();
    driver_.Forget();
    TileImageCell(square.get(), c.x, c.y, 9);

    const TDrawState& after = DrawState();
    EXPECT_EQ(after.tform_scale_x, 4.0f);
    EXPECT_EQ(after.tform_scale_y, -2.0f);
    EXPECT_EQ(after.tform_rot, 30.0f);
    EXPECT_EQ(after.tform_ix, before.tform_ix);
    EXPECT_EQ(after.tform_iy, before.tform_iy);
    EXPECT_EQ(after.tform_jx, before.tform_jx);
    EXPECT_EQ(after.tform_jy, before.tform_jy);
    EXPECT_EQ(after.origin_x, c.origin_x);

    const std::vector<TRecordedCall> quads = driver_.Quads();
    ASSERT_EQ(quads.size(), c.columns.size() * c.rows.size());
    size_t i = 0;
    // Copies come row by row, left to right within each row.
    for (float row : c.rows) {
      for (float column : c.columns) {
        const TQuad& q = quads[i].quad;
        SCOPED_TRACE(testing::Message() << "copy " << i << " at " << column << ", " << row);
        EXPECT_EQ(quads[i].CellOf(*square), 9);
        EXPECT_EQ(q.corner[0].x, column);
        EXPECT_EQ(q.corner[0].y, row);
        EXPECT_EQ(q.corner[1].x, column + 128);
        EXPECT_EQ(q.corner[1].y, row);
        EXPECT_EQ(q.corner[2].x, column + 128);
        EXPECT_EQ(q.corner[2].y, row + 128);
        EXPECT_EQ(q.corner[3].x, column);
        EXPECT_EQ(q.corner[3].y, row + 128);
        ++i;
      }
    }
  }
}

TEST_F(DrawTest, TileImageCellIsBounded) {
  auto pixel = MakeBlankImage(1, 1, 1);
  // One-pixel copies over this viewport would far outnumber the cap.
  SetDrawViewport(0, 0, 4096, 2048);  // twice the limit in one-pixel copies
  // The driver only counts calls from here, so millions of them are not kept.
  driver_.KeepCalls(false);
  TileImageCell(pixel.get(), 0, 0, 0);
  EXPECT_EQ(driver_.quad_count(), MAX_TILE_COPIES);
}

}  // namespace
