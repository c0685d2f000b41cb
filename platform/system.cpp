// Process start-up, exit handlers, ending the program, and small helpers.
#include "platform/system.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/image.h"
#include "platform/keyboard.h"

namespace {

bool g_started = false;
bool g_atexit_registered = false;

std::vector<std::function<void()>>& ExitHandlers() {
  // Never destroyed, so it is still there when the handlers run.
  static auto* const handlers = new std::vector<std::function<void()>>;
  return *handlers;
}

void RunExitHandlers() {
  auto& handlers = ExitHandlers();
  // One at a time from the back: a handler may add another, which runs next.
  while (!handlers.empty()) {
    std::function<void()> handler = std::move(handlers.back());
    handlers.pop_back();
    handler();
  }
}

}  // namespace

void StartPlatformModules() {
  if (g_started) return;
  g_started = true;
  RegisterImageDecoders();
  // Timer resolution: Linux has no system-wide setting to raise; the pacer
  // sleeps on absolute CLOCK_MONOTONIC deadlines, which the kernel keeps to
  // well under a millisecond, so there is nothing to set now or restore at
  // exit.
  // Graphics and drawing need nothing before OpenGraphics, which makes the
  // drawing state fresh; the keyboard is hooked to the event stream now so
  // no key event that arrives before the graphics open is lost.
  EnableKeyboard();
}

void AddExitHandler(std::function<void()> handler) {
  if (!handler) return;
  ExitHandlers().push_back(std::move(handler));
  if (!g_atexit_registered) {
    // For the other ways out (a return from main, exit called by a library).
    g_atexit_registered = true;
    std::atexit(RunExitHandlers);
  }
}

// The handlers run before std::exit, not from it: std::exit destroys the
// static objects made after the handlers were registered (such as the reason
// kept for the last failed image load) before it calls what std::atexit
// registered.
void EndProgram() {
  RunExitHandlers();
  std::exit(0);
}

void FailProgram(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  RunExitHandlers();
  std::exit(1);
}

bool ChangeToProgramDirectory(std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  std::vector<char> path(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) {
      *error = std::string("can't find the program's own file in /proc/self/exe: ") +
               std::strerror(errno);
      return false;
    }
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      break;
    }
    path.resize(path.size() * 2);  // the name may have been cut short
  }
  std::string directory(path.begin(), path.end());
  const size_t slash = directory.rfind('/');
  if (slash == std::string::npos) {
    *error = "the program's own file \"" + directory + "\" has no directory";
    return false;
  }
  directory.resize(slash == 0 ? 1 : slash);
  if (chdir(directory.c_str()) != 0) {
    *error =
        "can't change to the program's directory \"" + directory + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483649.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);  // the conversion truncates toward zero
}
