// Fixtures for the demo's tests: strips whose cells say which image and cell
// they are, and scratch directories to run the program in.
#pragma once

#include <cstdint>
#include <string>

#include "tools/strip_art.h"

// A strip for image `image` (0 to 3) of width x height pixels: every cell of
// 128 x 128 is one flat colour that no other cell of the four strips has,
// (40 * (image + 1), 8 * cell + 4, 100), never black, so masking keeps it.
strip_art::Picture FixtureStrip(int image, int width = 1024, int height = 512);

// What a fixture colour stands for; -1 for a colour no fixture cell has.
int FixtureImageOf(uint8_t r, uint8_t g, uint8_t b);
int FixtureCellOf(uint8_t r, uint8_t g, uint8_t b);

// The file names of the demo's strips, in scene order.
extern const char* const kDemoStripFiles[4];

// Writes the four fixture strips into `directory`; false with a reason.
bool WriteFixtureStrips(const std::string& directory, std::string* error);

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TScratchDir {
 public:
  TScratchDir();
  ~TScratchDir();
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Small file operations for breaking a copy of the program's files.
bool CopyFile(const std::string& from, const std::string& to);
bool TruncateFileTo(const std::string& path, long size);
long FileSize(const std::string& path);
