// The demo's start-up beside its two big parts measured alone, and the
// program's cost while it runs paced, all in one run under a private Xvfb
// with Mesa's software OpenGL:
//   DecodeFourStrips     loading the four strips: read, decode, cut, mask
//   OpenWindow           the OpenGL driver's 800 x 600 window and context
//   StartupToFirstFrame  the demo's own steps from platform start-up to its
//                        first frame presented (the same calls, in-process)
//   ProcessOpenWindow    a fresh process (this one, again) from exec until
//                        its window is open: the loader's and the GL's
//                        one-time work, which a program start pays
//   ProcessToFirstFrame  the program itself, from exec until X shows a frame
//   PacedRun             the program running paced: CPU and peak memory
// The summary at the end sets start-up against decode + window.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/scene_frame.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/system.h"
#include "tests/support/xvfb.h"
// After the gtest headers xvfb.h brings: Xlib's macros would break them.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

using Clock = std::chrono::steady_clock;

const char* const kStrips[4] = {"test9.png", "test3.png", "test17.png", "test18.png"};
constexpr int kInProcessIterations = 10;

std::string ProgramDirectory() {
  const std::string program = DEMO_PROGRAM;
  return program.substr(0, program.rfind('/'));
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "startup_bench: %s\n", message.c_str());
  std::exit(1);
}

// The same loads as the start-up's, with no graphics open; the platform keeps
// every image it loads, hence the fixed iteration counts.
void BM_DecodeFourStrips(benchmark::State& state) {
  RegisterImageDecoders();
  for (auto _ : state) {
    for (const char* name : kStrips) {
      TImage* image = LoadImageStrip(name, 128, 128, 0, 32, IMAGE_DEFAULT_FLAGS);
      if (!image) Fail(LastImageError());
      benchmark::DoNotOptimize(image);
    }
  }
}

void BM_OpenWindow(benchmark::State& state) {
  for (auto _ : state) {
    SelectGraphicsDriver(OpenGLDrawingDriver(), GRAPHICS_BACKBUFFER);
    if (!OpenGraphics(800, 600, 0, 60, 0)) Fail(LastGraphicsError());
    state.PauseTiming();
    CloseGraphics();
    state.ResumeTiming();
  }
}

// One frame of the demo, as the scene loop draws and presents it.
void DrawDemoFrame(TImage* image, float& a, float& b) {
  DrawSceneFrame(image, a, b);
  PresentFrame(-1);
}

// The demo's start-up and first frame, call for call, with the time of its
// three phases.
void BM_StartupToFirstFrame(benchmark::State& state) {
  double open_s = 0, load_s = 0, frame_s = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    StartPlatformModules();
    SelectGraphicsDriver(OpenGLDrawingDriver(), GRAPHICS_BACKBUFFER);
    if (!OpenGraphics(800, 600, 0, 60, 0)) Fail(LastGraphicsError());
    const auto t1 = Clock::now();
    TImage* images[4];
    for (int i = 0; i < 4; ++i) {
      images[i] = LoadImageStrip(kStrips[i], 128, 128, 0, 32, IMAGE_DEFAULT_FLAGS);
      if (!images[i]) Fail(LastImageError());
    }
    const auto t2 = Clock::now();
    float a = 0.0f, b = 15.0f;
    DrawDemoFrame(images[0], a, b);
    const auto t3 = Clock::now();
    open_s += Seconds(t1 - t0);
    load_s += Seconds(t2 - t1);
    frame_s += Seconds(t3 - t2);
    state.PauseTiming();
    CloseGraphics();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["open_ms"] = 1000.0 * open_s / n;
  state.counters["load_ms"] = 1000.0 * load_s / n;
  state.counters["frame_ms"] = 1000.0 * frame_s / n;
}

// CPU seconds of this process (all its threads) so far.
double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The demo's frames paced for three seconds in-process: the rate reached and
// the CPU it takes.
void BM_PacedFrames(benchmark::State& state) {
  SelectGraphicsDriver(OpenGLDrawingDriver(), GRAPHICS_BACKBUFFER);
  if (!OpenGraphics(800, 600, 0, 60, 0)) Fail(LastGraphicsError());
  TImage* image = LoadImageStrip(kStrips[0], 128, 128, 0, 32, IMAGE_DEFAULT_FLAGS);
  if (!image) Fail(LastImageError());
  float a = 0.0f, b = 15.0f;
  for (int i = 0; i < 32; ++i) DrawDemoFrame(image, a, b);  // every texture made
  double fps = 0, cpu_per_second = 0;
  for (auto _ : state) {
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = Clock::now();
    int frames = 0;
    while (Clock::now() - t0 < std::chrono::seconds(3)) {
      DrawDemoFrame(image, a, b);
      ++frames;
    }
    const double wall = Seconds(Clock::now() - t0);
    state.SetIterationTime(wall / frames);
    fps = frames / wall;
    cpu_per_second = (ProcessCpuSeconds() - cpu0) / wall;
  }
  CloseGraphics();
  state.counters["fps"] = fps;
  state.counters["cpu_s_per_s"] = cpu_per_second;
}

