// Decoding pictures by their content: each format's pixels and alpha flag,
// the decoder order, TGA recognition, and every failure with its reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>

#include "platform/image.h"
#include "platform/image_decoder.h"
#include "tests/support/picture_fixtures.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Every test here decodes through the decoder registry, so the suite registers the decoders once
// before its first test.
class ImageDecodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterImageDecoders(); }
};

// The picture as the decoders must deliver it: RGB or RGBA, grey replicated.
std::vector<uint8_t> AsRgb(const TTestPicture& picture, bool alpha) {
  std::vector<uint8_t> out;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t* p = picture.At(x, y);
      // One or two channels mean grey, so p[0] fills all three colour bytes. For example, a
      // grey-alpha pixel {90, 40} with alpha asked for gives {90, 90, 90, 40}.
      const bool grey = picture.channels < 3;
      out.insert(out.end(), {p[0], grey ? p[0] : p[1], grey ? p[0] : p[2]});
      // An even channel count (2 or 4) means the last channel is alpha; 1 or 3 channels get an
      // opaque 255 when alpha is asked for.
      if (alpha) out.push_back(picture.channels % 2 == 0 ? p[picture.channels - 1] : 255);
    }
  }
  return out;
}

// One channel gets grey levels 60 and 200; the callers here pass 1 or 3 channels.
TTestPicture FlatBlocks(int channels) {
  // Two flat 8 x 8 blocks: JPEG keeps them all but exact.
  TTestPicture picture = TTestPicture::Blank(16, 8, channels);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (channels == 1) {
        picture.Set(x, y, {static_cast<uint8_t>(x < 8 ? 60 : 200)});
      } else {
        picture.Set(x, y,
                    x < 8 ? std::initializer_list<uint8_t>{200, 40, 40}
                          : std::initializer_list<uint8_t>{30, 90, 220});
      }
    }
  }
  return picture;
}

// Overwrites the last channel of every pixel with alpha(x, y). The picture is taken by value, so
// the caller's copy keeps its own alpha.
TTestPicture WithAlpha(TTestPicture picture, std::function<uint8_t(int, int)> alpha) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) picture.At(x, y)[picture.channels - 1] = alpha(x, y);
  }
  return picture;
}

// A picture with long runs and single pixels, for run-length encoding.
TTestPicture Runs(int channels) {
  // Row 1 gets the same value in each channel (77, 78, ...) across all 9 pixels, giving one
  // 9-pixel run; the other rows keep PatternPicture's contents.
  TTestPicture picture = PatternPicture(9, 4, channels);
  for (int x = 0; x < 9; ++x) {
    for (int c = 0; c < channels; ++c) picture.At(x, 1)[c] = static_cast<uint8_t>(77 + c);
  }
  return picture;
}

// One expectation: the encoded file, the size and alpha flag the decoder must report, the expected
// RGB or RGBA bytes, and the largest per-byte difference allowed (0 by default, 3 for JPEG).
struct TDecodeCase {
  const char* name;
  std::vector<uint8_t> file;
  int width, height;
  bool alpha;
  std::vector<uint8_t> pixels;
  int tolerance;
};

