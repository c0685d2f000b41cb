// The window the OpenGL driver opens, as the X server sees it: title, size,
// fixed size, centring, close box; a window manager's close request.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw.h"
#include "platform/event.h"
#include "platform/gl_driver.h"
#include "platform/graphics.h"
#include "platform/sdl_events.h"
#include "tests/support/xvfb.h"

// Xlib's macros (None, Bool, Status) would break the headers above.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

auto* const kXvfb =
    static_cast<TXvfbEnvironment*>(testing::AddGlobalTestEnvironment(new TXvfbEnvironment));

constexpr int kScreenW = 1280;
constexpr int kScreenH = 1024;

TOpenGLDriver& Driver() { return *static_cast<TOpenGLDriver*>(OpenGLDrawingDriver()); }

// A connection of our own to the server, as another client would look.
class XConnection {
 public:
  XConnection() : display_(XOpenDisplay(kXvfb->Server().Display().c_str())) {}
  ~XConnection() {
    if (display_) XCloseDisplay(display_);
  }
  ::Display* Get() const { return display_; }

 private:
  ::Display* display_;
};

// The X window behind the driver's SDL window.
Window XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

std::string TextProperty(::Display* d, Window w, const char* name, const char* type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False,
                         XInternAtom(d, type, False), &actual, &format, &count, &after,
                         &data) == Success &&
      data && format == 8) {
    text.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return text;
}

// A property of 32-bit items (atoms, cardinals); empty when it isn't set.
std::vector<long> LongsProperty(::Display* d, Window w, const char* name) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> items;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType,
                         &actual, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const long* longs = reinterpret_cast<const long*>(data);  // Xlib hands out longs
    items.assign(longs, longs + count);
  }
  if (data) XFree(data);
  return items;
}

class GlWindowTest : public testing::Test {
 protected:
  void SetUp() override { SelectGraphicsDriver(OpenGLDrawingDriver(), GRAPHICS_BACKBUFFER); }
  void TearDown() override { CloseGraphics(); }
};

// The window of an opening as a window manager would find it, at the demo's
// size and at another, so nothing of it is fixed at 800 x 600.
TEST_F(GlWindowTest, WindowAsTheServerReportsIt) {
  for (const auto& [w, h] : {std::pair{800, 600}, {333, 222}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    ASSERT_NE(OpenGraphics(w, h, 0, 60, 0), nullptr) << LastGraphicsError();
    XConnection x;
    ASSERT_NE(x.Get(), nullptr);
    const Window window = XWindowOf(Driver().Window());
    ASSERT_NE(window, 0u);

    char* name = nullptr;
    ASSERT_TRUE(XFetchName(x.Get(), window, &name));
    EXPECT_STREQ(name, "Vantorel Application");
    XFree(name);
    EXPECT_EQ(TextProperty(x.Get(), window, "_NET_WM_NAME", "UTF8_STRING"), "Vantorel Application");

    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x.Get(), window, &attributes));
    EXPECT_EQ(attributes.width, w);
    EXPECT_EQ(attributes.height, h);
    EXPECT_EQ(attributes.map_state, IsViewable);

    // Not resizable: the size hints pin the least and the greatest size.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(x.Get(), window, &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, w);
    EXPECT_EQ(hints.max_width, w);
    EXPECT_EQ(hints.min_height, h);
    EXPECT_EQ(hints.max_height, h);

    // Centred: with no window manager on this server the client area is
    // placed where SDL put it.
    int root_x = 0, root_y = 0;
    Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(x.Get(), window, DefaultRootWindow(x.Get()), 0, 0, &root_x,
                                      &root_y, &child));
    EXPECT_EQ(root_x, (kScreenW - w) / 2);
    EXPECT_EQ(root_y, (kScreenH - h) / 2);

    // A close box: the window takes the window manager's delete requests
    // instead of being killed.
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(x.Get(), window, &protocols, &count));
    const Atom delete_window = XInternAtom(x.Get(), "WM_DELETE_WINDOW", False);
    EXPECT_NE(std::find(protocols, protocols + count, delete_window), protocols + count);
    XFree(protocols);

    // Windowed, not full screen.
    const long fullscreen =
        static_cast<long>(XInternAtom(x.Get(), "_NET_WM_STATE_FULLSCREEN", False));
    const std::vector<long> states = LongsProperty(x.Get(), window, "_NET_WM_STATE");
    EXPECT_EQ(std::count(states.begin(), states.end(), fullscreen), 0);

    // A double-buffered context, current on this thread.
    GLboolean double_buffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &double_buffered);
    EXPECT_EQ(double_buffered, GL_TRUE);
    CloseGraphics();
  }
}

