// Cutting pictures into image strips: cell order, the ignored remainder,
// flags and masking, the platform's image registry and its textures.
#include <gtest/gtest.h>

#include "platform/graphics_driver.h"
#include "platform/image.h"
#include "tests/support/picture_fixtures.h"

namespace {

// A 14 x 9 RGB picture: 3 x 2 cells of 4 x 4, each one flat colour that
// tells its number, and a remainder (2 columns, 1 row) in another colour.
TPixmap NumberedCells() {
  // The cell number is y / 4 * 3 + x / 4, and its red is 10 + 20 x number, so cell 5 at (8, 4)
  // gets 110. Columns 12 and 13 and row 8 get 250, which no cell uses.
  TPixmap picture = TPixmap::Create(14, 9, PF_RGB888);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 14; ++x) {
      const bool remainder = x >= 12 || y >= 8;
      const int cell = y / 4 * 3 + x / 4;
      uint8_t* p = picture.Row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(remainder ? 250 : 10 + 20 * cell);
      p[1] = 5;
      p[2] = 7;
    }
  }
  return picture;
}

// The cell number each pixmap shows, or -1 when it is not one flat cell.
std::vector<int> CellNumbers(const TImage& image) {
  // Only the first byte of each pixel is compared. A pixmap counts only if it is 4 x 4, flat and
  // not the remainder colour, and its number is recovered as (red - 10) / 20.
  std::vector<int> numbers;
  for (const TPixmap& pixmap : image.pixmaps) {
    const uint8_t first = pixmap.pixels[0];
    bool flat = pixmap.width == 4 && pixmap.height == 4;
    for (size_t i = 0; i < pixmap.pixels.size(); i += pixmap.BytesPerPixel()) {
      flat = flat && pixmap.pixels[i] == first;
    }
    numbers.push_back(flat && first != 250 ? (first - 10) / 20 : -1);
  }
  return numbers;
}

