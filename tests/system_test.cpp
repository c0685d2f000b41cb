// Start-up, exit handlers, ending the program, the program directory and
// truncation to an int.
#include "platform/system.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/image_decoder.h"
#include "platform/keyboard.h"
#include "tests/support/scripted_events.h"

namespace {

// Writes without a newline, so a death test's regex sees all handlers' output joined in the order
// they ran.
void Say(const char* text) { std::fprintf(stderr, "%s", text); }

TEST(EndProgramDeathTest, RunsHandlersLastAddedFirstAndExitsZero) {
  EXPECT_EXIT(
      {
        AddExitHandler([] { Say("<first>"); });
        AddExitHandler([] {
          Say("<second>");
          // Added while handlers run, it is expected to run next, ahead of the older <first>.
          AddExitHandler([] { Say("<added while exiting>"); });
        });
        AddExitHandler([] { Say("<third>"); });
        EndProgram();
      },
      testing::ExitedWithCode(0), "^<third><second><added while exiting><first>$");
}

// A static object made after the handlers were added, as the platform's
// function-local statics are made after the graphics register their closing.
bool g_late_static_destroyed = false;
struct TLateStatic {
  ~TLateStatic() { g_late_static_destroyed = true; }
};
// Built on first call, after the handler was added; under the language's rule such an object is
// destroyed before earlier-registered atexit functions run, so <alive> shows handlers run ahead of
// that.
void UseLateStatic() { static TLateStatic late; }
void SayWhetherLateStaticLives() { Say(g_late_static_destroyed ? "<destroyed>" : "<alive>"); }

TEST(EndProgramDeathTest, HandlersRunBeforeStaticsAreDestroyed) {
  EXPECT_EXIT(
      {
        AddExitHandler(SayWhetherLateStaticLives);
        UseLateStatic();
        EndProgram();
      },
      testing::ExitedWithCode(0), "^<alive>$");
  EXPECT_EXIT(
      {
        AddExitHandler(SayWhetherLateStaticLives);
        UseLateStatic();
        FailProgram("failed");
      },
      testing::ExitedWithCode(1), "^failed\n<alive>$");
}

// Any other exit still runs them.
TEST(EndProgramDeathTest, PlainExitRunsHandlersToo) {
  // Calling std::exit directly, not EndProgram, must still run handlers and keep the code 5.
  EXPECT_EXIT(
      {
        AddExitHandler([] { Say("<ran>"); });
        std::exit(5);
      },
      testing::ExitedWithCode(5), "^<ran>$");
}

TEST(EndProgramDeathTest, ExitsZeroWithoutHandlers) {
  // No handlers means stderr stays empty.
  EXPECT_EXIT(EndProgram(), testing::ExitedWithCode(0), "^$");
}

TEST(FailProgramDeathTest, PrintsTheMessageThenRunsHandlersAndExitsOne) {
  EXPECT_EXIT(
      {
        AddExitHandler([] { Say("<handler>"); });
        FailProgram("test9.png: no such file");
      },
      testing::ExitedWithCode(1), "^test9.png: no such file\n<handler>$");
}

TEST(StartPlatformModules, RegistersDecodersAndHooksKeyboardOnce) {
  TScriptedEvents source;
  SetEventSource(&source);
  StartPlatformModules();
  std::vector<std::string> names;
  for (const TImageDecoder& d : ImageDecoders()) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"BMP", "JPEG", "PNG", "TGA"}));

  // The keyboard hears events from start-up on.
  source.At(1, {KeyDownEvent(KEY_SPACE), KeyUpEvent(KEY_SPACE)});
  // Down and up come in one batch, so the key ends released while its hit stays counted, as
  // checked below.
  EXPECT_EQ(KeyIsDown(KEY_SPACE), 0);
  // A second start-up does nothing: no decoders twice, and no clearing of
  // the press that is pending.
  StartPlatformModules();
  EXPECT_EQ(ImageDecoders().size(), 4u);
  EXPECT_EQ(KeyHitCount(KEY_SPACE), 1);
  // Detached so nothing uses this stack source after the test returns.
  SetEventSource(nullptr);
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  // Resolves symlinks and dot segments so one directory compares equal however spelled; empty when
  // realpath fails.
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

TEST(ChangeToProgramDirectory, MakesTheExecutablesDirectoryCurrent) {
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  // Starting from / means a true result must have come from an actual change of directory.
  ASSERT_EQ(chdir("/"), 0);
  std::string error = "stale";
  const bool changed = ChangeToProgramDirectory(&error);
  char now[PATH_MAX];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  // Restored before the checks below, so a failing one cannot leave later tests in another
  // directory.
  ASSERT_EQ(chdir(saved), 0);
  ASSERT_TRUE(changed) << error;
  EXPECT_EQ(RealPath(now), RealPath(TEST_BINARY_DIR));
  // A null error pointer is accepted; the call changes directory again, hence the second restore.
  EXPECT_TRUE(ChangeToProgramDirectory(nullptr));
  ASSERT_EQ(chdir(saved), 0);
}

TEST(TruncateToInt, TruncatesTowardZeroAndSaturates) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const double inf = std::numeric_limits<double>::infinity();
  // Values straddle each bound: 2147483647.999 truncates to kMax, 2147483648.0 is past it and
  // saturates, and -2147483648.999 truncates to kMin itself. NaN of either sign gives 0, as does
  // denorm_min.
  const struct {
    double in;
    int32_t out;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.999999, 0},
      {-0.999999, 0},
      {1.5, 1},
      {-1.5, -1},
      {31.999999999, 31},
      {std::fmod(47.0, 32.0), 15},
      {16777216.0, 16777216},
      {2147483647.0, kMax},
      {2147483647.999, kMax},
      {2147483648.0, kMax},
      {1e300, kMax},
      {inf, kMax},
      {-2147483648.0, kMin},
      {-2147483648.999, kMin},
      {-2147483649.0, kMin},
      {-1e300, kMin},
      {-inf, kMin},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {-std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::denorm_min(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncateToInt(c.in), c.out) << c.in;
}

}  // namespace
