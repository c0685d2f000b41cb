// Images: decoded pixmaps, and images cut from them into equal cells.
//
// A TImage owns one TPixmap per cell and one texture slot per cell; the slot
// is filled by the current graphics driver the first time that cell is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Pixel layouts a decoder produces, 8 bits a channel, bytes in R, G, B(, A)
// order.
enum TPixelFormat {
  PF_RGB888 = 3,    // no alpha channel: the picture is opaque (or masked)
  PF_RGBA8888 = 4,  // straight (not premultiplied) alpha
};

struct TPixmap {
  int width = 0;
  int height = 0;
  TPixelFormat format = PF_RGBA8888;
  int pitch = 0;  // bytes from one row to the next
  std::vector<uint8_t> pixels;

  static TPixmap Create(int width, int height, TPixelFormat format);
  bool HasAlpha() const { return format == PF_RGBA8888; }
  int BytesPerPixel() const { return static_cast<int>(format); }
  uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * pitch; }
  const uint8_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * pitch; }
};

// Image flags. IMAGE_DEFAULT_FLAGS (-1) stands for IMAGE_MASKED | IMAGE_FILTERED.
enum : int {
  IMAGE_FILTERED = 1,  // linear filtering when drawn scaled
  IMAGE_MASKED = 2,    // black becomes transparent in pictures without alpha
  IMAGE_DEFAULT_FLAGS = -1,
};

// Turns IMAGE_DEFAULT_FLAGS into the flags it stands for; other values pass.
int ResolveImageFlags(int flags);

// A driver's texture for one cell. Drivers derive from it; the image owns it.
class TImageFrame {
 public:
  virtual ~TImageFrame() = default;
  // False once the context it was made in has gone; the image then makes a
  // new one.
  virtual bool IsLive() const { return true; }
};

class TGraphicsDriver;

class TImage {
 public:
  int width = 0;  // cell size in pixels
  int height = 0;
  float handle_x = 0.0f;  // the image's own handle, subtracted when drawn
  float handle_y = 0.0f;
  int flags = 0;                                     // resolved image flags
  std::vector<TPixmap> pixmaps;                      // one per cell
  std::vector<std::unique_ptr<TImageFrame>> frames;  // one slot per cell

  // Cuts `pixmap` into `count` cells of `cell_width` x `cell_height`, from
  // cell `first` on, left to right then top to bottom. Null when the picture
  // holds too few whole cells (reason in `error` when given).
  static std::unique_ptr<TImage> LoadAnim(const TPixmap& pixmap, int cell_width, int cell_height,
                                          int first, int count, int flags,
                                          std::string* error = nullptr);

  int CellCount() const { return static_cast<int>(pixmaps.size()); }

  // The texture of `cell` for `driver`, made on first use; null when the
  // image has no such cell or the driver could not make it.
  TImageFrame* Frame(int cell, TGraphicsDriver& driver);

  // Drops every texture, e.g. when the graphics close.
  void ForgetFrames();
};

// Registers the decoders once, in the order BMP, JPEG, PNG, TGA; a file is
// offered to them in the reverse order and the first that accepts it wins.
void RegisterImageDecoders();

// Decodes an in-memory file by its content. Null with a reason when no
// registered decoder accepts it or the picture is refused.
std::unique_ptr<TPixmap> DecodePixmap(const uint8_t* data, size_t size, std::string* error);

// Reads and decodes `path`, then cuts it with TImage::LoadAnim. Null when the
// file can't be opened or decoded or holds too few cells; LastImageError()
// then names the file and says what was wrong.
TImage* LoadImageStrip(const std::string& path, int cell_width, int cell_height, int first_cell,
                       int cell_count, int flags);

// LoadImageStrip's work without the keeping: the image goes to the caller;
// null with the reason, the file's name first, in `error`.
std::unique_ptr<TImage> ReadImageStrip(const std::string& path, int cell_width, int cell_height,
                                       int first_cell, int cell_count, int flags,
                                       std::string* error);

// Drops the textures of every image LoadImageStrip made; the graphics call it
// as they close, before the driver's context goes away.
void ForgetAllImageFrames();

// The reason the last failed LoadImageStrip gave ("" after a success).
const std::string& LastImageError();

int ImageCellWidth(const TImage* image);
int ImageCellHeight(const TImage* image);
