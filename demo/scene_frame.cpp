// One frame of a scene: the three tiled layers of one image.
#include "demo/scene_frame.h"

#include "demo/frame_counters.h"
#include "demo/tiling/tile_image_cell_scaled.h"
#include "platform/draw.h"
#include "platform/graphics.h"

void DrawSceneFrame(TImage* image, float& a, float& b) {
  AdvanceFrameCounters(a, b);
  ClearScreen();
  // Each cell number is worked out right before the draw that uses it.
  SetDrawBlend(ALPHABLEND);
  TileImageCell(image, 0.0f, 0.0f, CounterCell(a));
  SetDrawBlend(ALPHABLEND);
  SetDrawScale(2.0f, 2.0f);
  TileImageCellScaled(image, 0.0f, 0.0f, CounterCell(b));
  SetDrawBlend(ALPHABLEND);
  SetDrawScale(4.0f, 4.0f);
  TileImageCellScaled(image, 0.0f, 0.0f, CounterCell(b));
}