// The close box as a window manager reports it: "AppTerminate" and the
// terminate flag, and nothing else; the window stays open and drawable.
TEST_F(GlWindowTest, CloseRequestLeavesTheWindowOpen) {
  ASSERT_NE(OpenGraphics(800, 600, 0, 60, 0), nullptr) << LastGraphicsError();
  SetEventSource(&SdlEventSource());
  std::vector<std::string> events;
  const int hook = AddEventHook([&](const TEvent& e) { events.push_back(EventName(e.id)); });
  PollSystem();  // whatever the opening queued
  events.clear();
  ASSERT_FALSE(AppTerminateRequested());

  XConnection x;
  ASSERT_NE(x.Get(), nullptr);
  const Window window = XWindowOf(Driver().Window());
  ASSERT_NE(window, 0u);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = XInternAtom(x.Get(), "WM_PROTOCOLS", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = static_cast<long>(XInternAtom(x.Get(), "WM_DELETE_WINDOW", False));
  request.xclient.data.l[1] = CurrentTime;
  ASSERT_TRUE(XSendEvent(x.Get(), window, False, NoEventMask, &request));
  XSync(x.Get(), False);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (events.empty() && std::chrono::steady_clock::now() < deadline) {
    PollSystem();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  RemoveEventHook(hook);
  SetEventSource(nullptr);

  ASSERT_FALSE(events.empty()) << "no event for the close request";
  for (const std::string& name : events) EXPECT_EQ(name, "AppTerminate");
  EXPECT_TRUE(AppTerminateRequested());

  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(x.Get(), window, &attributes));
  EXPECT_EQ(attributes.map_state, IsViewable);
  ASSERT_NE(CurrentGraphics(), nullptr);
  ASSERT_EQ(XWindowOf(Driver().Window()), window);

  // Still drawing: a cleared frame reads back as the clear colour.
  ClearScreen();
  Driver().Clear(0, 200, 40);
  unsigned char pixel[4] = {};
  glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 0);
  EXPECT_EQ(pixel[1], 200);
  EXPECT_EQ(pixel[2], 40);
}

// Ctrl+C and SIGTERM still end the process: the opening installs no
// handlers of its own for them.
TEST_F(GlWindowTest, OpeningLeavesSignalsAlone) {
  ASSERT_NE(OpenGraphics(800, 600, 0, 60, 0), nullptr) << LastGraphicsError();
  for (const int sig : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    ASSERT_EQ(sigaction(sig, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << sig;
  }
}

// Without an X server to talk to, the opening fails and says why.
TEST_F(GlWindowTest, NoDisplayIsAClearFailure) {
  const std::string display = kXvfb->Server().Display();
  setenv("DISPLAY", ":65000", 1);  // nobody listens there
  const TGraphics* graphics = OpenGraphics(800, 600, 0, 60, 0);
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(graphics, nullptr);
  EXPECT_EQ(CurrentGraphics(), nullptr);
  EXPECT_NE(LastGraphicsError().find("can't open 800 x 600 graphics with the OpenGL driver: "
                                     "no display: SDL could not initialise video: "),
            std::string::npos)
      << LastGraphicsError();
  EXPECT_EQ(Driver().Window(), nullptr);

  // With no display named at all, SDL would settle for a driver that shows
  // nothing: that is a failure too.
  const char* driver_env = std::getenv("SDL_VIDEODRIVER");
  const std::string video_driver = driver_env ? driver_env : "";
  unsetenv("DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  const TGraphics* headless = OpenGraphics(800, 600, 0, 60, 0);
  setenv("DISPLAY", display.c_str(), 1);
  if (!video_driver.empty()) setenv("SDL_VIDEODRIVER", video_driver.c_str(), 1);
  EXPECT_EQ(headless, nullptr);
  EXPECT_NE(LastGraphicsError().find("no display: no window system answered (DISPLAY is not set)"),
            std::string::npos)
      << LastGraphicsError();
  EXPECT_EQ(Driver().Window(), nullptr);
  // And it recovers once a display is there again.
  EXPECT_NE(OpenGraphics(800, 600, 0, 60, 0), nullptr) << LastGraphicsError();
}

}  // namespace
