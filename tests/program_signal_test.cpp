// The real program under a private X server: SIGTERM and SIGINT end it as
// they end any process, with the signal as its cause of death, while its
// window is open and its scenes run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/xvfb.h"

// Last: its macros (None, Bool, ...) would clash with the test framework.
#include <X11/Xlib.h>

namespace {

testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(new TXvfbEnvironment);

constexpr int kTimeoutMs = 30000;

// Whether a top-level window with this title exists.
bool HasWindowNamed(::Display* x, const char* title) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(x, children[i], &name) && name) {
      found = std::strcmp(name, title) == 0;
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

// Waits for the child to end; its wait status, or -1 after the timeout.
int WaitForExit(pid_t pid, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

class ProgramSignalTest : public testing::TestWithParam<int> {};

TEST_P(ProgramSignalTest, EndsTheProgram) {
  const int signal_number = GetParam();
  ::Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr) << "no X server";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(TILEDEMO_PATH, TILEDEMO_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  bool shown = false;
  int status = -1;
  for (int waited = 0; waited < kTimeoutMs && !shown; waited += 20) {
    shown = HasWindowNamed(x, "Vantorel Application");
    if (waitpid(pid, &status, WNOHANG) == pid) break;  // it ended by itself
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XCloseDisplay(x);
  if (!shown) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the program's window did not appear (status " << status << ")";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into the scenes
  ASSERT_EQ(kill(pid, signal_number), 0);
  status = WaitForExit(pid, 5000);  // a signal ends it at once
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the program survived signal " << signal_number;
  }
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), signal_number);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& param_info) {
                           return std::string(param_info.param == SIGTERM ? "Term" : "Int");
                         });

}  // namespace
