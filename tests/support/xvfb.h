// A private X server for display tests and benchmarks: Xvfb on a free
// display, with Mesa's software OpenGL selected for everything started after.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class TXvfb {
 public:
  TXvfb() = default;
  ~TXvfb() { Stop(); }
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;

  // Starts Xvfb (1280 x 1024 x 24, no TCP, no reset) on a display it picks itself,
  // waits until it takes connections, then sets DISPLAY, SDL_VIDEODRIVER=x11,
  // LIBGL_ALWAYS_SOFTWARE=1 and GALLIUM_DRIVER=llvmpipe. False with a reason.
  bool Start(std::string* error);

  // Stops this server (and no other) and puts the environment back.
  void Stop();

  bool Running() const { return pid_ > 0; }
  const std::string& Display() const { return display_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_env_;
};

// A gtest environment that runs every test of the program under one TXvfb:
//   testing::AddGlobalTestEnvironment(new TXvfbEnvironment);
class TXvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  const TXvfb& Server() const { return server_; }

 private:
  TXvfb server_;
};
