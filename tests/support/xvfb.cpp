// Starting and stopping a private Xvfb.
#include "tests/support/xvfb.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kStartTimeoutMs = 30000;

// Waits up to `timeout_ms` for the child to end; true when it has.
bool WaitForExit(pid_t pid, int timeout_ms) {
  for (int waited = 0;; waited += 10) {
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (waited >= timeout_ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

bool TXvfb::Start(std::string* error) {
  Stop();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = std::string("Xvfb: can't make a pipe: ") + std::strerror(errno);
    return false;
  }
  // Everything the child needs is made before the fork: between fork and
  // exec only async-signal-safe calls.
  constexpr int kChildFd = 9;  // where the server writes its display number
  const std::string fd_text = std::to_string(kChildFd);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    *error = std::string("Xvfb: can't fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    // The server goes when the test process goes, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    if (fds[1] == kChildFd) {
      fcntl(kChildFd, F_SETFD, 0);  // keep it open across exec
    } else if (dup2(fds[1], kChildFd) < 0) {
      _exit(127);
    }
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) _exit(127);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // -noreset: by default the server resets when its last client leaves
    // and refuses connections meanwhile, which a test that closes its window
    // and opens the next one at once would run into.
    execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", "1280x1024x24",
           "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  pid_ = pid;

  // Xvfb writes the display number once it listens.
  std::string number;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  bool done = false;
  while (!done) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;  // the server closed the pipe: it has ended
    for (ssize_t i = 0; i < n && !done; ++i) {
      if (buffer[i] == '\n') {
        done = true;
      } else {
        number += buffer[i];
      }
    }
  }
  close(fds[0]);
  if (!done || number.empty()) {
    *error = "Xvfb did not start (is it installed?): no display number within " +
             std::to_string(kStartTimeoutMs / 1000) + " s";
    Stop();
    return false;
  }
  display_ = ":" + number;

  for (const char* name :
       {"DISPLAY", "SDL_VIDEODRIVER", "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER"}) {
    const char* old = std::getenv(name);
    saved_env_.push_back({name, {old != nullptr, old ? old : ""}});
  }
  setenv("DISPLAY", display_.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);  // this server, not whatever else SDL may find
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);

  for (int tries = 0;; ++tries) {
    if (::Display* x = XOpenDisplay(display_.c_str())) {
      XCloseDisplay(x);
      return true;
    }
    if (tries * 20 >= kStartTimeoutMs) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  *error = "Xvfb on " + display_ + " takes no connections";
  Stop();
  return false;
}

void TXvfb::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (!WaitForExit(pid_, 5000)) {
      kill(pid_, SIGKILL);
      WaitForExit(pid_, 5000);
    }
    pid_ = -1;
  }
  for (const auto& [name, old] : saved_env_) {
    if (old.first) {
      setenv(name.c_str(), old.second.c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  saved_env_.clear();
  display_.clear();
}

void TXvfbEnvironment::SetUp() {
  std::string error;
  ASSERT_TRUE(server_.Start(&error)) << error;
}

void TXvfbEnvironment::TearDown() { server_.Stop(); }
