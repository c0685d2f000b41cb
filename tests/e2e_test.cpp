// The real program in a private X server: its window, its scenes under
// Space, its end under Escape, and its refusal of broken image files. Keys
// go in through xdotool; pictures come back through XGetImage.
#include <gtest/gtest.h>
// gtest first: Xlib's macros (None, Bool, ...) would break its headers.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/demo_fixtures.h"
#include "tests/support/xvfb.h"
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "tools/x_capture.h"
// clang-format on

namespace {

testing::Environment* const kXvfb = testing::AddGlobalTestEnvironment(new TXvfbEnvironment);

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char* const kTitle = "Vantorel Application";

std::string ProgramDirectory() {
  const std::string program = DEMO_PROGRAM;
  return program.substr(0, program.rfind('/'));
}

// Polls `done` every 20 ms until it holds or `timeout` has passed.
bool WaitFor(const std::function<bool()>& done, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

// Runs a command to its end; true when it exited with 0.
bool RunCommand(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program, started from its file with no arguments, its stderr kept.
class TProgram {
 public:
  explicit TProgram(const std::string& path) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDERR_FILENO);
      // Started from elsewhere: the program must find its files by itself.
      if (chdir("/") != 0) _exit(126);
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    err_fd_ = fds[0];
    fcntl(err_fd_, F_SETFL, O_NONBLOCK);
  }
  ~TProgram() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (err_fd_ >= 0) close(err_fd_);
  }
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  bool Started() const { return pid_ > 0; }

  // Whether it has ended; then its exit code (-1 after a signal).
  bool Ended() {
    if (ended_ || pid_ <= 0) return ended_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return ended_;
  }
  bool WaitForEnd(milliseconds timeout) {
    return WaitFor([this] { return Ended(); }, timeout);
  }
  int exit_code() const { return exit_code_; }
  int signal() const { return signal_; }

  const std::string& Stderr() {
    char buffer[4096];
    ssize_t n;
    while ((n = read(err_fd_, buffer, sizeof buffer)) > 0) err_.append(buffer, n);
    return err_;
  }

 private:
  pid_t pid_ = -1;
  int err_fd_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
  int signal_ = 0;
  std::string err_;
};

// Windows come and go while the test looks at them; a request about one
// that has just gone fails, which is no reason to end the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class E2eTest : public ::testing::Test {
 protected:
  // One connection for the whole run: with a client always there, the
  // server never resets between tests (a reset refuses connections for a
  // moment).
  static void SetUpTestSuite() {
    XSetErrorHandler(IgnoreXError);
    if (!display_) display_ = XOpenDisplay(nullptr);
  }
  void SetUp() override { ASSERT_NE(display_, nullptr) << "no X display"; }

  // The viewable top-level window with the program's title, or 0.
  Window FindWindow() {
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children,
                    &count)) {
      return 0;
    }
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes;
      if (XFetchName(display_, children[i], &name) && name) {
        if (std::string(name) == kTitle &&
            XGetWindowAttributes(display_, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
          found = children[i];
        }
        XFree(name);
      }
    }
    if (children) XFree(children);
    return found;
  }

  Window WaitForWindow(TProgram& program) {
    Window window = 0;
    WaitFor([&] { return (window = FindWindow()) != 0 || program.Ended(); }, milliseconds(30000));
    return window;
  }

  strip_art::Picture Capture(Window window) {
    strip_art::Picture picture;
    std::string error;
    EXPECT_TRUE(x_capture::CaptureWindow(display_, window, &picture, &error)) << error;
    return picture;
  }

  // Keys go to the program's window: focus it, then type.
  bool Key(Window window, const std::vector<std::string>& action) {
    if (!RunCommand({"xdotool", "windowfocus", "--sync", std::to_string(window)})) return false;
    std::vector<std::string> args = {"xdotool"};
    args.insert(args.end(), action.begin(), action.end());
    return RunCommand(args);
  }

  // Escape held long enough to be down at a test after a present.
  bool HoldEscape(Window window) {
    if (!Key(window, {"keydown", "Escape"})) return false;
    std::this_thread::sleep_for(milliseconds(300));
    // The program may be gone already, and its window with it.
    return RunCommand({"xdotool", "keyup", "Escape"});
  }

  static Display* display_;
};

Display* E2eTest::display_ = nullptr;

// What fixture strip and cell the window shows at x, y (the top layer's
// cell there: the fixture cells are opaque); -1 for none.
std::pair<int, int> FixtureAt(const strip_art::Picture& p, int x, int y) {
  if (x >= p.width || y >= p.height) return {-1, -1};
  const uint8_t* px = p.pixels.data() + (static_cast<size_t>(y) * p.width + x) * 3;
  return {FixtureImageOf(px[0], px[1], px[2]), FixtureCellOf(px[0], px[1], px[2])};
}

