// A graphics driver for tests: it opens no window and keeps every call made
// to it, in order, so a test can see what was drawn, with which cell, where
// and how.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics_driver.h"
#include "platform/image.h"

// The texture the recording driver makes for a cell: it remembers the pixmap
// it was made from, which names the image and cell (see TRecordedCall::CellOf).
class TRecordedFrame : public TImageFrame {
 public:
  TRecordedFrame(const TPixmap* source, int image_flags, int serial)
      : pixmap(source), flags(image_flags), id(serial) {}
  const TPixmap* pixmap;
  int flags;
  int id;  // 0 for the driver's first frame, 1 for the next, ...
};

enum class TCallKind { OpenWindow, CloseWindow, Clear, DrawQuad, Flip };

// One call to the driver; only the fields of its kind are filled in.
struct TRecordedCall {
  TCallKind kind = TCallKind::Clear;
  // OpenWindow
  int width = 0, height = 0, depth = 0, hertz = 0, flags = 0;
  bool opened = false;  // false when the driver was told to fail
  // Clear
  uint8_t r = 0, g = 0, b = 0;
  // DrawQuad
  const TPixmap* pixmap = nullptr;  // the pixmap the quad's frame was made from
  int frame_id = -1;
  TQuad quad;
  TRenderState state;
  // Flip
  int swap_interval = 0;

  // The cell of `image` this quad shows, or -1 when it shows none of its cells.
  int CellOf(const TImage& image) const;
};

class TRecordingDriver : public TGraphicsDriver {
 public:
  // With keep_calls false the driver only counts (see quad_count): a driver
  // that does next to nothing, for benchmarks and for very many quads.
  explicit TRecordingDriver(bool keep_calls = true) : keep_calls_(keep_calls) {}

  const char* Name() const override { return "recording"; }
  bool OpenWindow(int width, int height, int depth, int hertz, int flags,
                  std::string* error) override;
  void CloseWindow() override;
  std::unique_ptr<TImageFrame> CreateFrame(const TPixmap& pixmap, int image_flags) override;
  void Clear(uint8_t r, uint8_t g, uint8_t b) override;
  void DrawQuad(TImageFrame& frame, const TQuad& quad, const TRenderState& state) override;
  void Flip(int swap_interval) override;

  // Every later OpenWindow fails with `reason`; an empty reason lets them
  // succeed again.
  void FailOpenWindow(const std::string& reason) { open_failure_ = reason; }
  void KeepCalls(bool keep) { keep_calls_ = keep; }

  // The calls kept, oldest first.
  const std::vector<TRecordedCall>& calls() const { return calls_; }
  // The DrawQuad calls among them, in order.
  std::vector<TRecordedCall> Quads() const;
  // DrawQuad calls since construction or Forget, kept or not.
  int64_t quad_count() const { return quad_count_; }
  // CreateFrame calls since construction or Forget.
  int frames_created() const { return frames_created_; }
  bool window_open() const { return window_open_; }

  // Drops the calls and the counts; the window state and failure stay.
  void Forget();

 private:
  bool keep_calls_;
  std::string open_failure_;
  std::vector<TRecordedCall> calls_;
  int64_t quad_count_ = 0;
  int frames_created_ = 0;
  int next_frame_id_ = 0;
  bool window_open_ = false;
};

// An image of `cells` blank cells of width x height, with its own handle at
// 0, 0, for drawing through the driver without decoding a file.
std::unique_ptr<TImage> MakeBlankImage(int width, int height, int cells);
