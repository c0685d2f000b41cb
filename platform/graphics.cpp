// Graphics: the current driver, opening and closing, clearing, presenting.
#include "platform/graphics.h"

#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/keyboard.h"
#include "platform/pacer.h"
#include "platform/system.h"

namespace {

TGraphicsDriver* g_driver = nullptr;       // the selected driver
TGraphicsDriver* g_open_driver = nullptr;  // the driver the open graphics belong to
int g_default_flags = 0;
TGraphics g_graphics;
bool g_open = false;
bool g_close_registered = false;
std::string g_error;
TFramePacer g_pacer;

}  // namespace

void SelectGraphicsDriver(TGraphicsDriver* driver, int flags) {
  g_driver = driver;
  g_default_flags = flags;
}

TGraphicsDriver* CurrentGraphicsDriver() { return g_driver; }

TGraphics* CurrentGraphics() { return g_open ? &g_graphics : nullptr; }

TGraphicsDriver* OpenGraphicsDriver() { return g_open_driver; }

const std::string& LastGraphicsError() { return g_error; }

TGraphics* OpenGraphics(int width, int height, int depth, int hertz, int flags) {
  g_error.clear();
  const std::string what = std::to_string(width) + " x " + std::to_string(height) + " graphics";
  if (!g_driver) {
    g_error = "can't open " + what + ": no graphics driver selected";
    return nullptr;
  }
  if (width <= 0 || height <= 0 || depth < 0 || hertz < 0) {
    g_error = "can't open " + what + ": size, depth or rate out of range";
    return nullptr;
  }
  CloseGraphics();  // one opening at a time

  flags |= g_default_flags;
  std::string why;
  if (!g_driver->OpenWindow(width, height, depth, hertz, flags, &why)) {
    g_error = "can't open " + what + " with the " + g_driver->Name() + " driver: " + why;
    return nullptr;
  }
  g_graphics = TGraphics{width, height, depth, hertz, flags};
  g_open = true;
  g_open_driver = g_driver;

  ResetDrawState(width, height);
  // Both buffers start out cleared; the first flip also turns off the wait
  // for the vertical blank, which the pacer replaces.
  const TDrawState& state = DrawState();
  for (int i = 0; i < 2; ++i) {
    g_driver->Clear(state.cls_r, state.cls_g, state.cls_b);
    g_driver->Flip(0);
  }
  g_pacer.Start(CurrentClock(), hertz);
  EnableKeyboard();

  if (!g_close_registered) {
    AddExitHandler(CloseGraphics);
    g_close_registered = true;
  }
  return &g_graphics;
}

void CloseGraphics() {
  if (!g_open) return;
  ForgetAllImageFrames();
  g_open_driver->CloseWindow();
  g_open = false;
  g_open_driver = nullptr;
}

void ClearScreen() {
  if (!g_open) return;
  const TDrawState& state = DrawState();
  g_open_driver->Clear(state.cls_r, state.cls_g, state.cls_b);
}

void PresentFrame(int sync) {
  if (!g_open) return;
  if (sync >= 0) {
    g_open_driver->Flip(sync);
  } else if (g_graphics.depth == 0 && g_graphics.hertz > 0) {
    g_pacer.Wait();  // windowed: our own schedule, no vertical-blank wait
    g_open_driver->Flip(0);
  } else {
    g_open_driver->Flip(1);  // full screen or no rate: the display's own pace
  }
}
