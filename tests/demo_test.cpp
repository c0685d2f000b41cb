// DemoMain end to end without a window: each run is a child process with a
// recording driver, a scripted event source and a manual clock, over fixture
// strips whose cells say which image and cell they are. The child writes
// down what it drew, pump by pump; the parent checks it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_main.h"
#include "demo/frame_counters.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/keyboard.h"
#include "platform/system.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/demo_fixtures.h"
#include "tests/support/demo_link_seam.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_events.h"

namespace {

// ---------------------------------------------------------------- child side

// Events emitted by the n-th pump of the run (0 is the first).
using TScript = std::map<int, std::vector<TEvent>>;

TEvent Down(int key) { return KeyDownEvent(key); }
TEvent Up(int key) { return KeyUpEvent(key); }
TEvent Repeat(int key) { return KeyRepeatEvent(key); }

// The pumps of a run without skipped scenes: the Space test before frame n
// and the Escape test after it.
int BeforeFrame(int n) { return 2 * (n - 1); }
int AfterFrame(int n) { return 2 * n - 1; }

constexpr int kMaxPumps = 4000;  // a run that gets this far has run away
constexpr int kRanAwayExit = 97;
constexpr int kReturnedExit = 98;

// The child's record of the run: at every pump, the driver calls made since
// the pump before, one line each, then the pump and the clock.
class TRunLog {
 public:
  TRunLog(int fd, TFakeClock& clock) : fd_(fd), clock_(clock) {}

  void AtPump() {
    TakeDriverCalls();
    log_ += "P " + std::to_string(clock_.now_us()) + "\n";
  }

  // The allocations made between two pumps.
  void Allocations(long count) { log_ += "A " + std::to_string(count) + "\n"; }

  // A second DemoMain call: its result, the driver calls and pumps it made.
  void Reentered(int32_t result, int pumps) {
    TakeDriverCalls();
    log_ += "R " + std::to_string(result) + " " + std::to_string(pumps) + "\n";
  }

