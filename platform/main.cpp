// The program's entry point: the platform's start-up, then the demo.
#include <string>

#include "demo/demo_main.h"
#include "platform/event.h"
#include "platform/sdl_events.h"
#include "platform/system.h"

int main() {
  // The demo's image files are named relative to the executable.
  std::string error;
  if (!ChangeToProgramDirectory(&error)) FailProgram(error);
  // No signal handlers are installed here or anywhere else in the platform
  // (the OpenGL driver tells SDL not to install its own), so Ctrl+C and
  // SIGTERM end the program as they end any process.
  SetEventSource(&SdlEventSource());
  return DemoMain();
}
