// Tiling one image cell across the viewport at the current drawing scale.
//
// Every value is worked out in double precision from its float and integer
// operands and rounded to float only where it is stored, so each stored value
// is the correctly rounded result of its whole expression; the two loop
// bounds are compared in double without being stored. The double-only
// helpers below keep the float overloads of fabs, floor and fmod out.
//
// Inputs without a finite grid draw nothing: a scaled cell size that is not a
// finite number above 0 (zero, negative zero, an infinite or NaN scale, an
// empty or negative cell) and a position, origin or handle that leaves the
// first column, first row or the fractions non-finite. When a step is too
// small to move a stored position, the copy at that position is drawn once
// and its row (or, for rows, the grid) ends there. At most MAX_TILE_COPIES
// copies are drawn. The origin is set to 0, 0 and restored in every case.
#include "demo/tiling/tile_image_cell_scaled.h"

#include <cmath>

#include "platform/draw.h"

namespace {

static_assert(sizeof(int) == sizeof(int32_t), "the drawing state's ints are 32-bit");

double Wide(float value) { return static_cast<double>(value); }
float Stored(double value) { return static_cast<float>(value); }
double Fabs(double value) { return std::fabs(value); }
double Floor(double value) { return std::floor(value); }
// fmod gives its first operand back whenever that is smaller in magnitude,
// the usual case here; answering that first saves the library call.
double Fmod(double value, double divisor) {
  if (std::fabs(value) < std::fabs(divisor)) return value;
  return std::fmod(value, divisor);
}

bool IsPositiveFinite(float value) { return value > 0.0f && std::isfinite(value); }

// The first column (row) from the offset of the alignment point's whole part,
// the cell size and the start value: from start up to, not including,
// start + size.
float FirstLine(float offset, float size, float start) {
  if (offset >= 0.0f) return Stored(Fmod(Wide(offset), Wide(size)) + Wide(start));
  const float r = Stored(Fmod(-Wide(offset), Wide(size)));
  if (r == 0.0f) return start;
  const float rest = Stored(Wide(size) - Wide(r));
  return Stored(Wide(rest) + Wide(start));
}

}  // namespace

void TileImageCellScaled(TImage* image, float x, float y, int32_t cell) {
  float sx = 0.0f, sy = 0.0f;
  GetDrawScale(sx, sy);
  int32_t vx = 0, vy = 0, vw = 0, vh = 0;
  GetDrawViewport(vx, vy, vw, vh);
  float ox = 0.0f, oy = 0.0f;
  GetDrawOrigin(ox, oy);
  float hx = 0.0f, hy = 0.0f;
  GetDrawHandle(hx, hy);
  const float ch = static_cast<float>(ImageCellHeight(image));
  const float cw = static_cast<float>(ImageCellWidth(image));

  // Scaled cell size; a negative scale gives the grid of its absolute value.
  const float w = Stored(Wide(cw) * Fabs(Wide(sx)));
  const float h = Stored(Wide(ch) * Fabs(Wide(sy)));

  // Start values: one pixel right of (below) a whole cell before the edge.
  const float start_x = Stored(static_cast<double>(vx) - Wide(w) + 1.0);
  const float start_y = Stored(static_cast<double>(vy) - Wide(h) + 1.0);

  // The origin, reduced modulo the cell size, joins the alignment point.
  const float rx = Stored(Fmod(Wide(ox), Wide(w)));
  const float ry = Stored(Fmod(Wide(oy), Wide(h)));
  const float px = Stored(Wide(x) + Wide(rx) - Wide(hx));
  const float py = Stored(Wide(y) + Wide(ry) - Wide(hy));

  // The fractions ride on every copy; the whole parts place the grid.
  const float fx = Stored(Wide(px) - Floor(Wide(px)));
  const float fy = Stored(Wide(py) - Floor(Wide(py)));
  const float dx = Stored(Floor(Wide(px)) - Wide(start_x));
  const float dy = Stored(Floor(Wide(py)) - Wide(start_y));

  const float tx = FirstLine(dx, w, start_x);
  const float ty = FirstLine(dy, h, start_y);

  // Summed wide: the viewport setter keeps these sums within int range, where
  // they equal the 32-bit sums.
  const float right = static_cast<float>(static_cast<int64_t>(vx) + vw);
  const float bottom = static_cast<float>(static_cast<int64_t>(vy) + vh);

  SetDrawOrigin(0.0f, 0.0f);

  const bool finite_grid = IsPositiveFinite(w) && IsPositiveFinite(h) && std::isfinite(tx) &&
                           std::isfinite(ty) && std::isfinite(fx) && std::isfinite(fy);
  const double column_end = Wide(right) + Wide(w);
  const double row_end = Wide(bottom) + Wide(h);
  // Every row has the same columns: with none, there is nothing to draw.
  if (finite_grid && Wide(tx) < column_end) {
    // In the loops each stored value is the sum of two floats. A double holds
    // more than twice a float's precision, so rounding the double sum to float
    // gives exactly the float sum: the loops add in float, which is cheaper.
    int64_t drawn = 0;
    for (float cy = ty; Wide(cy) < row_end;) {
      const float copy_y = cy + fy;
      for (float cx = tx; Wide(cx) < column_end;) {
        if (drawn == MAX_TILE_COPIES) break;
        DrawImageCell(image, cx + fx, copy_y, cell);
        ++drawn;
        const float next_x = cx + w;
        if (!(next_x > cx)) break;  // the step no longer moves the column
        cx = next_x;
      }
      const float next_y = cy + h;
      if (drawn == MAX_TILE_COPIES || !(next_y > cy)) break;
      cy = next_y;
    }
  }

  SetDrawOrigin(ox, oy);
}
