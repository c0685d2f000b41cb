// Masking cells: a black pixel becomes transparent and takes the rounded-down
// average of its non-black neighbours inside the cell; all else stays opaque.
#include "platform/image_mask.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "platform/image.h"

namespace {

using TRgba = std::array<int, 4>;
using TRgb = std::array<uint8_t, 3>;

// Fills the buffer byte by byte with fill[i % 3], which assumes RGB rows packed with no padding.
// The default fill is black.
TPixmap RgbPicture(int width, int height, TRgb fill = {0, 0, 0}) {
  TPixmap picture = TPixmap::Create(width, height, PF_RGB888);
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = fill[i % 3];
  return picture;
}

// Writes one pixel into a PF_RGB888 picture at column x of row y.
void Put(TPixmap* picture, int x, int y, TRgb rgb) {
  uint8_t* p = picture->Row(y) + 3 * x;
  p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
}

// Reads one RGBA pixel as ints, so the comparisons print numbers and match TRgba literals.
TRgba At(const TPixmap& cell, int x, int y) {
  const uint8_t* p = cell.Row(y) + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

// The rule, written the plain way.
TPixmap ReferenceMask(const TPixmap& picture, int x0, int y0, int width, int height) {
  // Black is judged on the source pixels, never on the cell being written. A pixel already made
  // transparent therefore never counts as lit for a later neighbour.
  TPixmap cell = TPixmap::Create(width, height, PF_RGBA8888);
  const auto source = [&](int x, int y) { return picture.Row(y0 + y) + 3 * (x0 + x); };
  const auto black = [&](int x, int y) {
    const uint8_t* p = source(x, y);
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* out = cell.Row(y) + 4 * x;
      if (!black(x, y)) {
        std::copy(source(x, y), source(x, y) + 3, out);
        out[3] = 255;
        continue;
      }
      int count = 0, sum[3] = {0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // Skips the centre itself and any neighbour outside the width x height cell, even when
          // the picture has pixels there.
          if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          if (black(nx, ny)) continue;
          ++count;
          for (int c = 0; c < 3; ++c) sum[c] += source(nx, ny)[c];
        }
      }
      // Integer division of non-negative sums rounds down. With no lit neighbour, the pixel
      // becomes 0, 0, 0.
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(count ? sum[c] / count : 0);
      out[3] = 0;
    }
  }
  return cell;
}

