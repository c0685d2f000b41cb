// The demo's main routine: start-up, then four animated tiled scenes in turn,
// Space moving on to the next, Escape ending the program.
#include "demo/demo_main.h"

#include <string>

#include "demo/scene_frame.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/keyboard.h"
#include "platform/system.h"

namespace {

int32_t g_run_once = 0;

constexpr int kScenes = 4;
// Scene k shows the strip k, in this order.
constexpr const char* kStripFiles[kScenes] = {"test9.png", "test3.png", "test17.png", "test18.png"};

}  // namespace

int32_t DemoMain() {
  if (g_run_once != 0) return 0;
  g_run_once = 1;

  StartPlatformModules();
  SelectGraphicsDriver(OpenGLDrawingDriver(), GRAPHICS_BACKBUFFER);
  if (!OpenGraphics(800, 600, 0, 60, 0)) FailProgram(LastGraphicsError());

  // Every strip is tried, so one message names all the files that failed.
  TImage* images[kScenes] = {};
  std::string failures;
  for (int i = 0; i < kScenes; ++i) {
    images[i] = LoadImageStrip(kStripFiles[i], 128, 128, 0, 32, IMAGE_DEFAULT_FLAGS);
    if (!images[i]) {
      if (!failures.empty()) failures += '\n';
      failures += LastImageError();
    }
  }
  if (!failures.empty()) FailProgram(failures);

  // Shared by all scenes and never reset, so each scene counts on.
  float a = 0.0f;
  float b = 15.0f;

  for (int scene = 0;; scene = (scene + 1) % kScenes) {
    TImage* image = images[scene];
    // The Space test comes before every frame, so a press pending when the
    // scene begins ends it before it draws.
    while (KeyHitCount(KEY_SPACE) == 0) {
      DrawSceneFrame(image, a, b);
      PresentFrame(-1);
      if (KeyIsDown(KEY_ESCAPE) != 0) EndProgram();
    }
  }
}