std::vector<TDecodeCase> DecodeCases() {
  std::vector<TDecodeCase> cases;
  // Expected bytes come from the source picture through AsRgb, so each case states only the
  // picture and whether alpha must survive.
  const auto add = [&](const char* name, const std::vector<uint8_t>& file,
                       const TTestPicture& expected, bool alpha, int tolerance = 0) {
    cases.push_back(
        {name, file, expected.width, expected.height, alpha, AsRgb(expected, alpha), tolerance});
  };
  // All base pictures are 5 x 3, with 3, 4, 1 and 2 channels for RGB, RGBA, grey and grey-alpha.
  const TTestPicture rgb = PatternPicture(5, 3, 3);
  const TTestPicture rgba = PatternPicture(5, 3, 4);
  const TTestPicture grey = PatternPicture(5, 3, 1);
  const TTestPicture grey_alpha = PatternPicture(5, 3, 2);

  add("png rgb", EncodePng(rgb), rgb, false);
  add("png rgba", EncodePng(rgba), rgba, true);
  add("png grey", EncodePng(grey), grey, false);
  add("png grey alpha", EncodePng(grey_alpha), grey_alpha, true);
  // The first option field is the bit depth; with tolerance 0, 16-bit samples must come back as
  // exactly the 8-bit source values.
  add("png rgb 16-bit", EncodePng(rgb, {16, false, false, {}}), rgb, false);
  add("png rgba 16-bit", EncodePng(rgba, {16, false, false, {}}), rgba, true);
  // A 9 x 9 picture spans more than one 8 x 8 interlace tile in each direction.
  add("png interlaced", EncodePng(PatternPicture(9, 9, 3), {8, false, true, {}}),
      PatternPicture(9, 9, 3), false);
  // The second option field asks for a palette. With the RGBA source, alpha must come back from
  // the tRNS chunk.
  add("png palette", EncodePng(rgb, {8, true, false, {}}), rgb, false);
  add("png palette tRNS", EncodePng(rgba, {8, true, false, {}}), rgba, true);
  // Grey below 8 bits expands by repeating its bits: 1 bit to 0 or 255, and
  // so on.
  for (int depth : {1, 2, 4}) {
    TTestPicture expanded = grey;
    for (uint8_t& v : expanded.pixels) {
      // v >> (8 - depth) keeps the top bits stored at that depth, and the scale by 255 / (2^depth
      // - 1) spreads them over 0 to 255. At depth 2, v = 200 gives 3 and then 255, and v = 100
      // gives 1 and then 85.
      v = static_cast<uint8_t>((v >> (8 - depth)) * 255 / ((1 << depth) - 1));
    }
    // The array is indexed by depth, so slots 0 and 3 are never used.
    static const char* kNames[] = {"", "png grey 1-bit", "png grey 2-bit", "", "png grey 4-bit"};
    add(kNames[depth], EncodePng(grey, {depth, false, false, {}}), expanded, false);
  }
  // A tRNS colour key makes the key colour transparent, all else opaque.
  {
    // The key is the colour at (2, 1). Every pixel with the same three bytes, not only that one,
    // must come back transparent.
    const uint8_t* key = rgb.At(2, 1);
    TTestPicture keyed = TTestPicture::Blank(5, 3, 4);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        const uint8_t* p = rgb.At(x, y);
        const bool hit = std::memcmp(p, key, 3) == 0;
        keyed.Set(x, y, {p[0], p[1], p[2], static_cast<uint8_t>(hit ? 0 : 255)});
      }
    }
    add("png rgb tRNS key", EncodePng(rgb, {8, false, false, {key[0], key[1], key[2]}}), keyed,
        true);
    // The grey key is the level at (0, 0). The expected picture is grey-alpha, so AsRgb replicates
    // the level into all three colour bytes.
    TTestPicture grey_keyed = TTestPicture::Blank(5, 3, 2);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        const uint8_t v = grey.At(x, y)[0];
        grey_keyed.Set(x, y, {v, static_cast<uint8_t>(v == grey.At(0, 0)[0] ? 0 : 255)});
      }
    }
    add("png grey tRNS key", EncodePng(grey, {8, false, false, {grey.At(0, 0)[0]}}), grey_keyed,
        true);
  }

  // JPEG is lossy, so these cases let each byte differ from the flat source colours by up to 3.
  add("jpeg colour", EncodeJpeg(FlatBlocks(3)), FlatBlocks(3), false, 3);
  add("jpeg grey", EncodeJpeg(FlatBlocks(1)), FlatBlocks(1), false, 3);
  // The second option field asks for progressive coding, here at quality 100.
  add("jpeg progressive", EncodeJpeg(FlatBlocks(3), {100, true, false}), FlatBlocks(3), false, 3);

  // BMP is lossless, so its cases compare exactly.
  add("bmp 24-bit", EncodeBmp(rgb), rgb, false);
  add("bmp 32-bit alpha", EncodeBmp(rgba), rgba, true);
  // An alpha channel that is 255 or 0 throughout carries nothing: RGB.
  add("bmp 32-bit opaque", EncodeBmp(WithAlpha(rgba, [](int, int) { return 255; })), rgb, false);
  // Zero alpha everywhere does not make the pixels transparent: the decoder must report no alpha,
  // and the colours are compared as RGB.
  add("bmp 32-bit alpha zero", EncodeBmp(WithAlpha(rgba, [](int, int) { return 0; })), rgb, false);

  // The TGA cases pair raw and run-length files for 3, 4 and 1 channels; grey comes back as RGB
  // with the level replicated.
  add("tga 24-bit", EncodeTga(rgb, false), rgb, false);
  add("tga 24-bit rle", EncodeTga(Runs(3), true), Runs(3), false);
  add("tga 32-bit", EncodeTga(rgba, false), rgba, true);
  add("tga 32-bit rle", EncodeTga(Runs(4), true), Runs(4), true);
  add("tga grey", EncodeTga(grey, false), grey, false);
  add("tga grey rle", EncodeTga(Runs(1), true), Runs(1), false);
  return cases;
}

