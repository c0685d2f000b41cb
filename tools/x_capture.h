// Reading a window's pixels back from the X server.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "tools/strip_art.h"

namespace x_capture {

// The window's current contents as an RGB picture; false with the reason.
bool CaptureWindow(Display* display, Window window, strip_art::Picture* picture,
                   std::string* error);

// The picture halved in both directions, each pixel the mean of four.
strip_art::Picture HalveRgb(const strip_art::Picture& picture);

}  // namespace x_capture
