// OpenGLDrawingDriver() for test programs linked without platform_sdl: it
// returns a recording driver, so the demo runs unchanged with no window.
#include "tests/support/demo_link_seam.h"

#include "platform/graphics.h"

TRecordingDriver& SeamRecordingDriver() {
  // Never destroyed: exit handlers may still close the graphics through it.
  static TRecordingDriver* const driver = new TRecordingDriver;
  return *driver;
}

TGraphicsDriver* OpenGLDrawingDriver() { return &SeamRecordingDriver(); }