  // Writes what is left and the whole log out.
  void Finish() {
    TakeDriverCalls();
    const char* p = log_.data();
    size_t left = log_.size();
    while (left > 0) {
      const ssize_t n = write(fd_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    log_.clear();
  }

 private:
  // Quads name the fixture image and cell they show (read from the cell's
  // pixels while the image is surely alive), their top-left and bottom-right
  // corners and their blend mode.
  void TakeDriverCalls() {
    TRecordingDriver& driver = SeamRecordingDriver();
    std::ostringstream out;
    for (const TRecordedCall& call : driver.calls()) {
      switch (call.kind) {
        case TCallKind::OpenWindow:
          out << "O " << call.width << ' ' << call.height << ' ' << call.depth << ' ' << call.hertz
              << ' ' << call.flags << ' ' << call.opened << '\n';
          break;
        case TCallKind::CloseWindow:
          out << "X\n";
          break;
        case TCallKind::Clear:
          out << "C " << int{call.r} << ' ' << int{call.g} << ' ' << int{call.b} << '\n';
          break;
        case TCallKind::DrawQuad: {
          int image = -1, cell = -1;
          if (call.pixmap && call.pixmap->pixels.size() >= 3) {
            const uint8_t* px = call.pixmap->pixels.data();
            image = FixtureImageOf(px[0], px[1], px[2]);
            cell = FixtureCellOf(px[0], px[1], px[2]);
          }
          out << "Q " << image << ' ' << cell << ' ' << call.quad.corner[0].x << ' '
              << call.quad.corner[0].y << ' ' << call.quad.corner[2].x << ' '
              << call.quad.corner[2].y << ' ' << call.state.blend_mode << '\n';
          break;
        }
        case TCallKind::Flip:
          out << "F " << call.swap_interval << '\n';
          break;
      }
    }
    log_ += out.str();
    driver.Forget();
  }

  int fd_;
  TFakeClock& clock_;
  std::string log_;
};

// ---------------------------------------------------------------- parent side

struct TRunOptions {
  TScript script;
  int count_from = -1, count_to = -1;  // pumps between which allocations are counted
  int reenter_at = -1;                 // pump at which DemoMain is called again
  std::string open_failure;            // the driver refuses to open, with this reason
};

TRunOptions Scripted(const TScript& script) {
  TRunOptions options;
  options.script = script;
  return options;
}

// One line of the child's log.
struct TEntry {
  char kind = '?';
  std::vector<double> v;
};

struct TRun {
  bool exited = false;
  int exit_code = -1;
  int signal = 0;
  std::string err;
  std::vector<TEntry> entries;
};

std::vector<TEntry> ParseLog(const std::string& log) {
  std::vector<TEntry> entries;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    TEntry e;
    fields >> e.kind;
    double value;
    while (fields >> value) e.v.push_back(value);
    entries.push_back(e);
  }
  return entries;
}

// Runs DemoMain in a child process in `directory`; returns how it ended, what
// it wrote on stderr and what it drew.
TRun RunDemo(const std::string& directory, const TRunOptions& options) {
  TRun run;
  int log_pipe[2], err_pipe[2];
  if (pipe(log_pipe) != 0 || pipe(err_pipe) != 0) {
    ADD_FAILURE() << "pipe failed";
    return run;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return run;
  }
  if (pid == 0) {
    close(log_pipe[0]);
    close(err_pipe[0]);
    dup2(err_pipe[1], STDERR_FILENO);
    if (chdir(directory.c_str()) != 0) _exit(96);
    // Everything the run uses outlives it: the exit handlers still log.
    static TFakeClock clock(5'000'000);
    static TScriptedEvents* const events = new TScriptedEvents;
    static TRunLog* const log = new TRunLog(log_pipe[1], clock);
    static const TRunOptions* const run_options = new TRunOptions(options);
    static bool nested = false;
    static int nested_pumps = 0;
    for (const auto& [pump, batch] : options.script) events->At(pump + 1, batch);
    events->OnPump([](int64_t n) {
      if (nested) {
        ++nested_pumps;
        return;
      }
      // The log's own work doesn't count.
      const bool counting = CountingAllocations();
      SetCountingAllocations(false);
      log->AtPump();
      const int pump = static_cast<int>(n - 1);
      if (pump == run_options->count_to) {
        log->Allocations(AllocationsCounted());
        SeamRecordingDriver().KeepCalls(true);
      } else if (pump == run_options->count_from) {
        // The driver keeps no calls meanwhile: what it keeps is not the loop's.
        SeamRecordingDriver().KeepCalls(false);
        ResetAllocationsCounted();
        SetCountingAllocations(true);
      } else {
        SetCountingAllocations(counting);
      }
      if (pump >= kMaxPumps) {
        log->Finish();
        _exit(kRanAwayExit);
      }
      if (pump == run_options->reenter_at) {
        nested = true;
        const int32_t result = DemoMain();
        nested = false;
        log->Reentered(result, nested_pumps);
      }
      // The source reports keys held as the script presses and releases them.
      const auto it = run_options->script.find(pump);
      if (it == run_options->script.end()) return;
      for (const TEvent& event : it->second) {
        if (event.id == TEventId::KeyDown) events->SetKeyHeld(event.data, true);
        if (event.id == TEventId::KeyUp) events->SetKeyHeld(event.data, false);
      }
    });
    SetClock(&clock);
    SetEventSource(events);
    if (!options.open_failure.empty()) SeamRecordingDriver().FailOpenWindow(options.open_failure);
    AddExitHandler([] { log->Finish(); });
    DemoMain();
    log->Finish();
    _exit(kReturnedExit);
  }
  close(log_pipe[1]);
  close(err_pipe[1]);

  std::string log;
  pollfd fds[2] = {{log_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&log, &run.err};
  int open_fds = 2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (open_fds > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds, 2, 200) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  if (open_fds > 0) {
    ADD_FAILURE() << "the demo ran too long; killed";
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exited = WIFEXITED(status);
  run.exit_code = run.exited ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.entries = ParseLog(log);
  return run;
}

// Tokens as a line, runs of equal tokens folded: "P C Q128*35 ...".
std::string Fold(const std::vector<std::string>& tokens) {
  std::string shape;
  for (size_t i = 0; i < tokens.size();) {
    size_t j = i;
    while (j < tokens.size() && tokens[j] == tokens[i]) ++j;
    if (!shape.empty()) shape += ' ';
    shape += tokens[i];
    if (j - i > 1) shape += "*" + std::to_string(j - i);
    i = j;
  }
  return shape;
}

// The run as folded tokens; quads show as Q and their width.
std::string Shape(const TRun& run) {
  std::vector<std::string> tokens;
  for (const TEntry& e : run.entries) {
    if (e.kind == 'Q') {
      tokens.push_back("Q" + std::to_string(static_cast<int>(std::lround(e.v[4] - e.v[2]))));
    } else {
      tokens.push_back(std::string(1, e.kind));
    }
  }
  return Fold(tokens);
}

// What the driver sees of the opening, and of one frame between its Space
// test and its Escape test.
const std::vector<std::string> kOpening = {"O", "C", "F", "C", "F"};

std::vector<std::string> FrameTokens() {
  std::vector<std::string> tokens = {"P", "C"};
  tokens.insert(tokens.end(), 35, "Q128");
  tokens.insert(tokens.end(), 20, "Q256");
  tokens.insert(tokens.end(), 9, "Q512");
  tokens.insert(tokens.end(), {"F", "P"});
  return tokens;
}

// The shape of a run that opens, shows `frames` frames and ends at Escape;
// `mark_after` frames in, a token `mark` stands.
std::string ShapeOfFrames(int frames, int mark_after = -1, const char* mark = "") {
  std::vector<std::string> tokens = kOpening;
  for (int i = 0; i < frames; ++i) {
    const std::vector<std::string> frame = FrameTokens();
    tokens.insert(tokens.end(), frame.begin(), frame.end());
    if (i + 1 == mark_after) tokens.push_back(mark);
  }
  tokens.push_back("X");
  return Fold(tokens);
}

// One drawn frame, summed up.
struct TFrameSummary {
  int image = -1;            // the fixture image all its quads show; -2 when mixed
  int cell_a = -1;           // the cell of the unscaled layer; -2 when mixed
  int cell_b = -1;           // the one cell of both scaled layers; -2 when mixed
  int64_t presented_us = 0;  // the clock at the pump after its present
};

void Merge(int& into, int value) {
  if (into == -1)
    into = value;
  else if (into != value)
    into = -2;
}

// Frames are what is drawn between a Clear after the first pump and its Flip.
std::vector<TFrameSummary> Frames(const TRun& run) {
  std::vector<TFrameSummary> frames;
  bool started = false, in_frame = false;
  for (const TEntry& e : run.entries) {
    if (e.kind == 'P') {
      if (!started) started = true;
      if (!frames.empty() && frames.back().presented_us == 0 && !in_frame) {
        frames.back().presented_us = static_cast<int64_t>(e.v[0]);
      }
      continue;
    }
    if (!started) continue;
    if (e.kind == 'C') {
      frames.emplace_back();
      in_frame = true;
    } else if (e.kind == 'F') {
      in_frame = false;
    } else if (e.kind == 'Q' && in_frame) {
      TFrameSummary& f = frames.back();
      Merge(f.image, static_cast<int>(e.v[0]));
      const double width = e.v[4] - e.v[2];
      Merge(width < 200 ? f.cell_a : f.cell_b, static_cast<int>(e.v[1]));
    }
  }
  return frames;
}

// The cells of the n-th frame of a run (from 1), scenes notwithstanding.
int CellA(int n) { return (n / 2) % 32; }
int CellB(int n) { return (n + 15) % 32; }

class DemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    strips_ = new TScratchDir;
    std::string error;
    ASSERT_TRUE(WriteFixtureStrips(strips_->path(), &error)) << error;
  }
  static void TearDownTestSuite() {
    delete strips_;
    strips_ = nullptr;
  }
  static TRun Run(const TRunOptions& options) { return RunDemo(strips_->path(), options); }

  static TScratchDir* strips_;
};

TScratchDir* DemoTest::strips_ = nullptr;

// ---------------------------------------------------------------- tests

TEST_F(DemoTest, FirstFramesLayersAndCallOrder) {
  TRunOptions options;
  options.script[AfterFrame(4)] = {Down(KEY_ESCAPE)};
  const TRun run = Run(options);

  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Every frame: the Space test, the clear, 35 unscaled copies, 20 at
  // twice and 9 at four times the size, the present, the Escape test.
  EXPECT_EQ(Shape(run), ShapeOfFrames(4));

  ASSERT_FALSE(run.entries.empty());
  const TEntry& open = run.entries.front();
  ASSERT_EQ(open.kind, 'O');
  EXPECT_EQ(open.v, (std::vector<double>{800, 600, 0, 60, 2, 1}));  // flags 0 | default 2

  const std::vector<TFrameSummary> frames = Frames(run);
  const int expected[4][2] = {{0, 16}, {1, 17}, {1, 18}, {2, 19}};
  ASSERT_EQ(frames.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(frames[i].image, 0);
    EXPECT_EQ(frames[i].cell_a, expected[i][0]);
    EXPECT_EQ(frames[i].cell_b, expected[i][1]);  // one cell for both scaled layers
  }

  // All copies alpha blended, each layer's grid anchored at 0, 0.
  std::map<int, std::pair<double, double>> first_of_layer;
  for (const TEntry& e : run.entries) {
    if (e.kind != 'Q') continue;
    EXPECT_EQ(e.v[6], 3);
    const int width = static_cast<int>(std::lround(e.v[4] - e.v[2]));
    first_of_layer.emplace(width, std::make_pair(e.v[2], e.v[3]));
  }
  for (int width : {128, 256, 512}) {
    EXPECT_EQ(first_of_layer[width], std::make_pair(0.0, 0.0)) << "layer of width " << width;
  }
}

// The scene follows the Space tests; the counters go on across scenes.
struct SceneCase {
  const char* name;
  TScript script;
  std::vector<int> images;  // the image of each frame drawn
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class DemoSceneTest : public DemoTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(DemoSceneTest, ShowsTheImagesInTurnWithCountersGoingOn) {
  const TRun run = Run(Scripted(GetParam().script));
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::vector<TFrameSummary> frames = Frames(run);
  std::vector<int> images;
  for (const TFrameSummary& f : frames) images.push_back(f.image);
  EXPECT_EQ(images, GetParam().images);
  for (size_t i = 0; i < frames.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    EXPECT_EQ(frames[i].cell_a, CellA(n)) << "frame " << n;
    EXPECT_EQ(frames[i].cell_b, CellB(n)) << "frame " << n;
  }
}

const SceneCase kSceneCases[] = {
    {"SpaceMovesToTheNextScene",
     {{BeforeFrame(4), {Down(KEY_SPACE), Up(KEY_SPACE)}},
      // Scene 2's first Space test comes right after scene 1's last one.
      {BeforeFrame(4) + 1 + 2, {Down(KEY_ESCAPE)}}},
     {0, 0, 0, 1, 1}},
    {"SpacePendingAtTheFirstTestSkipsSceneOne",
     {{0, {Down(KEY_SPACE), Up(KEY_SPACE)}}, {1 + AfterFrame(2), {Down(KEY_ESCAPE)}}},
     {1, 1}},
    {"SeveralPressesBetweenTwoTestsMoveOneScene",
     {{BeforeFrame(2),
       {Down(KEY_SPACE), Up(KEY_SPACE), Down(KEY_SPACE), Up(KEY_SPACE), Down(KEY_SPACE)}},
      {BeforeFrame(2) + 2, {Up(KEY_SPACE)}},
      {1 + AfterFrame(4), {Down(KEY_ESCAPE)}}},
     {0, 1, 1, 1}},
    {"HeldSpaceWithAutoRepeatMovesOneScene",
     {{BeforeFrame(2), {Down(KEY_SPACE)}},
      {BeforeFrame(2) + 1, {Repeat(KEY_SPACE)}},
      {BeforeFrame(2) + 2, {Repeat(KEY_SPACE)}},
      {BeforeFrame(2) + 3, {Repeat(KEY_SPACE), Repeat(KEY_SPACE)}},
      {BeforeFrame(2) + 4, {Repeat(KEY_SPACE)}},
      {BeforeFrame(2) + 6, {Up(KEY_SPACE)}},
      {1 + AfterFrame(5), {Down(KEY_ESCAPE)}}},
     {0, 1, 1, 1, 1}},
    {"AfterTheFourthSceneTheFirst",
     {{BeforeFrame(2), {Down(KEY_SPACE), Up(KEY_SPACE)}},
      {1 + BeforeFrame(3), {Down(KEY_SPACE), Up(KEY_SPACE)}},
      {2 + BeforeFrame(4), {Down(KEY_SPACE), Up(KEY_SPACE)}},
      {3 + BeforeFrame(5), {Down(KEY_SPACE), Up(KEY_SPACE)}},
      {4 + AfterFrame(6), {Down(KEY_ESCAPE)}}},
     {0, 1, 2, 3, 0, 0}},
    {"CloseRequestIsIgnored",
     {{AfterFrame(1), {AppEvent(TEventId::AppTerminate)}},
      {BeforeFrame(3), {AppEvent(TEventId::AppTerminate)}},
      {AfterFrame(4), {Down(KEY_ESCAPE)}}},
     {0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Scenes, DemoSceneTest, ::testing::ValuesIn(kSceneCases),
                         [](const ::testing::TestParamInfo<SceneCase>& c) {
                           return std::string(c.param.name);
                         });

// Escape counts only when it is down at the test after a present.
struct EscapeCase {
  const char* name;
  TScript script;
  int frames;  // frames shown whole before the end
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class DemoEscapeTest : public DemoTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(DemoEscapeTest, EndsWithExitCodeZeroAfterAWholeFrame) {
  const TRun run = Run(Scripted(GetParam().script));
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Shape(run), ShapeOfFrames(GetParam().frames));
}

const EscapeCase kEscapeCases[] = {
    {"DownAfterFirstFrame", {{AfterFrame(1), {Down(KEY_ESCAPE)}}}, 1},
    {"DownBeforeAFrameEndsAfterIt", {{BeforeFrame(3), {Down(KEY_ESCAPE)}}}, 3},
    {"PressAndReleaseBetweenTwoTestsDoNothing",
     {{AfterFrame(2), {Down(KEY_ESCAPE), Up(KEY_ESCAPE)}},
      {BeforeFrame(4), {Down(KEY_ESCAPE), Up(KEY_ESCAPE)}},
      {AfterFrame(5), {Down(KEY_ESCAPE)}}},
     5},
};

INSTANTIATE_TEST_SUITE_P(Escape, DemoEscapeTest, ::testing::ValuesIn(kEscapeCases),
                         [](const ::testing::TestParamInfo<EscapeCase>& c) {
                           return std::string(c.param.name);
                         });

TEST_F(DemoTest, CallWhileRunningReturnsZeroAndDoesNothing) {
  TRunOptions options;
  options.reenter_at = AfterFrame(2);
  options.script[AfterFrame(3)] = {Down(KEY_ESCAPE)};
  const TRun run = Run(options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  bool seen = false;
  for (const TEntry& e : run.entries) {
    if (e.kind != 'R') continue;
    seen = true;
    // Result 0, and no pump during the second call.
    EXPECT_EQ(e.v, (std::vector<double>{0, 0}));
  }
  EXPECT_TRUE(seen);
  // Nor any driver call: three plain frames, the second call made at frame
  // 2's Escape test.
  EXPECT_EQ(Shape(run), ShapeOfFrames(3, 2, "R"));
}

// Presenting is paced at 60 frames a second on the platform's schedule: 60
// frames take one second of the clock.
TEST_F(DemoTest, FramesArePacedAtSixtyPerSecond) {
  TRunOptions options;
  options.script[AfterFrame(61)] = {Down(KEY_ESCAPE)};
  const TRun run = Run(options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::vector<TFrameSummary> frames = Frames(run);
  ASSERT_EQ(frames.size(), 61u);
  const int64_t second = frames[60].presented_us - frames[0].presented_us;
  EXPECT_NEAR(static_cast<double>(second), 1'000'000.0, 1'000.0);
  for (size_t i = 1; i < frames.size(); ++i) {
    const int64_t step = frames[i].presented_us - frames[i - 1].presented_us;
    EXPECT_GE(step, 16'000) << "frame " << i + 1;
    EXPECT_LE(step, 17'000) << "frame " << i + 1;
  }
}

// Once every cell has its texture, frames allocate nothing: not the demo's
// loop, nor what it calls of the platform.
TEST_F(DemoTest, FramesAllocateNothing) {
  TRunOptions options;
  options.count_from = AfterFrame(40);  // cells 0 to 31 of both counters drawn
  options.count_to = AfterFrame(60);
  options.script[AfterFrame(61)] = {Down(KEY_ESCAPE)};
  const TRun run = Run(options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  bool seen = false;
  for (const TEntry& e : run.entries) {
    if (e.kind != 'A') continue;
    seen = true;
    EXPECT_EQ(e.v[0], 0) << "allocations in 20 frames";
  }
  EXPECT_TRUE(seen);
}

// A file the demo can't use ends it before it draws, naming every such file.
struct FailureCase {
  const char* name;
  void (*damage)(const TScratchDir& dir);
  std::vector<std::string> named;  // what stderr must mention
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DemoFailureTest : public DemoTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DemoFailureTest, SaysWhichFileAndEndsWithExitCodeOne) {
  TScratchDir dir;
  for (const char* name : kDemoStripFiles) {
    ASSERT_TRUE(CopyFile(strips_->File(name), dir.File(name)));
  }
  GetParam().damage(dir);
  const TRun run = RunDemo(dir.path(), {});
  ASSERT_TRUE(run.exited) << "signal " << run.signal;
  EXPECT_EQ(run.exit_code, 1);
  for (const std::string& text : GetParam().named) {
    EXPECT_NE(run.err.find(text), std::string::npos) << "stderr: " << run.err;
  }
  // The graphics were opened and closed again; nothing was drawn.
  EXPECT_EQ(Shape(run), "O C F C F X");
}

const FailureCase kFailureCases[] = {
    {"Missing", [](const TScratchDir& d) { unlink(d.File("test3.png").c_str()); }, {"test3.png"}},
    {"Truncated",
     [](const TScratchDir& d) {
       const std::string f = d.File("test17.png");
       TruncateFileTo(f, FileSize(f) / 2);
     },
     {"test17.png"}},
    {"TooFewCells",
     [](const TScratchDir& d) {
       std::string error;
       strip_art::WritePng(d.File("test18.png"), FixtureStrip(3, 1024, 384), &error);
     },
     {"test18.png"}},
    {"PartialCellsDontCount",
     [](const TScratchDir& d) {
       std::string error;
       strip_art::WritePng(d.File("test9.png"), FixtureStrip(0, 1023, 512), &error);
     },
     {"test9.png"}},
    {"NotAPicture",
     [](const TScratchDir& d) {
       FILE* f = fopen(d.File("test9.png").c_str(), "w");
       if (f) {
         fputs("not a picture\n", f);
         fclose(f);
       }
     },
     {"test9.png"}},
    {"TwoMissingBothNamed",
     [](const TScratchDir& d) {
       unlink(d.File("test9.png").c_str());
       unlink(d.File("test18.png").c_str());
     },
     {"test9.png", "test18.png"}},
};

INSTANTIATE_TEST_SUITE_P(Files, DemoFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& c) {
                           return std::string(c.param.name);
                         });

TEST_F(DemoTest, GraphicsThatDontOpenEndWithTheReason) {
  TRunOptions options;
  options.open_failure = "no display to open a window on";
  const TRun run = Run(options);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("no display to open a window on"), std::string::npos) << run.err;
  EXPECT_EQ(Shape(run), "O");  // no clear, no draw, no image needed
}

// The counters are 32-bit floats: each stops where its step falls below half
// its spacing, and its cell stays 0 from then on.
TEST(FrameCountersTest, StopAtTheirLimits) {
  struct Case {
    float a, b;            // before the step
    float next_a, next_b;  // after it
    int cell_a, cell_b;    // of the values after it
  };
  const Case cases[] = {
      {0.0f, 15.0f, 0.5f, 16.0f, 0, 16},
      {15.5f, 46.0f, 16.0f, 47.0f, 16, 15},
      {31.5f, 62.0f, 32.0f, 63.0f, 0, 31},
      // B reaches 2^24 on frame 16,777,201 and stays.
      {8388600.0f, 16777215.0f, 8388600.5f, 16777216.0f, 24, 0},
      {8388600.5f, 16777216.0f, 8388601.0f, 16777216.0f, 25, 0},
      // A reaches 2^23 on frame 2^24 and stays: 2^23 + 0.5 rounds to even.
      {8388607.5f, 16777216.0f, 8388608.0f, 16777216.0f, 0, 0},
      {8388608.0f, 16777216.0f, 8388608.0f, 16777216.0f, 0, 0},
  };
  for (const Case& c : cases) {
    float a = c.a, b = c.b;
    AdvanceFrameCounters(a, b);
    EXPECT_EQ(a, c.next_a) << "from A " << c.a;
    EXPECT_EQ(b, c.next_b) << "from B " << c.b;
    EXPECT_EQ(CounterCell(a), c.cell_a) << "A " << a;
    EXPECT_EQ(CounterCell(b), c.cell_b) << "B " << b;
  }
}

TEST(FrameCountersTest, CellsFollowTheFrameNumber) {
  float a = 0.0f, b = 15.0f;
  for (int n = 1; n <= 5000; ++n) {
    AdvanceFrameCounters(a, b);
    ASSERT_EQ(CounterCell(a), CellA(n)) << "frame " << n;
    ASSERT_EQ(CounterCell(b), CellB(n)) << "frame " << n;
  }
  // The remainder is taken in double precision and truncated: just below a
  // multiple of 32 is cell 31, never 0.
  EXPECT_EQ(CounterCell(std::nextafter(32.0f, 0.0f)), 31);
  EXPECT_EQ(CounterCell(std::nextafter(8388608.0f, 0.0f)), 31);
}

}  // namespace
