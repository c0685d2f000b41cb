// The current 2D drawing state, and drawing image cells through it.
//
// All geometry is worked out here, in double precision, and handed to the
// current graphics driver as quads in window pixels; the driver only fills
// pixels. Nothing is drawn while no graphics are open.
#include "platform/draw.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/graphics.h"
#include "platform/graphics_driver.h"

TDrawState draw_internal::g_state;
using draw_internal::g_state;

namespace {

// Scale and rotation make the 2 x 2 transform. Right angles give exact
// values, so a rotation of 90 degrees maps whole pixels to whole pixels.
void UpdateTransform() {
  double c = 1.0;
  double s = 0.0;
  const double turn = std::fmod(static_cast<double>(g_state.tform_rot), 360.0);
  const double degrees = turn < 0.0 ? turn + 360.0 : turn;
  if (degrees == 90.0) {
    c = 0.0;
    s = 1.0;
  } else if (degrees == 180.0) {
    c = -1.0;
  } else if (degrees == 270.0) {
    c = 0.0;
    s = -1.0;
  } else if (degrees != 0.0) {  // NaN and infinities land here and stay NaN
    const double radians = degrees * (3.14159265358979323846 / 180.0);
    c = std::cos(radians);
    s = std::sin(radians);
  }
  const double sx = g_state.tform_scale_x;
  const double sy = g_state.tform_scale_y;
  // y grows downward, so a positive angle turns image x towards screen y.
  g_state.tform_ix = static_cast<float>(c * sx);
  g_state.tform_iy = static_cast<float>(s * sx);
  g_state.tform_jx = static_cast<float>(-s * sy);
  g_state.tform_jy = static_cast<float>(c * sy);
}

// The driver to draw with, or null while no graphics are open.
TGraphicsDriver* DrawingDriver() { return OpenGraphicsDriver(); }

TRenderState CurrentRenderState() {
  TRenderState render;
  render.blend_mode = g_state.blend_mode;
  render.color_r = g_state.color_r;
  render.color_g = g_state.color_g;
  render.color_b = g_state.color_b;
  render.alpha = g_state.alpha;
  render.viewport_x = g_state.viewport_x;
  render.viewport_y = g_state.viewport_y;
  render.viewport_w = g_state.viewport_w;
  render.viewport_h = g_state.viewport_h;
  return render;
}

// A length that keeps start + length within the int range.
int ClampLength(int start, int length) {
  if (length < 0) return 0;
  const int room =
      start > 0 ? std::numeric_limits<int>::max() - start : std::numeric_limits<int>::max();
  return length < room ? length : room;
}

// The edge of the grid line at `align` + k * `pitch` that lies in
// (`edge` - `pitch`, `edge`].
double FirstGridLine(double align, int edge, int pitch) {
  double offset = std::fmod(align - edge, static_cast<double>(pitch));
  if (offset > 0.0) offset -= pitch;
  return edge + offset;
}

}  // namespace

void ResetDrawState(int width, int height) {
  g_state = TDrawState{};
  SetDrawViewport(0, 0, width, height);
}

void SetDrawBlend(int mode) {
  if (mode == SOLIDBLEND || mode == ALPHABLEND) g_state.blend_mode = mode;
}

void SetDrawRotation(float degrees) {
  g_state.tform_rot = degrees;
  UpdateTransform();
}

void SetDrawScale(float x, float y) {
  g_state.tform_scale_x = x;
  g_state.tform_scale_y = y;
  UpdateTransform();
}

void SetDrawViewport(int x, int y, int width, int height) {
  g_state.viewport_x = x;
  g_state.viewport_y = y;
  g_state.viewport_w = ClampLength(x, width);
  g_state.viewport_h = ClampLength(y, height);
}

void DrawImageCell(TImage* image, float x, float y, int cell) {
  TGraphicsDriver* driver = DrawingDriver();
  if (!driver || !image) return;
  TImageFrame* frame = image->Frame(cell, *driver);
  if (!frame) return;

  const double px = static_cast<double>(x) + g_state.origin_x;
  const double py = static_cast<double>(y) + g_state.origin_y;
  const double u0 = -static_cast<double>(image->handle_x);
  const double v0 = -static_cast<double>(image->handle_y);
  const double u1 = u0 + image->width;
  const double v1 = v0 + image->height;
  const double us[4] = {u0, u1, u1, u0};  // TL, TR, BR, BL
  const double vs[4] = {v0, v0, v1, v1};
  TQuad quad;
  for (int i = 0; i < 4; ++i) {
    const float qx = static_cast<float>(px + us[i] * g_state.tform_ix + vs[i] * g_state.tform_jx);
    const float qy = static_cast<float>(py + us[i] * g_state.tform_iy + vs[i] * g_state.tform_jy);
    if (!std::isfinite(qx) || !std::isfinite(qy)) return;
    quad.corner[i] = TPoint{qx, qy};
  }
  driver->DrawQuad(*frame, quad, CurrentRenderState());
}

void TileImageCell(TImage* image, float x, float y, int cell) {
  TGraphicsDriver* driver = DrawingDriver();
  if (!driver || !image) return;
  const int cw = image->width;
  const int ch = image->height;
  const TDrawState& s = g_state;
  if (cw <= 0 || ch <= 0 || s.viewport_w <= 0 || s.viewport_h <= 0) return;
  const double ax = static_cast<double>(x) + s.origin_x - image->handle_x;
  const double ay = static_cast<double>(y) + s.origin_y - image->handle_y;
  if (!std::isfinite(ax) || !std::isfinite(ay)) return;
  TImageFrame* frame = image->Frame(cell, *driver);
  if (!frame) return;

  // The grid's first line at or left of (above) the viewport's edge; whole
  // cells of at least one pixel keep both loops short and exact.
  const double left = FirstGridLine(ax, s.viewport_x, cw);
  const double top = FirstGridLine(ay, s.viewport_y, ch);
  const double right = static_cast<double>(s.viewport_x) + s.viewport_w;
  const double bottom = static_cast<double>(s.viewport_y) + s.viewport_h;
  const TRenderState render = CurrentRenderState();
  int64_t drawn = 0;
  for (int64_t row = 0;; ++row) {
    const double y0 = top + static_cast<double>(row * ch);
    if (y0 >= bottom) break;
    for (int64_t column = 0;; ++column) {
      const double x0 = left + static_cast<double>(column * cw);
      if (x0 >= right) break;
      if (drawn == MAX_TILE_COPIES) return;
      const float l = static_cast<float>(x0);
      const float t = static_cast<float>(y0);
      const float r = static_cast<float>(x0 + cw);
      const float b = static_cast<float>(y0 + ch);
      TQuad quad;
      quad.corner[0] = TPoint{l, t};
      quad.corner[1] = TPoint{r, t};
      quad.corner[2] = TPoint{r, b};
      quad.corner[3] = TPoint{l, b};
      driver->DrawQuad(*frame, quad, render);
      ++drawn;
    }
  }
}
