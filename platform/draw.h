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

// The current state, read-only (tests and the graphics layer read it).
const TDrawState& DrawState();

// The fresh state of an opening of width x height pixels.
void ResetDrawState(int width, int height);

void SetDrawBlend(int mode);
void SetDrawRotation(float degrees);
void SetDrawScale(float x, float y);
void GetDrawScale(float& x, float& y);
void SetDrawViewport(int x, int y, int width, int height);
void GetDrawViewport(int& x, int& y, int& width, int& height);
void SetDrawOrigin(float x, float y);
void GetDrawOrigin(float& x, float& y);
void SetDrawHandle(float x, float y);
void GetDrawHandle(float& x, float& y);

// One cell through the current transform, at x, y plus the origin, less the
// image's own handle. Nothing when the image can't supply the cell.
void DrawImageCell(TImage* image, float x, float y, int cell);

// Copies of one cell at its own size with an identity transform, covering the
// viewport, one copy's top-left at x + origin - the image's handle.
void TileImageCell(TImage* image, float x, float y, int cell);
