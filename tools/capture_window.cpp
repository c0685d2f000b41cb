// Saves a window of the X display named by DISPLAY as a PNG file:
//   capture_window WINDOW_ID OUTPUT.png [--half]
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/strip_art.h"
#include "tools/x_capture.h"

namespace {

// A failed request shows as a failed capture, not as the end of the tool.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  const bool half = argc == 4 && std::strcmp(argv[3], "--half") == 0;
  if (argc != 3 && !half) {
    std::fprintf(stderr, "usage: %s WINDOW_ID OUTPUT.png [--half]\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const unsigned long window = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0') {
    std::fprintf(stderr, "capture_window: not a window id: %s\n", argv[1]);
    return 2;
  }
  XSetErrorHandler(IgnoreXError);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "capture_window: can't open the X display\n");
    return 1;
  }
  strip_art::Picture picture;
  std::string error;
  const bool captured = x_capture::CaptureWindow(display, window, &picture, &error);
  XCloseDisplay(display);
  if (!captured) {
    std::fprintf(stderr, "capture_window: window %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (half) picture = x_capture::HalveRgb(picture);
  if (!strip_art::WritePng(argv[2], picture, &error, strip_art::PngPacking::kSmall)) {
    std::fprintf(stderr, "capture_window: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