// The eight neighbours of the centre of a 3 x 3 cell, clockwise from the top
// left, and distinct colours for them.
const int kAround[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
// {0, 0, 1} is one step off black and so counts as lit, because only pure black is masked.
const TRgb kColours[8] = {{255, 1, 10}, {254, 3, 20}, {200, 0, 31}, {7, 0, 40},
                          {1, 250, 55}, {99, 77, 66}, {0, 0, 1},    {128, 129, 130}};

// The first lit entries of kAround get colours, and the rest stay black. With lit = 2 the centre
// becomes (255 + 254) / 2 = 254, (1 + 3) / 2 = 2 and (10 + 20) / 2 = 15, with alpha 0.
TEST(ImageMaskTest, BlackTakesTheFlooredAverageOfItsLitNeighbours) {
  for (int lit = 0; lit <= 8; ++lit) {
    SCOPED_TRACE(lit);
    TPixmap picture = RgbPicture(3, 3);
    int sum[3] = {0, 0, 0};
    for (int i = 0; i < lit; ++i) {
      Put(&picture, kAround[i][0], kAround[i][1], kColours[i]);
      for (int c = 0; c < 3; ++c) sum[c] += kColours[i][c];
    }
    const TPixmap cell = CutMaskedCell(picture, 0, 0, 3, 3);
    ASSERT_EQ(cell.format, PF_RGBA8888);
    const TRgba expected =
        lit == 0 ? TRgba{0, 0, 0, 0} : TRgba{sum[0] / lit, sum[1] / lit, sum[2] / lit, 0};
    EXPECT_EQ(At(cell, 1, 1), expected);
    // Lit neighbours keep their colour and become opaque.
    for (int i = 0; i < lit; ++i) {
      const TRgb& c = kColours[i];
      EXPECT_EQ(At(cell, kAround[i][0], kAround[i][1]), (TRgba{c[0], c[1], c[2], 255}));
    }
  }
}

// The third case sums 32, 34 and 37 over 3 and gives 10, 11 and 12. The fourth sums 765, 765 and
// 764 and gives 255, 255 and 254, so no channel rounds up.
TEST(ImageMaskTest, RoundsDownChannelByChannel) {
  struct TCase {
    std::vector<TRgb> neighbours;
    TRgba expected;
  } cases[] = {
      {{{1, 2, 255}, {2, 2, 254}}, {1, 2, 254, 0}},       // 1.5, 2, 254.5
      {{{1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 0, 0}},  // 2/3, 1/3, 0
      {{{10, 11, 12}, {11, 11, 12}, {11, 12, 13}}, {10, 11, 12, 0}},
      {{{255, 255, 255}, {255, 255, 255}, {255, 255, 254}}, {255, 255, 254, 0}},
  };
  for (const TCase& c : cases) {
    TPixmap picture = RgbPicture(3, 3);
    for (size_t i = 0; i < c.neighbours.size(); ++i) {
      Put(&picture, kAround[i][0], kAround[i][1], c.neighbours[i]);
    }
    EXPECT_EQ(At(CutMaskedCell(picture, 0, 0, 3, 3), 1, 1), c.expected);
  }
}

// Every count of lit neighbours with every red sum they can have: the
// division is exact everywhere, not only on the cases above.
TEST(ImageMaskTest, DividesExactlyForEverySumAndCount) {
  // Red sums are split greedily into 255s and a remainder: lit 3 with sum 600 gives 255, 255 and
  // 90. Green 1 keeps each neighbour from being pure black even when its red is 0, and blue 255
  // tests the top of the range. Mismatches are counted, not asserted, to keep the output short.
  int wrong = 0;
  for (int lit = 1; lit <= 8; ++lit) {
    for (int sum = 0; sum <= 255 * lit; ++sum) {
      TPixmap picture = RgbPicture(3, 3);
      int left = sum;
      for (int i = 0; i < lit; ++i) {
        const int red = std::min(left, 255);
        left -= red;
        Put(&picture, kAround[i][0], kAround[i][1], {static_cast<uint8_t>(red), 1, 255});
      }
      const TRgba centre = At(CutMaskedCell(picture, 0, 0, 3, 3), 1, 1);
      if (centre != TRgba{sum / lit, 1, 255, 0}) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(ImageMaskTest, NeighboursOutsideTheCellDoNotCount) {
  // A bright frame around a black 4 x 3 cell whose only lit pixel is in the
  // middle of its left column.
  TPixmap picture = RgbPicture(6, 5, {200, 200, 200});
  for (int y = 1; y <= 3; ++y) {
    for (int x = 1; x <= 4; ++x) Put(&picture, x, y, {0, 0, 0});
  }
  // The frame is 200 grey; the black cell starts at (1, 1), and its lit pixel at picture (1, 2) is
  // cell (0, 1).
  Put(&picture, 1, 2, {30, 60, 90});
  const TPixmap cell = CutMaskedCell(picture, 1, 1, 4, 3);
  const TRgba lit_colour = {30, 60, 90, 0}, none = {0, 0, 0, 0};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(::testing::Message() << x << ", " << y);
      if (x == 0 && y == 1) {
        EXPECT_EQ(At(cell, x, y), (TRgba{30, 60, 90, 255}));
      } else {
        // Columns 0 and 1 touch cell (0, 1) and take its colour. Columns 2 and 3 border only black
        // inside the cell, and the frame outside does not count, so they stay 0, 0, 0.
        EXPECT_EQ(At(cell, x, y), x <= 1 ? lit_colour : none);
      }
    }
  }
}

TEST(ImageMaskTest, NeighboursAreJudgedOnTheOriginalPixels) {
  // The middle pixel takes a colour, but its black neighbour on the left
  // still sees it as black.
  TPixmap picture = RgbPicture(3, 1);
  Put(&picture, 2, 0, {90, 30, 60});
  const TPixmap cell = CutMaskedCell(picture, 0, 0, 3, 1);
  // Pixel 0's only neighbour is pixel 1, which is black in the source, so pixel 0 has no lit
  // neighbour even though pixel 1 is given a colour.
  EXPECT_EQ(At(cell, 0, 0), (TRgba{0, 0, 0, 0}));
  EXPECT_EQ(At(cell, 1, 0), (TRgba{90, 30, 60, 0}));
  EXPECT_EQ(At(cell, 2, 0), (TRgba{90, 30, 60, 255}));
}

// One unit in any single channel is enough to keep a pixel opaque and unchanged.
TEST(ImageMaskTest, OnlyPureBlackIsMasked) {
  TPixmap picture = RgbPicture(4, 1);
  Put(&picture, 0, 0, {1, 0, 0});
  Put(&picture, 1, 0, {0, 1, 0});
  Put(&picture, 2, 0, {0, 0, 1});
  Put(&picture, 3, 0, {255, 255, 255});
  const TPixmap cell = CutMaskedCell(picture, 0, 0, 4, 1);
  EXPECT_EQ(At(cell, 0, 0), (TRgba{1, 0, 0, 255}));
  EXPECT_EQ(At(cell, 1, 0), (TRgba{0, 1, 0, 255}));
  EXPECT_EQ(At(cell, 2, 0), (TRgba{0, 0, 1, 255}));
  EXPECT_EQ(At(cell, 3, 0), (TRgba{255, 255, 255, 255}));
}

// Random pictures, mostly black, cut at odd places and sizes (narrower and
// wider than the mask's blocks, one pixel high or wide): the fast mask must
// agree with the plain rule everywhere.
TEST(ImageMaskTest, AgreesWithThePlainRuleOnRandomCells) {
  // A fixed seed draws the same pictures every run. The picture extends 2 columns right and 1 row
  // below the cell, and x0 or y0 (0 to 2) extra before it, so the fast mask must ignore pixels
  // outside the cell.
  std::mt19937 random(12345);
  struct TShape {
    int width, height;
  } shapes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {15, 3}, {16, 16}, {17, 5}, {33, 35}, {128, 9}};
  for (const TShape& shape : shapes) {
    for (int density : {5, 30, 70, 100}) {
      SCOPED_TRACE(::testing::Message()
                   << shape.width << " x " << shape.height << ", " << density << "% lit");
      const int x0 = static_cast<int>(random() % 3), y0 = static_cast<int>(random() % 3);
      TPixmap picture = RgbPicture(shape.width + x0 + 2, shape.height + y0 + 1);
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
          // density is the chance, in percent, that a pixel is lit; the rest stay black. Half the
          // lit pixels get blue 255, so the top of the range is common.
          if (static_cast<int>(random() % 100) >= density) continue;
          Put(&picture, x, y,
              {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
               static_cast<uint8_t>(random() % 2 ? 255 : random())});
        }
      }
      const TPixmap cell = CutMaskedCell(picture, x0, y0, shape.width, shape.height);
      const TPixmap expected = ReferenceMask(picture, x0, y0, shape.width, shape.height);
      // The cell is packed at 4 bytes per pixel, and every byte must match the reference, alpha
      // included.
      EXPECT_EQ(cell.pitch, shape.width * 4);
      EXPECT_EQ(cell.pixels, expected.pixels);
    }
  }
}

TEST(ImageMaskTest, CutCellCopiesTheCellInItsFormat) {
  for (TPixelFormat format : {PF_RGB888, PF_RGBA8888}) {
    TPixmap picture = TPixmap::Create(5, 4, format);
    // Each byte holds its index, all distinct since 5 x 4 x 4 = 80 < 256, so every copied row can
    // be matched to its exact source bytes. The 3 x 2 cell at (2, 1) ends on the picture's right
    // edge.
    for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<uint8_t>(i);
    const TPixmap cell = CutCell(picture, 2, 1, 3, 2);
    ASSERT_EQ(cell.format, format);
    const int bpp = picture.BytesPerPixel();
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(std::vector<uint8_t>(cell.Row(y), cell.Row(y) + 3 * bpp),
                std::vector<uint8_t>(picture.Row(1 + y) + 2 * bpp, picture.Row(1 + y) + 5 * bpp));
    }
  }
}

}  // namespace
