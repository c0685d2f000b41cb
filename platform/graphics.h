// Graphics: driver selection, opening the window, clearing and presenting.
#pragma once

#include <string>

#include "platform/graphics_driver.h"

enum : int {
  GRAPHICS_BACKBUFFER = 2,  // a double-buffered window
};

// The OpenGL 2D drawing driver, made on the first call, the same one after.
TGraphicsDriver* OpenGLDrawingDriver();

// Makes `driver` current and `flags` the default flags ORed into every opening.
void SelectGraphicsDriver(TGraphicsDriver* driver, int flags);
TGraphicsDriver* CurrentGraphicsDriver();

// What an opening was asked for.
struct TGraphics {
  int width = 0, height = 0, depth = 0, hertz = 0, flags = 0;
};

// Opens the graphics through the current driver with a fresh drawing state,
// clears and presents twice, starts the frame pacer, clears the keyboard and
// registers CloseGraphics to run at exit. Null on failure, with the reason in
// LastGraphicsError().
TGraphics* OpenGraphics(int width, int height, int depth, int hertz, int flags);
const std::string& LastGraphicsError();

// The open graphics, or null.
TGraphics* CurrentGraphics();

// The driver the open graphics belong to, or null when none are open.
TGraphicsDriver* OpenGraphicsDriver();

// Closes the window and drops every texture; nothing when none is open.
void CloseGraphics();

// Fills the back buffer with the clear colour.
void ClearScreen();

// Presents the back buffer; sync -1 paces windowed graphics at their rate.
void PresentFrame(int sync);
