// The seam between the 2D drawing layer and a rendering backend.
//
// The drawing layer works out every quad in window pixels and hands it over
// with the render state it must be drawn with; a driver only opens a window,
// makes textures, fills pixels and swaps. The OpenGL driver implements it for
// the program, a recording driver for the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/image.h"

// One corner of a quad, in window pixels (x right, y down).
struct TPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// The four corners of a cell after its transform, in the cell's own order:
// top-left, top-right, bottom-right, bottom-left. The driver maps them to the
// matching corners of the cell's texture.
struct TQuad {
  TPoint corner[4];
};

// Everything besides geometry that decides the pixels of a quad.
struct TRenderState {
  int blend_mode = 1;  // see SetDrawBlend
  uint8_t color_r = 255, color_g = 255, color_b = 255;
  float alpha = 1.0f;
  int viewport_x = 0, viewport_y = 0, viewport_w = 0, viewport_h = 0;  // scissor

  bool operator==(const TRenderState& o) const {
    return blend_mode == o.blend_mode && color_r == o.color_r && color_g == o.color_g &&
           color_b == o.color_b && alpha == o.alpha && viewport_x == o.viewport_x &&
           viewport_y == o.viewport_y && viewport_w == o.viewport_w && viewport_h == o.viewport_h;
  }
  bool operator!=(const TRenderState& o) const { return !(*this == o); }
};

class TGraphicsDriver {
 public:
  virtual ~TGraphicsDriver() = default;

  // Short name for messages ("OpenGL").
  virtual const char* Name() const = 0;

  // Opens a window (depth 0) or a full screen (depth > 0) with a context of
  // its own; `flags` already holds the default graphics flags. False with a
  // reason that says what could not be had.
  virtual bool OpenWindow(int width, int height, int depth, int hertz, int flags,
                          std::string* error) = 0;
  virtual void CloseWindow() = 0;

  // The texture of one cell; null when it can't be made.
  virtual std::unique_ptr<TImageFrame> CreateFrame(const TPixmap& pixmap, int image_flags) = 0;

  // Fills the whole back buffer with the colour.
  virtual void Clear(uint8_t r, uint8_t g, uint8_t b) = 0;

  // Draws `frame` stretched over `quad`, blended and clipped as `state` says.
  virtual void DrawQuad(TImageFrame& frame, const TQuad& quad, const TRenderState& state) = 0;

  // Shows the back buffer; `swap_interval` is the vertical-blank wait asked
  // for (0: none), applied where the backend offers the setting.
  virtual void Flip(int swap_interval) = 0;
};