TEST(ImageStripTest, CellsRunLeftToRightThenTopToBottom) {
  const TPixmap picture = NumberedCells();
  struct TCase {
    int first, count;
    std::vector<int> cells;
  } cases[] = {
      {0, 6, {0, 1, 2, 3, 4, 5}},
      {2, 3, {2, 3, 4}},
      {5, 1, {5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.first);
    std::string error;
    // Flags 0 leave the cells unmasked. First 2 with count 3 crosses from the top row of cells
    // into the second.
    auto image = TImage::LoadAnim(picture, 4, 4, c.first, c.count, 0, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(CellNumbers(*image), c.cells);
    EXPECT_EQ(image->CellCount(), c.count);
    // frames has one slot per cell, although no driver has made any frame yet.
    EXPECT_EQ(image->frames.size(), static_cast<size_t>(c.count));
  }
}

TEST(ImageStripTest, TheRemainderHoldsNoCell) {
  const TPixmap picture = NumberedCells();
  struct TCase {
    int cell_width, cell_height, first, count;
    const char* reason;
  } cases[] = {
      {4, 4, 0, 7, "14 x 9 holds 6 cells of 4 x 4, 7 are needed"},
      {4, 4, 6, 1, "14 x 9 holds 6 cells of 4 x 4, 7 are needed"},
      {5, 5, 0, 3, "14 x 9 holds 2 cells of 5 x 5, 3 are needed"},
      {15, 4, 0, 1, "14 x 9 holds 0 cells of 15 x 4, 1 is needed"},
      {0, 4, 0, 1, "cell size 0 x 4 is not positive"},
      {4, 4, 0, -2, "cell count -2 is not positive"},
      {4, 4, -1, 1, "first cell -1 is negative"},
  };
  // 14 x 9 holds 3 x 2 = 6 cells of 4 x 4, with 2 columns and 1 row left over. 5 x 5 cells give 2
  // x 1 = 2, and a 15-wide cell gives 0, where one needed cell takes the singular.
  for (const TCase& c : cases) {
    std::string error;
    EXPECT_EQ(TImage::LoadAnim(picture, c.cell_width, c.cell_height, c.first, c.count, -1, &error),
              nullptr);
    EXPECT_EQ(error, c.reason);
  }
  EXPECT_EQ(TImage::LoadAnim(picture, 4, 4, 0, 7, -1), nullptr);  // no reason asked for
}

TEST(ImageStripTest, FlagsChooseMaskingAndAlphaIsLeftAlone) {
  // Black with one lit pixel, as RGB and as RGBA (whose black is opaque).
  TPixmap rgb = TPixmap::Create(4, 4, PF_RGB888);
  // Byte 3 of row 1 is the red of pixel (1, 1). In the RGBA picture, at 4 bytes per pixel, that
  // red is byte 4.
  rgb.Row(1)[3] = 200;
  TPixmap rgba = TPixmap::Create(4, 4, PF_RGBA8888);
  // Alpha is 255 on every pixel, so the RGBA picture's black is opaque and masking must leave it
  // alone.
  for (size_t i = 3; i < rgba.pixels.size(); i += 4) rgba.pixels[i] = 255;
  rgba.Row(1)[4] = 200;

  struct TCase {
    const char* name;
    const TPixmap* picture;
    int flags, resolved;
    bool masked;
  } cases[] = {
      {"default", &rgb, IMAGE_DEFAULT_FLAGS, IMAGE_MASKED | IMAGE_FILTERED, true},
      {"masked only", &rgb, IMAGE_MASKED, IMAGE_MASKED, true},
      {"filtered only", &rgb, IMAGE_FILTERED, IMAGE_FILTERED, false},
      {"none", &rgb, 0, 0, false},
      {"alpha, default", &rgba, IMAGE_DEFAULT_FLAGS, IMAGE_MASKED | IMAGE_FILTERED, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = TImage::LoadAnim(*c.picture, 4, 4, 0, 1, c.flags);
    ASSERT_TRUE(image);
    // flags holds the resolved request even when an alpha picture is left unmasked, as the last
    // case shows.
    EXPECT_EQ(image->flags, c.resolved);
    const TPixmap& cell = image->pixmaps[0];
    if (c.masked) {
      ASSERT_EQ(cell.format, PF_RGBA8888);
      EXPECT_EQ(cell.Row(0)[3], 0);    // black: transparent
      EXPECT_EQ(cell.Row(0)[0], 200);  // and takes its lit neighbour's red
      // The lit pixel (1, 1) stays opaque. (3, 3) does not touch it, so that pixel is transparent
      // with no colour to take.
      EXPECT_EQ(cell.Row(1)[4 + 3], 255);
      EXPECT_EQ(cell.Row(3)[4 * 3 + 3], 0);
    } else {
      // An unmasked cell keeps the source format and bytes; here the 4 x 4 cell is the whole
      // picture.
      EXPECT_EQ(cell.format, c.picture->format);
      EXPECT_EQ(cell.pixels, c.picture->pixels);
    }
  }
}

// A driver that only makes frames, and counts those alive.
class TFrameCountingDriver : public TGraphicsDriver {
 public:
  // alive rises when a frame is made and falls when one is destroyed; made counts CreateFrame
  // calls only.
  int alive = 0;
  int made = 0;

  class TFrame : public TImageFrame {
   public:
    // Each frame keeps a pointer to the driver's counter, so frames must be destroyed before the
    // driver is.
    explicit TFrame(int* alive) : alive_(alive) { ++*alive_; }
    ~TFrame() override { --*alive_; }

   private:
    int* alive_;
  };

  const char* Name() const override { return "counting"; }
  bool OpenWindow(int, int, int, int, int, std::string*) override { return true; }
  void CloseWindow() override {}
  // Ignores the pixmap and flags; only the number of calls and of live frames matters here.
  std::unique_ptr<TImageFrame> CreateFrame(const TPixmap&, int) override {
    ++made;
    return std::make_unique<TFrame>(&alive);
  }
  void Clear(uint8_t, uint8_t, uint8_t) override {}
  void DrawQuad(TImageFrame&, const TQuad&, const TRenderState&) override {}
  void Flip(int) override {}
};

TEST(ImageStripTest, LoadedStripsLiveOnAndForgetTheirFrames) {
  RegisterImageDecoders();
  TTestPicture picture = PatternPicture(64, 32, 3);
  const std::string path = WriteScratchFile("strip.png", EncodePng(picture));
  // 64 x 32 holds 8 cells of 16 x 16 (4 x 2) and 4 cells of 32 x 16, so first 1 with count 3 just
  // fits.
  TImage* first = LoadImageStrip(path, 16, 16, 0, 8, -1);
  TImage* second = LoadImageStrip(path, 32, 16, 1, 3, -1);
  ASSERT_TRUE(first) << LastImageError();
  ASSERT_TRUE(second) << LastImageError();
  // Loading the same path again with other cell sizes gives a separate image.
  EXPECT_NE(first, second);
  EXPECT_EQ(ImageCellWidth(first), 16);
  EXPECT_EQ(ImageCellHeight(first), 16);
  EXPECT_EQ(ImageCellWidth(second), 32);
  EXPECT_EQ(ImageCellHeight(second), 16);
  EXPECT_EQ(ImageCellWidth(nullptr), 0);
  EXPECT_EQ(ImageCellHeight(nullptr), 0);
  EXPECT_EQ(first->handle_x, 0.0f);
  EXPECT_EQ(first->handle_y, 0.0f);
  EXPECT_EQ(first->CellCount(), 8);
  EXPECT_EQ(second->CellCount(), 3);

  TFrameCountingDriver driver;
  ASSERT_TRUE(first->Frame(0, driver));
  ASSERT_TRUE(first->Frame(7, driver));
  ASSERT_TRUE(second->Frame(2, driver));
  // Frame(0) is asked for three times in all but made once, so made stays at 3.
  EXPECT_EQ(first->Frame(0, driver), first->Frame(0, driver));
  EXPECT_EQ(driver.made, 3);
  EXPECT_EQ(driver.alive, 3);

  // Destroys the frames of every loaded image, both strips here, while the images and their pixels
  // remain.
  ForgetAllImageFrames();
  EXPECT_EQ(driver.alive, 0);
  EXPECT_EQ(first->CellCount(), 8);  // the pixels stay
  ASSERT_TRUE(second->Frame(2, driver));
  // The forgotten frame is made again on demand.
  EXPECT_EQ(driver.made, 4);
  // Clears the frames again, so that none outlives the local driver whose counter it decrements.
  ForgetAllImageFrames();
}

}  // namespace
