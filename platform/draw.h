// The current 2D drawing state and the operations that draw through it.
//
// Positions, origin, handle and scale are floats in window pixels; the
// viewport is whole pixels. Drawing needs open graphics; without them the
// drawing operations do nothing.
#pragma once

#include <cstdint>

#include "platform/image.h"

enum : int {
  SOLIDBLEND = 1,  // copied over, alpha ignored
  ALPHABLEND = 3,  // source x source alpha + destination x (1 - source alpha)
};

// The most copies one tiling call draws; a grid larger than that is cut off
// after this many copies, in drawing order (rows from the top, each from the
// left).
constexpr int MAX_TILE_COPIES = 1 << 22;

struct TDrawState {
  int blend_mode = SOLIDBLEND;
  uint8_t color_r = 255, color_g = 255, color_b = 255;
  float alpha = 1.0f;
  uint8_t cls_r = 0, cls_g = 0, cls_b = 0;
  float tform_rot = 0.0f;  // degrees, clockwise on screen
  float tform_scale_x = 1.0f, tform_scale_y = 1.0f;
  // The 2 x 2 transform made of scale and rotation: image x maps to
  // (tform_ix, tform_iy), image y to (tform_jx, tform_jy).
  float tform_ix = 1.0f, tform_iy = 0.0f, tform_jx = 0.0f, tform_jy = 1.0f;
  int viewport_x = 0, viewport_y = 0, viewport_w = 0, viewport_h = 0;
  float origin_x = 0.0f, origin_y = 0.0f;
  float handle_x = 0.0f, handle_y = 0.0f;  // the global handle
};

// The one current state. It is defined in draw.cpp and changed only through
// the setters below; it is declared here so that the getters, which tiling
// calls on every pass, compile inline.
namespace draw_internal {
extern TDrawState g_state;
}

// The current state, read-only (tests and the graphics layer read it).
inline const TDrawState& DrawState() { return draw_internal::g_state; }

// The fresh state of an opening of width x height pixels.
void ResetDrawState(int width, int height);

// Modes SOLIDBLEND and ALPHABLEND; any other value leaves the mode as it is.
void SetDrawBlend(int mode);
// Degrees, clockwise on screen (y grows downward); keeps the transform in step.
void SetDrawRotation(float degrees);
// Keeps the transform in step; negative values mirror.
void SetDrawScale(float x, float y);
inline void GetDrawScale(float& x, float& y) {
  x = draw_internal::g_state.tform_scale_x;
  y = draw_internal::g_state.tform_scale_y;
}
// A negative width or height is taken as 0, and both are cut so that x + width
// and y + height stay within the int range.
void SetDrawViewport(int x, int y, int width, int height);
inline void GetDrawViewport(int& x, int& y, int& width, int& height) {
  x = draw_internal::g_state.viewport_x;
  y = draw_internal::g_state.viewport_y;
  width = draw_internal::g_state.viewport_w;
  height = draw_internal::g_state.viewport_h;
}
inline void SetDrawOrigin(float x, float y) {
  draw_internal::g_state.origin_x = x;
  draw_internal::g_state.origin_y = y;
}
inline void GetDrawOrigin(float& x, float& y) {
  x = draw_internal::g_state.origin_x;
  y = draw_internal::g_state.origin_y;
}
inline void SetDrawHandle(float x, float y) {
  draw_internal::g_state.handle_x = x;
  draw_internal::g_state.handle_y = y;
}
inline void GetDrawHandle(float& x, float& y) {
  x = draw_internal::g_state.handle_x;
  y = draw_internal::g_state.handle_y;
}

// One cell through the current transform, at x, y plus the origin, less the
// image's own handle. Nothing when the image can't supply the cell or a corner
// of the quad is not a finite number.
void DrawImageCell(TImage* image, float x, float y, int cell);

// Copies of one cell at its own size with an identity transform, covering the
// viewport, one copy's top-left at x + origin - the image's handle; the state,
// scale and rotation included, is left as it is. Copies are drawn row by row
// from the top, each row from the left; a copy that would start at or beyond
// the viewport's right or bottom edge is not drawn. Nothing when that corner
// is not finite or the cell is empty.
void TileImageCell(TImage* image, float x, float y, int cell);
