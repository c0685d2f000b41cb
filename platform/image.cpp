// Images: pixmaps, cutting into cells, the cells' textures, and the strips
// the platform loads and keeps for the life of the process.
#include "platform/image.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/graphics_driver.h"
#include "platform/image_decoder.h"
#include "platform/image_mask.h"

namespace {

// Images made by LoadImageStrip. Never destroyed: they live until the process
// ends, and exit handlers that run after static destruction (closing the
// graphics forgets every image's frames) still find them.
std::vector<std::unique_ptr<TImage>>& Images() {
  static auto* const images = new std::vector<std::unique_ptr<TImage>>;
  return *images;
}

// A function-local static, made on first use; LoadImageStrip clears it and hands it to
// ReadImageStrip as the error string, so a failure writes its reason straight into it.
std::string& LastError() {
  static std::string error;
  return error;
}

// False with a reason when the cell arguments can't describe any cells.
bool CheckCellArguments(int cell_width, int cell_height, int first, int count, std::string* error) {
  // The checks run in this order and only the first failing one is reported: a 0 x 16 cell size
  // with a count of 0 reports the size, not the count.
  if (cell_width <= 0 || cell_height <= 0) {
    *error = "cell size " + std::to_string(cell_width) + " x " + std::to_string(cell_height) +
             " is not positive";
  } else if (count <= 0) {
    *error = "cell count " + std::to_string(count) + " is not positive";
  } else if (first < 0) {
    *error = "first cell " + std::to_string(first) + " is negative";
  } else {
    return true;
  }
  return false;
}

// Reads a whole regular file; false with a reason that doesn't name it.
bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // errno separates a missing file from other failures, such as a permission refusal, whose system
  // message is appended.
  if (!file) {
    *error = errno == ENOENT ? "no such file"
                             : std::string("can't be opened (") + std::strerror(errno) + ")";
    return false;
  }
  struct stat info {};
  // fstat on the open handle, so the type and size checks describe the same file that is then
  // read.
  if (fstat(fileno(file), &info) != 0) {
    *error = std::string("can't be read (") + std::strerror(errno) + ")";
  } else if (S_ISDIR(info.st_mode)) {
    *error = "is a directory";
  } else if (!S_ISREG(info.st_mode)) {
    *error = "is not a regular file";
  } else if (info.st_size == 0) {
    *error = "empty file";
  } else if (info.st_size > kMaxImageFileBytes) {
    *error = "larger than " + std::to_string(kMaxImageFileBytes >> 20) +
             " MB, the most a picture file may have";
  } else {
    // The buffer takes the size fstat gave; a read that returns fewer bytes fails instead of
    // leaving a partial picture.
    bytes->resize(static_cast<size_t>(info.st_size));
    if (std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size()) {
      std::fclose(file);
      return true;
    }
    *error = "can't be read (it ended early or failed)";
  }
  // Every failure after a successful open closes the file here; the success path closes it before
  // returning.
  std::fclose(file);
  return false;
}

}  // namespace

TPixmap TPixmap::Create(int width, int height, TPixelFormat format) {
  TPixmap pixmap;
  pixmap.width = width;
  pixmap.height = height;
  pixmap.format = format;
  // The format's enum value is its bytes per pixel, and rows have no padding: a 10-pixel-wide RGB
  // pixmap has a pitch of 30 and 30 * height zeroed bytes.
  pixmap.pitch = width * static_cast<int>(format);
  pixmap.pixels.assign(static_cast<size_t>(pixmap.pitch) * static_cast<size_t>(height), 0);
  return pixmap;
}

int ResolveImageFlags(int flags) {
  // -1 becomes 3 (masked and filtered); any other value, 0 included, passes unchanged.
  return flags == IMAGE_DEFAULT_FLAGS ? (IMAGE_MASKED | IMAGE_FILTERED) : flags;
}

TImageFrame* TImage::Frame(int cell, TGraphicsDriver& driver) {
  if (cell < 0 || cell >= CellCount()) return nullptr;
  // Keeps one slot per cell even if the vectors were changed apart; LoadAnim already sizes them
  // alike.
  if (frames.size() != pixmaps.size()) frames.resize(pixmaps.size());
  std::unique_ptr<TImageFrame>& slot = frames[static_cast<size_t>(cell)];
  // A slot is remade when empty (first use, or after ForgetFrames) or when its frame says its
  // context is gone; a null from the driver leaves the slot empty, so the next call tries again.
  if (!slot || !slot->IsLive())
    slot = driver.CreateFrame(pixmaps[static_cast<size_t>(cell)], flags);
  return slot.get();
}

void TImage::ForgetFrames() {
  for (auto& frame : frames) frame.reset();
}