// With strips whose every cell is one known colour, the window tells which
// image and cell it shows: Space walks the four images round, the cells
// animate, and Escape ends the program with exit code 0.
TEST_F(E2eTest, WindowScenesAndEscape) {
  TScratchDir dir;
  ASSERT_TRUE(CopyFile(DEMO_PROGRAM, dir.File("tiledemo")));
  std::string error;
  ASSERT_TRUE(WriteFixtureStrips(dir.path(), &error)) << error;

  TProgram program(dir.File("tiledemo"));
  ASSERT_TRUE(program.Started());
  const Window window = WaitForWindow(program);
  ASSERT_NE(window, 0u) << "no window titled \"" << kTitle << "\"; stderr: " << program.Stderr();

  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display_, window, &attributes));
  EXPECT_EQ(attributes.width, 800);
  EXPECT_EQ(attributes.height, 600);

  // The image shown, as soon as all the window shows one image.
  auto image_shown = [&]() -> int {
    const strip_art::Picture p = Capture(window);
    const int image = FixtureAt(p, 400, 300).first;
    for (const auto& [x, y] : {std::pair{5, 5}, {795, 5}, {5, 595}, {795, 595}}) {
      if (FixtureAt(p, x, y).first != image) return -1;
    }
    return image;
  };

  int shown = -1;
  ASSERT_TRUE(WaitFor([&] { return (shown = image_shown()) == 0; }, milliseconds(10000)))
      << "first picture shows image " << shown;

  // The cells move on while the scene stays.
  std::vector<int> cells;
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto [image, cell] = FixtureAt(Capture(window), 400, 300);
        EXPECT_EQ(image, 0);
        if (cells.empty() || cells.back() != cell) cells.push_back(cell);
        return cells.size() >= 3;
      },
      milliseconds(5000)))
      << "the tiles don't animate";

  for (int next : {1, 2, 3, 0}) {
    ASSERT_TRUE(Key(window, {"key", "space"}));
    EXPECT_TRUE(WaitFor([&] { return (shown = image_shown()) == next; }, milliseconds(5000)))
        << "after Space expected image " << next << ", the window shows " << shown;
    // One press, one scene: the picture stays on that image.
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_EQ(image_shown(), next);
  }

  ASSERT_TRUE(HoldEscape(window));
  ASSERT_TRUE(program.WaitForEnd(milliseconds(10000))) << "Escape didn't end the program";
  EXPECT_EQ(program.signal(), 0);
  EXPECT_EQ(program.exit_code(), 0) << program.Stderr();
}

// The program as built, with its own strips: a lively picture that changes
// from frame to frame and from scene to scene.
TEST_F(E2eTest, BuiltProgramShowsItsStrips) {
  TProgram program(DEMO_PROGRAM);
  ASSERT_TRUE(program.Started());
  const Window window = WaitForWindow(program);
  ASSERT_NE(window, 0u) << "stderr: " << program.Stderr();
  // Wait for a first frame with something on it.
  strip_art::Picture first;
  auto lit_fraction = [](const strip_art::Picture& p) {
    size_t lit = 0;
    for (size_t i = 0; i + 2 < p.pixels.size(); i += 3) {
      if (p.pixels[i] + p.pixels[i + 1] + p.pixels[i + 2] > 60) ++lit;
    }
    return static_cast<double>(lit) / static_cast<double>(p.pixels.size() / 3);
  };
  ASSERT_TRUE(
      WaitFor([&] { return lit_fraction(first = Capture(window)) > 0.2; }, milliseconds(10000)));
  for (int scene = 0; scene < 4; ++scene) {
    const strip_art::Picture a = Capture(window);
    std::this_thread::sleep_for(milliseconds(100));
    const strip_art::Picture b = Capture(window);
    EXPECT_GT(lit_fraction(a), 0.2) << "scene " << scene + 1 << " is mostly dark";
    EXPECT_LT(lit_fraction(a), 0.995) << "scene " << scene + 1 << " has no see-through parts";
    EXPECT_NE(a.pixels, b.pixels) << "scene " << scene + 1 << " doesn't animate";
    ASSERT_TRUE(Key(window, {"key", "space"}));
    std::this_thread::sleep_for(milliseconds(100));
  }
  ASSERT_TRUE(HoldEscape(window));
  ASSERT_TRUE(program.WaitForEnd(milliseconds(10000)));
  EXPECT_EQ(program.exit_code(), 0) << program.Stderr();
}

// A copy of the program whose one strip is broken ends by itself, saying
// which file is wrong.
struct BrokenCase {
  const char* name;
  const char* file;
  void (*damage)(const std::string& path);
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class E2eBrokenFileTest : public E2eTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(E2eBrokenFileTest, EndsWithAMessageNamingTheFile) {
  TScratchDir dir;
  ASSERT_TRUE(CopyFile(DEMO_PROGRAM, dir.File("tiledemo")));
  for (const char* name : kDemoStripFiles) {
    ASSERT_TRUE(CopyFile(ProgramDirectory() + "/" + name, dir.File(name))) << name;
  }
  GetParam().damage(dir.File(GetParam().file));

  TProgram program(dir.File("tiledemo"));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.WaitForEnd(milliseconds(30000))) << "still running";
  EXPECT_EQ(program.signal(), 0);
  EXPECT_NE(program.exit_code(), 0);
  EXPECT_NE(program.Stderr().find(GetParam().file), std::string::npos)
      << "stderr: " << program.Stderr();
}

const BrokenCase kBrokenCases[] = {
    {"Missing", "test17.png", [](const std::string& path) { unlink(path.c_str()); }},
    {"Truncated", "test3.png",
     [](const std::string& path) { TruncateFileTo(path, FileSize(path) / 3); }},
    {"TooSmall", "test18.png",
     [](const std::string& path) {
       std::string error;
       strip_art::WritePng(path, FixtureStrip(3, 512, 512), &error);
     }},
};

INSTANTIATE_TEST_SUITE_P(Files, E2eBrokenFileTest, ::testing::ValuesIn(kBrokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& c) {
                           return std::string(c.param.name);
                         });

}  // namespace