// For each case the test checks the size, the alpha flag, a packed pitch of 3 or 4 bytes per
// pixel, and the worst byte difference. The ASSERT on byte counts ends the test before the loop
// could index past the shorter buffer.
TEST_F(ImageDecodeTest, EachFormatDecodesToItsPixelsAndAlpha) {
  for (const TDecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    // An empty fixture would otherwise show up only as a decode failure.
    ASSERT_FALSE(c.file.empty());
    std::string error;
    std::unique_ptr<TPixmap> pixmap = DecodePixmap(c.file.data(), c.file.size(), &error);
    ASSERT_TRUE(pixmap) << error;
    EXPECT_EQ(pixmap->width, c.width);
    EXPECT_EQ(pixmap->height, c.height);
    EXPECT_EQ(pixmap->HasAlpha(), c.alpha);
    EXPECT_EQ(pixmap->pitch, c.width * (c.alpha ? 4 : 3));
    ASSERT_EQ(pixmap->pixels.size(), c.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      // Both bytes promote to int, so the difference can be negative before abs; worst ends as the
      // largest absolute error.
      worst = std::max(worst, std::abs(pixmap->pixels[i] - c.pixels[i]));
    }
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST_F(ImageDecodeTest, DecodersAreRegisteredOnceInOrder) {
  // The suite setup has already registered the decoders. This second call must leave one entry per
  // format, in the order BMP, JPEG, PNG, TGA.
  RegisterImageDecoders();
  std::vector<std::string> names;
  for (const TImageDecoder& decoder : ImageDecoders()) names.push_back(decoder.name);
  EXPECT_EQ(names, (std::vector<std::string>{"BMP", "JPEG", "PNG", "TGA"}));
}

// Each file name carries an extension for a different format, so a load succeeds only if the
// decoder is chosen by the bytes. Flags 0 mean no masking, so the pixels can be compared raw.
TEST_F(ImageDecodeTest, FormatFollowsContentNotName) {
  const TTestPicture rgb = PatternPicture(4, 4, 3);
  const TTestPicture rgba = PatternPicture(4, 4, 4);
  struct TCase {
    const char* name;
    std::vector<uint8_t> file;
    bool alpha;
  } cases[] = {
      {"png_inside.bmp", EncodePng(rgba), true},
      {"bmp_inside.png", EncodeBmp(rgb), false},
      {"tga_inside.jpg", EncodeTga(rgba, true), true},
      {"jpeg_inside.tga", EncodeJpeg(FlatBlocks(3)), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A 4 x 4 cell with first 0 and count 1 is the whole 4 x 4 picture, but only the top-left
    // corner of the 16 x 8 JPEG.
    TImage* image = LoadImageStrip(WriteScratchFile(c.name, c.file), 4, 4, 0, 1, 0);
    ASSERT_TRUE(image) << LastImageError();
    EXPECT_EQ(image->pixmaps[0].HasAlpha(), c.alpha);
    // JPEG output is lossy, so only its alpha flag is checked.
    if (std::strncmp(c.name, "jpeg", 4) != 0) {
      EXPECT_EQ(image->pixmaps[0].pixels, AsRgb(c.alpha ? rgba : rgb, c.alpha));
    }
  }
}

// A valid raw TGA with one field changed, or cut short, is no TGA at all:
// stb's own test would take most of these.
TEST_F(ImageDecodeTest, TgaNeedsAPlausibleHeaderAndItsPixels) {
  // Byte 2 is the image type: 2 for raw and 10 for run-length. Both files must decode unchanged,
  // so a rejection below comes from the altered field alone.
  const std::vector<uint8_t> raw = EncodeTga(PatternPicture(4, 2, 3), false);
  const std::vector<uint8_t> rle = EncodeTga(Runs(3), true);
  ASSERT_EQ(raw[2], 2);
  ASSERT_EQ(rle[2], 10);
  std::string error;
  ASSERT_TRUE(DecodePixmap(raw.data(), raw.size(), &error)) << error;
  ASSERT_TRUE(DecodePixmap(rle.data(), rle.size(), &error)) << error;

  struct TCase {
    const char* name;
    std::vector<uint8_t> file;
  };
  std::vector<TCase> cases;
  // Copies the raw file and sets one header byte: 1 is the colour map type, 2 the image type, 12
  // and 14 the low bytes of width and height, 16 the pixel depth and 17 the descriptor. The
  // picture is only 4 x 2, so a zero low byte makes that side 0.
  const auto mutate = [&](const char* name, size_t at, uint8_t value) {
    std::vector<uint8_t> file = raw;
    file[at] = value;
    cases.push_back({name, file});
  };
  mutate("colour map type 2", 1, 2);
  mutate("colour map without colour-mapped type", 1, 1);
  mutate("image type 4", 2, 4);
  mutate("pixel depth 12", 16, 12);
  mutate("zero width", 12, 0);
  mutate("zero height", 14, 0);
  mutate("interleaved rows", 17, 0x40);
  // Dropping the last byte keeps the header intact but leaves the final pixel incomplete, and that
  // must be enough to reject the file.
  cases.push_back({"one pixel byte short", std::vector<uint8_t>(raw.begin(), raw.end() - 1)});
  cases.push_back({"run-length packets cut", std::vector<uint8_t>(rle.begin(), rle.end() - 1)});
  // The zeros and the text have no header that passes the checks, so neither may be taken for a
  // TGA.
  cases.push_back({"zeros", std::vector<uint8_t>(64, 0)});
  const char text[] = "This is a line of text, not a picture of any kind.";
  cases.push_back({"text", std::vector<uint8_t>(text, text + sizeof text - 1)});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so the expected message must come from this case, not the one before.
    error.clear();
    EXPECT_FALSE(DecodePixmap(c.file.data(), c.file.size(), &error));
    // A rejected TGA falls through to the generic message, with no TGA-specific reason.
    EXPECT_EQ(error, "not a PNG, JPEG, BMP or TGA image");
  }
}

// Puts a big-endian 32-bit value, as in a PNG chunk.
void PutBe32(std::vector<uint8_t>* file, size_t at, uint32_t v) {
  // Writes the most significant byte first: i = 0 takes bits 24 to 31.
  for (int i = 0; i < 4; ++i) (*file)[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Offsets 16 and 20 are the IHDR width and height: after 8 signature bytes, the chunk's 4-byte
// length and 4-byte type. The chunk's checksum is not updated.
std::vector<uint8_t> PngOfSize(uint32_t width, uint32_t height) {
  std::vector<uint8_t> file = EncodePng(PatternPicture(4, 4, 3));
  PutBe32(&file, 16, width);
  PutBe32(&file, 20, height);
  return file;
}

// The SOF0 marker's height and width set to `side`.
std::vector<uint8_t> JpegOfSide(int side) {
  // Searches for the first FF C0 pair after the start bytes. The test i + 9 < size keeps bytes i +
  // 5 to i + 8 inside the file. Height sits big-endian at i + 5 and width at i + 7, after the
  // two-byte length and one precision byte. If no marker is found, the file is returned unchanged.
  std::vector<uint8_t> file = EncodeJpeg(FlatBlocks(3));
  for (size_t i = 2; i + 9 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      for (size_t at : {i + 5, i + 7}) {
        file[at] = static_cast<uint8_t>(side >> 8);
        file[at + 1] = static_cast<uint8_t>(side);
      }
      break;
    }
  }
  return file;
}

// Takes the file by value and keeps only its first keep bytes.
std::vector<uint8_t> Cut(std::vector<uint8_t> file, size_t keep) {
  file.resize(keep);
  return file;
}

// Every load asks for 32 cells of 16 x 16 from cell 0, so even a picture that decodes fails on the
// count: few.png at 64 x 32 holds 4 x 2 = 8.
TEST_F(ImageDecodeTest, EveryFailureNamesTheFileAndTheFault) {
  const std::vector<uint8_t> png = EncodePng(PatternPicture(64, 32, 3));
  const std::vector<uint8_t> jpeg = EncodeJpeg(PatternPicture(64, 32, 3));
  const std::vector<uint8_t> bmp = EncodeBmp(PatternPicture(8, 8, 3));
  std::vector<uint8_t> corrupt_png = png;
  corrupt_png[png.size() / 2] ^= 0x55;  // inside IDAT: its checksum no longer holds
  std::vector<uint8_t> corrupt_jpeg = jpeg;
  // Bytes 0 to 2 are kept, so the start marker still marks the file as JPEG and the damage is
  // reported as corruption.
  for (size_t i = 3; i < 40; ++i) corrupt_jpeg[i] = 0x00;
  std::vector<uint8_t> rle_bmp = bmp;
  rle_bmp[30] = 1;  // BI_RLE8, which stb refuses
  std::vector<uint8_t> huge_bmp = bmp;
  huge_bmp[20] = 1;  // width 8 + 65536
  huge_bmp[24] = 1;  // height 8 + 65536
  const char text[] = "Lorem ipsum dolor sit amet, consectetur adipiscing elit.";

  // Inexact cases match only the start of the message, where the rest is decoder detail. The limit
  // of 16777216 is 4096 x 4096 pixels; 100000 x 100000, 2147483647 x 1 and 4097 x 4096 all exceed
  // it, while a zero width has its own reason.
  struct TCase {
    const char* name;
    std::vector<uint8_t> file;
    std::string reason;
    bool exact;
  } cases[] = {
      {"empty.png", {}, "empty file", true},
      {"text.png", std::vector<uint8_t>(text, text + sizeof text - 1),
       "not a PNG, JPEG, BMP or TGA image", true},
      {"truncated.png", Cut(png, png.size() / 2), "truncated PNG", true},
      {"signature.png", Cut(png, 8), "truncated PNG", true},
      {"truncated.jpg", Cut(jpeg, jpeg.size() / 2), "truncated JPEG", true},
      {"truncated.bmp", Cut(bmp, bmp.size() - 1), "truncated BMP", true},
      {"corrupt.png", corrupt_png, "corrupt PNG (", false},
      {"corrupt.jpg", corrupt_jpeg, "corrupt JPEG (", false},
      {"rle.bmp", rle_bmp, "BMP with compression 1 is not supported", true},
      {"few.png", png, "64 x 32 holds 8 cells of 16 x 16, 32 are needed", true},
      {"huge.png", PngOfSize(100000, 100000),
       "PNG of 100000 x 100000 pixels is too large (the limit is 16777216 pixels)", true},
      {"wide.png", PngOfSize(0x7FFFFFFF, 1), "PNG of 2147483647 x 1 pixels is too large", false},
      {"over.png", PngOfSize(4097, 4096), "PNG of 4097 x 4096 pixels is too large", false},
      {"empty_ihdr.png", PngOfSize(0, 16), "PNG of 0 x 16 pixels has no pixels", true},
      {"huge.jpg", JpegOfSide(20000), "JPEG of 20000 x 20000 pixels is too large", false},
      {"huge.bmp", huge_bmp, "BMP of 65544 x 65544 pixels is too large", false},
      {"scans.jpg", EncodeJpeg(FlatBlocks(1), {100, false, true}), "JPEG with more than 100 scans",
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteScratchFile(c.name, c.file);
    // A failed load returns null, and LastImageError then holds the path as passed, a colon and
    // the reason.
    EXPECT_EQ(LoadImageStrip(path, 16, 16, 0, 32, -1), nullptr);
    const std::string& error = LastImageError();
    if (c.exact) {
      EXPECT_EQ(error, path + ": " + c.reason);
    } else {
      EXPECT_THAT(error, StartsWith(path + ": " + c.reason));
    }
  }
}

TEST_F(ImageDecodeTest, ASizeAtTheLimitPassesTheSizeCheck) {
  // A valid 4096 x 4096 header passes the size check; the few bytes after it
  // make it a truncated PNG.
  std::vector<uint8_t> file = PngOfSize(4096, 4096);
  // The checksum covers the chunk type and the 13 data bytes (offsets 12 to 28) and goes at 29,
  // right after them. This keeps the header consistent after PngOfSize changed its size.
  PutBe32(&file, 29, static_cast<uint32_t>(crc32(0, file.data() + 12, 17)));
  std::string error;
  EXPECT_FALSE(DecodePixmap(file.data(), file.size(), &error));
  // 4096 x 4096 is exactly the limit, so the failure comes from the missing pixel data, not the
  // size.
  EXPECT_EQ(error, "truncated PNG");
}

TEST_F(ImageDecodeTest, FileAndArgumentFailures) {
  // The 32 x 16 picture holds two 16 x 16 cells. First 1 with count 2 would need a third cell,
  // while first 1 with count 1 fits.
  const std::string png = WriteScratchFile("ok.png", EncodePng(PatternPicture(32, 16, 3)));
  struct TCase {
    std::string path;
    int cell_width, cell_height, first, count;
    std::string reason;
  } cases[] = {
      {ScratchDirectory() + "/missing.png", 16, 16, 0, 1, "no such file"},
      {ScratchDirectory(), 16, 16, 0, 1, "is a directory"},
      {"/dev/null", 16, 16, 0, 1, "is not a regular file"},
      {png, 0, 16, 0, 1, "cell size 0 x 16 is not positive"},
      {png, 16, -4, 0, 1, "cell size 16 x -4 is not positive"},
      {png, 16, 16, 0, 0, "cell count 0 is not positive"},
      {png, 16, 16, -1, 1, "first cell -1 is negative"},
      {png, 16, 16, 1, 2, "32 x 16 holds 2 cells of 16 x 16, 3 are needed"},
      {png, 17, 16, 0, 2, "32 x 16 holds 1 cell of 17 x 16, 2 are needed"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.reason);
    // The message repeats the path exactly as passed, including the directory path with no
    // trailing slash.
    EXPECT_EQ(LoadImageStrip(c.path, c.cell_width, c.cell_height, c.first, c.count, -1), nullptr);
    EXPECT_EQ(LastImageError(), c.path + ": " + c.reason);
  }
  // A successful load resets LastImageError to empty, so no stale reason survives it.
  ASSERT_TRUE(LoadImageStrip(png, 16, 16, 1, 1, -1));
  EXPECT_EQ(LastImageError(), "");
}

// Every prefix of every kind of file either decodes or fails with a reason;
// under the sanitizers this also shows that no error path reads out of
// bounds or leaks.
TEST_F(ImageDecodeTest, EveryPrefixDecodesOrFailsCleanly) {
  // Interlaced, 16-bit and palette PNG, baseline and progressive JPEG, 32- and 24-bit BMP, and
  // run-length and raw TGA, so that every decoder meets input cut at each point.
  std::vector<std::vector<uint8_t>> files = {
      EncodePng(PatternPicture(7, 5, 4), {8, false, true, {}}),
      EncodePng(PatternPicture(7, 5, 3), {16, false, false, {}}),
      EncodePng(PatternPicture(7, 5, 3), {8, true, false, {}}),
      EncodeJpeg(PatternPicture(17, 9, 3)),
      EncodeJpeg(PatternPicture(17, 9, 3), {90, true, false}),
      EncodeBmp(PatternPicture(7, 5, 4)),
      EncodeBmp(PatternPicture(7, 5, 3)),
      EncodeTga(PatternPicture(7, 5, 4), true),
      EncodeTga(PatternPicture(7, 5, 1), false),
  };
  for (const std::vector<uint8_t>& file : files) {
    // size runs from 0 up to the whole file inclusive, so the empty input and the complete file
    // are both tried.
    for (size_t size = 0; size <= file.size(); ++size) {
      std::string error;
      std::unique_ptr<TPixmap> pixmap = DecodePixmap(file.data(), size, &error);
      if (pixmap) {
        // Even a prefix that decodes must hold exactly pitch x height bytes.
        EXPECT_EQ(pixmap->pixels.size(),
                  static_cast<size_t>(pixmap->pitch) * static_cast<size_t>(pixmap->height));
      } else {
        // Every failure must carry a reason; the prefix size is printed to find the cut that
        // broke.
        EXPECT_FALSE(error.empty()) << "prefix " << size << " of " << file.size();
      }
    }
  }
}

}  // namespace