std::unique_ptr<TImage> TImage::LoadAnim(const TPixmap& pixmap, int cell_width, int cell_height,
                                         int first, int count, int flags, std::string* error) {
  std::string reason;
  if (!CheckCellArguments(cell_width, cell_height, first, count, &reason)) {
    if (error) *error = reason;
    return nullptr;
  }
  // Only whole cells count; leftover pixels at the right and bottom are ignored. A 100 x 40
  // picture with 32 x 32 cells has 3 columns and 1 row, so 3 cells.
  const int columns = pixmap.width / cell_width;
  // Computed in 64 bits so that neither columns times rows nor first + count can overflow int.
  const int64_t cells = int64_t{columns} * (pixmap.height / cell_height);
  const int64_t needed = int64_t{first} + count;
  if (cells < needed) {
    if (error) {
      *error = std::to_string(pixmap.width) + " x " + std::to_string(pixmap.height) + " holds " +
               std::to_string(cells) + (cells == 1 ? " cell" : " cells") + " of " +
               std::to_string(cell_width) + " x " + std::to_string(cell_height) + ", " +
               std::to_string(needed) + (needed == 1 ? " is needed" : " are needed");
    }
    return nullptr;
  }

  auto image = std::make_unique<TImage>();
  image->width = cell_width;
  image->height = cell_height;
  image->flags = ResolveImageFlags(flags);
  // Masking applies only to pictures without alpha; an RGBA picture keeps its own alpha even when
  // IMAGE_MASKED is set.
  const bool masked = (image->flags & IMAGE_MASKED) != 0 && !pixmap.HasAlpha();
  image->pixmaps.reserve(static_cast<size_t>(count));
  for (int cell = first; cell < first + count; ++cell) {
    // With 3 columns of 32-pixel cells, cell 4 lies at x = 4 % 3 * 32 = 32 and y = 4 / 3 * 32 =
    // 32.
    const int x = cell % columns * cell_width;
    const int y = cell / columns * cell_height;
    image->pixmaps.push_back(masked ? CutMaskedCell(pixmap, x, y, cell_width, cell_height)
                                    : CutCell(pixmap, x, y, cell_width, cell_height));
  }
  // One empty slot per cell; Frame fills each on first draw.
  image->frames.resize(static_cast<size_t>(count));
  return image;
}

std::unique_ptr<TPixmap> DecodePixmap(const uint8_t* data, size_t size, std::string* error) {
  std::string reason;
  const std::vector<TImageDecoder>& decoders = ImageDecoders();
  if (size == 0) {
    reason = "empty file";
  } else if (static_cast<uint64_t>(size) > static_cast<uint64_t>(kMaxImageFileBytes)) {
    reason = "larger than " + std::to_string(kMaxImageFileBytes >> 20) +
             " MB, the most a picture file may have";
  } else if (decoders.empty()) {
    reason = "no image decoders are registered";
  } else {
    reason = "not a PNG, JPEG, BMP or TGA image";
    // Reverse order: with registration BMP, JPEG, PNG, TGA, a file is offered to TGA first and BMP
    // last.
    for (auto it = decoders.rbegin(); it != decoders.rend(); ++it) {
      if (!it->accepts(data, size)) continue;
      auto pixmap = std::make_unique<TPixmap>();
      if (it->decode(data, size, pixmap.get(), &reason)) return pixmap;
      // The first decoder that accepts decides the outcome: its reason is returned and no later
      // decoder is tried; when none accepts, the reason stays the format text above.
      break;
    }
  }
  if (error) *error = reason;
  return nullptr;
}

std::unique_ptr<TImage> ReadImageStrip(const std::string& path, int cell_width, int cell_height,
                                       int first_cell, int cell_count, int flags,
                                       std::string* error) {
  std::string reason;
  std::vector<uint8_t> bytes;
  std::unique_ptr<TPixmap> pixmap;
  std::unique_ptr<TImage> image;
  // Each step runs only if the one before succeeded, so `reason` holds the first failure,
  // including one from LoadAnim.
  if (CheckCellArguments(cell_width, cell_height, first_cell, cell_count, &reason) &&
      ReadFile(path, &bytes, &reason) &&
      (pixmap = DecodePixmap(bytes.data(), bytes.size(), &reason)) != nullptr) {
    image =
        TImage::LoadAnim(*pixmap, cell_width, cell_height, first_cell, cell_count, flags, &reason);
  }
  if (!image && error) *error = path + ": " + reason;
  return image;
}

TImage* LoadImageStrip(const std::string& path, int cell_width, int cell_height, int first_cell,
                       int cell_count, int flags) {
  std::string& error = LastError();
  // Cleared first, so that a success leaves the empty string LastImageError promises.
  error.clear();
  std::unique_ptr<TImage> image =
      ReadImageStrip(path, cell_width, cell_height, first_cell, cell_count, flags, &error);
  if (!image) return nullptr;
  // The kept image is owned by the never-destroyed list; the pointer stays valid when the vector
  // grows, since only the unique_ptrs move.
  Images().push_back(std::move(image));
  return Images().back().get();
}

void ForgetAllImageFrames() {
  for (auto& image : Images()) image->ForgetFrames();
}

const std::string& LastImageError() { return LastError(); }

// A null image gives 0, here and for the height.
int ImageCellWidth(const TImage* image) { return image ? image->width : 0; }

int ImageCellHeight(const TImage* image) { return image ? image->height : 0; }
