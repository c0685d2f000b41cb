// Fixtures for the demo's tests.
#include "tests/support/demo_fixtures.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

const char* const kDemoStripFiles[4] = {"test9.png", "test3.png", "test17.png", "test18.png"};

strip_art::Picture FixtureStrip(int image, int width, int height) {
  strip_art::Picture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = 3;
  picture.pixels.resize(static_cast<size_t>(width) * height * 3);
  const int columns = width / strip_art::kCellSize;
  uint8_t* p = picture.pixels.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, p += 3) {
      const int cell = (y / strip_art::kCellSize) * columns + x / strip_art::kCellSize;
      // Red carries the image: 40, 80, 120 or 160 for images 0 to 3, which FixtureImageOf turns
      // back into the index.
      p[0] = static_cast<uint8_t>(40 * (image + 1));
      // Green carries the cell as 8 * cell + 4: cell 5 gives 44, and FixtureCellOf gives (44 - 4)
      // / 8 = 5. The default 1024 x 512 strip has 8 x 4 = 32 cells, so green peaks at 252 and
      // never wraps.
      p[1] = static_cast<uint8_t>((8 * cell + 4) & 0xff);
      p[2] = 100;
    }
  }
  return picture;
}

int FixtureImageOf(uint8_t r, uint8_t g, uint8_t b) {
  // Rejects any colour off the pattern: blue must be 100, red a multiple of 40 from 40 to 160,
  // green 4 above a multiple of 8; (80, 44, 100) gives image 1.
  if (b != 100 || r % 40 != 0 || r < 40 || r > 160 || g % 8 != 4) return -1;
  return r / 40 - 1;
}

int FixtureCellOf(uint8_t r, uint8_t g, uint8_t b) {
  if (FixtureImageOf(r, g, b) < 0) return -1;
  return (g - 4) / 8;
}

bool WriteFixtureStrips(const std::string& directory, std::string* error) {
  for (int i = 0; i < 4; ++i) {
    // File i gets image i at the default size; the first failure stops the loop and leaves the
    // files already written in place.
    if (!strip_art::WritePng(directory + "/" + kDemoStripFiles[i], FixtureStrip(i), error)) {
      return false;
    }
  }
  return true;
}

TScratchDir::TScratchDir() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/demo_test.XXXXXX";
  // mkdtemp fills in the XXXXXX in place; on failure path_ stays empty, which the destructor reads
  // as nothing to remove.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TScratchDir::~TScratchDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code error;
  if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                                  error)) {
    return false;
  }
  // Keep the permission bits, so a copied program still runs.
  std::filesystem::permissions(to, std::filesystem::status(from).permissions(), error);
  // The copy has already succeeded here, so false now means the permission bits could not be set.
  return !error;
}

bool TruncateFileTo(const std::string& path, long size) {
  return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

long FileSize(const std::string& path) {
  struct stat st;
  // -1 marks a path stat cannot read.
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}