// The program as a child process, with stdout and stderr to /dev/null.
class TChild {
 public:
  TChild() {
    pid_ = fork();
    if (pid_ == 0) {
      if (!freopen("/dev/null", "w", stderr)) _exit(126);
      execl(DEMO_PROGRAM, DEMO_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) Fail("can't fork");
  }
  ~TChild() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  pid_t pid() const { return pid_; }
  bool Running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_;
};

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

Window FindDemoWindow(Display* display) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (std::string(name) == "Vantorel Application") found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

// Whether the window's middle row shows anything but black: the opening
// presents only black, so this is the first frame of the demo.
bool ShowsAFrame(Display* display, Window window) {
  XImage* row = XGetImage(display, window, 0, 300, 800, 1, AllPlanes, ZPixmap);
  if (!row) return false;
  bool lit = false;
  for (int x = 0; x < 800 && !lit; ++x) lit = (XGetPixel(row, x, 0) & 0xffffff) != 0;
  XDestroyImage(row);
  return lit;
}

// Starts the program and returns once X shows its first frame.
std::unique_ptr<TChild> StartAndWaitForFirstFrame(Display* display) {
  auto child = std::make_unique<TChild>();
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  Window window = 0;
  while (Clock::now() < deadline && child->Running()) {
    if (!window) window = FindDemoWindow(display);
    if (window && ShowsAFrame(display, window)) return child;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  Fail("the program showed no frame within 30 s");
}

Display* XDisplay() {
  static Display* const display = [] {
    XSetErrorHandler(IgnoreXError);
    Display* d = XOpenDisplay(nullptr);
    if (!d) Fail("can't open the X display");
    return d;
  }();
  return display;
}

constexpr const char* kOpenWindowOnly = "--open-window-then-report-on-fd-3";

// The child's side of ProcessOpenWindow: open the graphics, say so, end.
int OpenWindowAndReport() {
  SelectGraphicsDriver(OpenGLDrawingDriver(), GRAPHICS_BACKBUFFER);
  if (!OpenGraphics(800, 600, 0, 60, 0)) Fail(LastGraphicsError());
  const char done = 1;
  if (write(3, &done, 1) != 1) Fail("can't report to the parent");
  CloseGraphics();
  return 0;
}

void BM_ProcessOpenWindow(benchmark::State& state) {
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) Fail("can't make a pipe");
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(fds[1], 3);
      if (!freopen("/dev/null", "w", stderr)) _exit(126);
      execl("/proc/self/exe", "startup_bench", kOpenWindowOnly, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char done = 0;
    const bool reported = read(fds[0], &done, 1) == 1;
    state.SetIterationTime(Seconds(Clock::now() - start));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    if (!reported) Fail("the child opened no window");
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state.ResumeTiming();
  }
}

void BM_ProcessToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    auto child = StartAndWaitForFirstFrame(XDisplay());
    state.SetIterationTime(Seconds(Clock::now() - start));
    state.PauseTiming();
    child.reset();
    // Let the server drop the window before the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    state.ResumeTiming();
  }
}

// The process's user + system CPU seconds so far.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which ends with the last ')'.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stod(field);
    if (i == 15) {
      stime = std::stod(field);
      break;
    }
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The process's peak resident memory in MiB.
double PeakMemoryMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

void BM_PacedRun(benchmark::State& state) {
  double cpu_per_second = 0.0, peak_mib = 0.0;
  for (auto _ : state) {
    auto child = StartAndWaitForFirstFrame(XDisplay());
    std::this_thread::sleep_for(std::chrono::seconds(1));  // settle
    const double cpu0 = CpuSeconds(child->pid());
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double cpu1 = CpuSeconds(child->pid());
    const double wall = Seconds(Clock::now() - t0);
    state.SetIterationTime(wall);
    cpu_per_second = (cpu1 - cpu0) / wall;
    peak_mib = PeakMemoryMiB(child->pid());
  }
  state.counters["cpu_s_per_s"] = cpu_per_second;
  state.counters["peak_MiB"] = peak_mib;
}

BENCHMARK(BM_DecodeFourStrips)->Unit(benchmark::kMillisecond)->Iterations(kInProcessIterations);
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(kInProcessIterations);
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(kInProcessIterations);
BENCHMARK(BM_PacedFrames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ProcessOpenWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ProcessToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_PacedRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Keeps each benchmark's mean real time (ms) for the summary.
class TSummaryReporter : public benchmark::ConsoleReporter {
 public:
  TSummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) ms_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double Ms(const std::string& name) const {
    const auto it = ms_.find(name);
    return it == ms_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == kOpenWindowOnly) return OpenWindowAndReport();
  benchmark::Initialize(&argc, argv);
  TXvfb server;
  std::string error;
  if (!server.Start(&error)) Fail(error);
  // A connection held for the whole run keeps the server from resetting
  // (and refusing connections for a moment) each time a window closes.
  XDisplay();
  // The strips beside the program, as the program finds them.
  if (chdir(ProgramDirectory().c_str()) != 0) Fail("can't change to " + ProgramDirectory());

  TSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double startup = reporter.Ms("BM_StartupToFirstFrame");
  const double decode = reporter.Ms("BM_DecodeFourStrips");
  const double window = reporter.Ms("BM_OpenWindow");
  if (startup > 0 && decode > 0 && window > 0) {
    std::printf(
        "in-process: start-up to first frame %.1f ms; decode alone %.1f ms + window alone"
        " %.1f ms = %.1f ms; ratio %.2f (target <= 1.20)\n",
        startup, decode, window, decode + window, startup / (decode + window));
  }
  const double process = reporter.Ms("BM_ProcessToFirstFrame");
  const double process_window = reporter.Ms("BM_ProcessOpenWindow");
  if (process > 0 && decode > 0 && process_window > 0) {
    std::printf(
        "from exec: program to first frame %.1f ms; decode alone %.1f ms + fresh process's"
        " window %.1f ms = %.1f ms; ratio %.2f (target <= 1.20)\n",
        process, decode, process_window, decode + process_window,
        process / (decode + process_window));
  }
  benchmark::Shutdown();
  return 0;
}
