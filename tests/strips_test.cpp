// The demo's own image strips: size, transparency and seamless animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/strip_art.h"

namespace {

using strip_art::kCellSize;
using strip_art::Picture;

struct StripCase {
  const char* file_name;
  int channels;  // 4: alpha channel; 3: black is the transparent colour
};

const StripCase kCases[] = {
    {"test9.png", 4},
    {"test3.png", 3},
    {"test17.png", 4},
    {"test18.png", 3},
};

const uint8_t* Pixel(const Picture& p, int cell, int x, int y) {
  const int px = (cell % (p.width / kCellSize)) * kCellSize + x;
  const int py = (cell / (p.width / kCellSize)) * kCellSize + y;
  return p.pixels.data() + (static_cast<size_t>(py) * p.width + px) * p.channels;
}

// Mean absolute difference of two cells over all channels.
double CellDifference(const Picture& p, int a, int b) {
  double sum = 0.0;
  for (int y = 0; y < kCellSize; ++y) {
    for (int x = 0; x < kCellSize; ++x) {
      const uint8_t* pa = Pixel(p, a, x, y);
      const uint8_t* pb = Pixel(p, b, x, y);
      for (int c = 0; c < p.channels; ++c) sum += std::abs(pa[c] - pb[c]);
    }
  }
  return sum / (kCellSize * kCellSize * p.channels);
}

class StripsTest : public ::testing::TestWithParam<StripCase> {
 protected:
  static const std::vector<Picture>& Painted() {
    static const std::vector<Picture> pictures = [] {
      std::vector<Picture> v;
      for (const auto& strip : strip_art::Strips()) v.push_back(strip.paint());
      return v;
    }();
    return pictures;
  }
  const Picture& Strip() const {
    const auto& strips = strip_art::Strips();
    for (size_t i = 0; i < strips.size(); ++i) {
      if (std::string(strips[i].file_name) == GetParam().file_name) return Painted()[i];
    }
    ADD_FAILURE() << "no strip named " << GetParam().file_name;
    static const Picture none;
    return none;
  }
};

TEST(StripsListTest, FourStripsInSceneOrder) {
  const auto& strips = strip_art::Strips();
  ASSERT_EQ(strips.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_STREQ(strips[i].file_name, kCases[i].file_name);
}

TEST_P(StripsTest, HoldsThirtyTwoWholeCellsInItsFormat) {
  const Picture& p = Strip();
  EXPECT_EQ(p.channels, GetParam().channels);
  EXPECT_GE((p.width / kCellSize) * (p.height / kCellSize), 32);
  EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.width) * p.height * p.channels);
}

// Every cell has see-through parts, so the layers beneath show, and visible
// parts; masked strips keep black for the see-through parts only.
TEST_P(StripsTest, EveryCellIsPartlyTransparent) {
  const Picture& p = Strip();
  for (int cell = 0; cell < 32; ++cell) {
    int clear = 0, solid = 0, partial = 0;
    for (int y = 0; y < kCellSize; ++y) {
      for (int x = 0; x < kCellSize; ++x) {
        const uint8_t* px = Pixel(p, cell, x, y);
        if (p.channels == 4) {
          if (px[3] == 0)
            ++clear;
          else if (px[3] == 255)
            ++solid;
          else
            ++partial;
        } else {
          const int top = std::max({px[0], px[1], px[2]});
          if (top == 0) {
            ++clear;
          } else {
            ++solid;
            ASSERT_GE(top, 48) << "near-black shape pixel in cell " << cell << " at " << x << ","
                               << y;
          }
        }
      }
    }
    const int total = kCellSize * kCellSize;
    EXPECT_GT(clear + partial, total / 5) << "cell " << cell << " is nearly opaque";
    EXPECT_GT(solid, total / 50) << "cell " << cell << " is nearly empty";
    // Soft, antialiased edges where there is an alpha channel.
    if (p.channels == 4) {
      EXPECT_GT(partial, total / 50) << "cell " << cell;
    }
  }
}

// Consecutive cells differ, and the step from the last cell back to the
// first is no bigger than the others: the loop has no seam.
TEST_P(StripsTest, AnimatesSmoothlyRoundTheLoop) {
  const Picture& p = Strip();
  double smallest = 1e9, largest = 0.0;
  for (int cell = 0; cell + 1 < 32; ++cell) {
    const double step = CellDifference(p, cell, cell + 1);
    smallest = std::min(smallest, step);
    largest = std::max(largest, step);
  }
  EXPECT_GT(smallest, 0.05) << "two neighbouring cells look the same";
  // A seam makes the step back to the first cell big; a repeated phase makes
  // it vanish (a stutter).
  const double wrap = CellDifference(p, 31, 0);
  EXPECT_LE(wrap, largest * 1.25);
  EXPECT_GE(wrap, smallest * 0.75);
  // Far-apart phases differ more than neighbours: the cells really move.
  EXPECT_GT(CellDifference(p, 0, 16), largest);
}

TEST_P(StripsTest, PaintsTheSameEveryTime) {
  const auto& strips = strip_art::Strips();
  for (const auto& strip : strips) {
    if (std::string(strip.file_name) == GetParam().file_name) {
      EXPECT_TRUE(strip.paint().pixels == Strip().pixels);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllStrips, StripsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StripCase>& strip) {
                           std::string name = strip.param.file_name;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
