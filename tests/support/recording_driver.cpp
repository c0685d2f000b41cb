// A graphics driver for tests that keeps every call made to it.
#include "tests/support/recording_driver.h"

int TRecordedCall::CellOf(const TImage& image) const {
  for (size_t i = 0; i < image.pixmaps.size(); ++i) {
    // Matches by address, so only a quad drawn from this very image's pixmaps finds its cell; a
    // copy of the image gives -1.
    if (&image.pixmaps[i] == pixmap) return static_cast<int>(i);
  }
  return -1;
}

bool TRecordingDriver::OpenWindow(int width, int height, int depth, int hertz, int flags,
                                  std::string* error) {
  // A non-empty open_failure_ makes every open fail and hands that message back through error.
  const bool opened = open_failure_.empty();
  // Recorded before the outcome is acted on, so failed opens appear too, marked by opened.
  if (keep_calls_) {
    TRecordedCall call;
    call.kind = TCallKind::OpenWindow;
    call.width = width;
    call.height = height;
    call.depth = depth;
    call.hertz = hertz;
    call.flags = flags;
    call.opened = opened;
    calls_.push_back(call);
  }
  if (!opened) {
    if (error) *error = open_failure_;
    return false;
  }
  window_open_ = true;
  return true;
}

void TRecordingDriver::CloseWindow() {
  if (keep_calls_) {
    TRecordedCall call;
    call.kind = TCallKind::CloseWindow;
    calls_.push_back(call);
  }
  window_open_ = false;
}

std::unique_ptr<TImageFrame> TRecordingDriver::CreateFrame(const TPixmap& pixmap, int image_flags) {
  ++frames_created_;
  // Frames are counted and numbered even when calls are not kept; each holds a pointer to the
  // pixmap, which must outlive it.
  return std::make_unique<TRecordedFrame>(&pixmap, image_flags, next_frame_id_++);
}

void TRecordingDriver::Clear(uint8_t r, uint8_t g, uint8_t b) {
  if (!keep_calls_) return;
  TRecordedCall call;
  call.kind = TCallKind::Clear;
  call.r = r;
  call.g = g;
  call.b = b;
  calls_.push_back(call);
}

void TRecordingDriver::DrawQuad(TImageFrame& frame, const TQuad& quad, const TRenderState& state) {
  // Counted before the keep_calls_ check, so quad_count_ holds every draw either way.
  ++quad_count_;
  if (!keep_calls_) return;
  TRecordedCall call;
  call.kind = TCallKind::DrawQuad;
  // Frames from another driver show no cell of ours.
  if (const auto* recorded = dynamic_cast<const TRecordedFrame*>(&frame)) {
    call.pixmap = recorded->pixmap;
    call.frame_id = recorded->id;
  }
  call.quad = quad;
  call.state = state;
  calls_.push_back(call);
}

void TRecordingDriver::Flip(int swap_interval) {
  if (!keep_calls_) return;
  TRecordedCall call;
  call.kind = TCallKind::Flip;
  call.swap_interval = swap_interval;
  calls_.push_back(call);
}

std::vector<TRecordedCall> TRecordingDriver::Quads() const {
  // Copies of the DrawQuad calls only, in the order they were made.
  std::vector<TRecordedCall> quads;
  for (const TRecordedCall& call : calls_) {
    if (call.kind == TCallKind::DrawQuad) quads.push_back(call);
  }
  return quads;
}

void TRecordingDriver::Forget() {
  // Leaves next_frame_id_ and window_open_ alone, so frame ids stay distinct across a Forget.
  calls_.clear();
  quad_count_ = 0;
  frames_created_ = 0;
}

std::unique_ptr<TImage> MakeBlankImage(int width, int height, int cells) {
  auto image = std::make_unique<TImage>();
  image->width = width;
  image->height = height;
  image->flags = IMAGE_MASKED | IMAGE_FILTERED;
  const TPixmap blank =
      TPixmap::Create(width > 0 ? width : 0, height > 0 ? height : 0, PF_RGBA8888);
  image->pixmaps.assign(static_cast<size_t>(cells > 0 ? cells : 0), blank);
  image->frames.resize(image->pixmaps.size());
  return image;
}
