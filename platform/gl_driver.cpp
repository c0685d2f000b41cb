// The OpenGL 1.1 drawing driver: an SDL window with a GL context, one texture
// per image cell, batched textured quads.
#include "platform/gl_driver.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/draw.h"
#include "platform/graphics.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

const char kWindowTitle[] = "Vantorel Application";

// Smallest power of two at or above n; 1 for n of 1 or less, 100 gives 128, and 128 stays 128.
int NextPowerOfTwo(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

// Matches only a whole space-separated name, so "GL_ARB_texture_non_power_of_two" is not found
// inside a longer name that merely begins with it, because the character after the match is then
// neither a space nor the end.
bool HasExtension(const char* extensions, const char* name) {
  if (!extensions) return false;
  const size_t length = std::strlen(name);
  for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length) {
    const bool starts = p == extensions || p[-1] == ' ';
    const bool ends = p[length] == ' ' || p[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

uint8_t AlphaByte(float alpha) {
  // Maps the float alpha to a colour byte, clamped to 0..255 and rounded to nearest: 0.5 gives
  // lround(127.5), which is 128.
  if (!(alpha > 0.0f)) return 0;  // NaN too
  if (alpha >= 1.0f) return 255;
  return static_cast<uint8_t>(std::lround(alpha * 255.0f));
}

// A quad whose corners stand on whole pixels, axis-aligned, exactly the
// texture's size: every pixel centre falls on a texel centre, so nearest
// sampling gives what linear sampling gives.
bool SamplesTexelCentres(const TQuad& quad, int width, int height) {
  // Corners run top-left, top-right, bottom-right, bottom-left, the order DrawQuad gives them
  // texture coordinates. A 32 x 16 cell at (10, 20) with corners (10,20), (42,20), (42,36),
  // (10,36) passes; fabs lets a mirrored quad pass too.
  const TPoint* c = quad.corner;
  for (int i = 0; i < 4; ++i) {
    if (c[i].x != std::floor(c[i].x) || c[i].y != std::floor(c[i].y)) return false;
  }
  if (c[0].y != c[1].y || c[2].y != c[3].y || c[0].x != c[3].x || c[1].x != c[2].x) return false;
  return std::fabs(c[1].x - c[0].x) == static_cast<float>(width) &&
         std::fabs(c[3].y - c[0].y) == static_cast<float>(height);
}

}  // namespace

// Lives as long as the driver's context; frames hold it weakly, so a frame
// that outlives the context leaves its (already gone) texture alone.
struct TGlContextToken {
  // The driver whose ReleaseTexture deletes the texture of a frame that dies while this token
  // lives.
  TOpenGLDriver* driver = nullptr;
};

class TGlFrame : public TImageFrame {
 public:
  // Deletes the texture only while the context token still exists; once CloseWindow drops the
  // token, the texture went with the context.
  ~TGlFrame() override {
    if (auto token = context.lock()) token->driver->ReleaseTexture(texture);
  }
  bool IsLive() const override { return !context.expired(); }

  // The context this texture was made in; DrawQuad ignores the frame unless this matches the
  // driver's current token.
  std::weak_ptr<TGlContextToken> context;
  GLuint texture = 0;
  int width = 0, height = 0;         // the cell's size
  float u_max = 1.0f, v_max = 1.0f;  // below 1 when padded to a power of two
  bool filtered = false;
  GLint filter = GL_NEAREST;  // as last set on the texture
};

TOpenGLDriver::TOpenGLDriver() = default;

TOpenGLDriver::~TOpenGLDriver() { CloseWindow(); }

bool TOpenGLDriver::OpenWindow(int width, int height, int depth, int hertz, int flags,
                               std::string* error) {
  // Any earlier window and context go first, so each opening starts from nothing.
  CloseWindow();
  std::string ignored;
  // Lets every failure path write its message without checking for a null `error`.
  if (!error) error = &ignored;
  // Checked before SDL is touched, so this failure has no video subsystem to quit.
  if (width <= 0 || height <= 0) {
    *error = "window: a size of " + std::to_string(width) + " x " + std::to_string(height) +
             " can't be had";
    return false;
  }

  // Ctrl+C and SIGTERM keep their default meaning: end the process.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no display: SDL could not initialise video: ") + SDL_GetError();
    return false;
  }
  // Undoes whatever part of the opening exists so far and balances the SDL_InitSubSystem above,
  // leaving the driver closed.
  auto fail = [&](const std::string& message) {
    *error = message;
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  };

  // With no window system answering, SDL falls back to drivers that show
  // nothing; a window nobody can see or type into is no window. Those
  // drivers are kept only when the environment names them.
  const char* video = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (video && (std::strcmp(video, "offscreen") == 0 || std::strcmp(video, "dummy") == 0) &&
      !(asked && std::strcmp(asked, video) == 0)) {
    const char* display = SDL_getenv("DISPLAY");
    return fail(std::string("no display: no window system answered (DISPLAY is ") +
                (display && *display ? std::string("\"") + display + "\")" : "not set)"));
  }

  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  // Double buffering only when GRAPHICS_BACKBUFFER is among the flags, defaults included.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (flags & GRAPHICS_BACKBUFFER) ? 1 : 0);

  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_OPENGL);
  if (!window_) {
    return fail("window: SDL could not create a " + size + " window: " + SDL_GetError());
  }
  // A positive depth means full screen: 16 or less asks for a 565 format, anything higher for 888,
  // at the closest mode the display offers.
  if (depth > 0) {
    SDL_DisplayMode want{};
    want.format = depth <= 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    want.w = width;
    want.h = height;
    want.refresh_rate = hertz;
    SDL_DisplayMode got{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || !SDL_GetClosestDisplayMode(display, &want, &got) ||
        SDL_SetWindowDisplayMode(window_, &got) != 0 ||
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
      return fail("full screen: no display mode of " + size + " at depth " + std::to_string(depth) +
                  ": " + SDL_GetError());
    }
  }

  context_ = SDL_GL_CreateContext(window_);
  if (!context_) return fail(std::string("OpenGL context: ") + SDL_GetError());
  if (SDL_GL_MakeCurrent(window_, context_) != 0) {
    return fail(std::string("OpenGL context: can't make it current: ") + SDL_GetError());
  }
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) return fail("OpenGL context: the GL reports no version");
  int major = 0, minor = 0;
  // A version that doesn't parse leaves major at 0, so only the extension string can then grant
  // non-power-of-two textures.
  std::sscanf(version, "%d.%d", &major, &minor);
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  npot_ = major >= 2 || HasExtension(extensions, "GL_ARB_texture_non_power_of_two");
  max_texture_size_ = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_size_);

  width_ = width;
  height_ = height;
  // The drawable may be larger than the window on high-density displays; the GL viewport covers
  // the drawable while the projection below stays in window pixels, so drawing coordinates don't
  // change.
  int drawable_w = width, drawable_h = height;
  SDL_GL_GetDrawableSize(window_, &drawable_w, &drawable_h);
  glViewport(0, 0, drawable_w, drawable_h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, width, height, 0.0, -1.0, 1.0);  // window pixels, y down
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_DITHER);
  glEnable(GL_TEXTURE_2D);
  // Rows of any byte width upload and read back without the default 4-byte row padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);

  // A fresh token for this context; frames made under an earlier context hold an expired one and
  // are no longer live.
  token_ = std::make_shared<TGlContextToken>();
  token_->driver = this;
  // The new context has GL's default state, so the next SetupRenderState sets everything rather
  // than trusting `applied_`.
  state_known_ = false;
  key_current_ = false;
  scissor_on_ = false;
  glDisable(GL_SCISSOR_TEST);
  bound_texture_ = 0;
  // No real interval equals this, so the first Flip always sets one.
  swap_interval_ = -1000;
  vertices_.clear();
  texcoords_.clear();
  CheckGlError("opening the window");
  return true;
}

void TOpenGLDriver::CloseWindow() {
  if (!window_) return;
  vertices_.clear();
  texcoords_.clear();
  key_current_ = false;
  // Drops the token before the context goes, so frames destroyed later skip glDeleteTextures and
  // report themselves not live.
  token_.reset();  // textures go with the context
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<TImageFrame> TOpenGLDriver::CreateFrame(const TPixmap& pixmap, int image_flags) {
  if (!context_) return nullptr;
  const int bpp = pixmap.BytesPerPixel();
  const int w = pixmap.width, h = pixmap.height;
  // The pixel buffer must hold every row at `pitch` except the last, which needs only its pixels:
  // w 3, h 2, 3 bytes per pixel, pitch 12 needs 12 + 9 = 21 bytes.
  if (w <= 0 || h <= 0 || w > max_texture_size_ || h > max_texture_size_ ||
      (bpp != 3 && bpp != 4) || pixmap.pitch < w * bpp ||
      pixmap.pixels.size() < static_cast<size_t>(pixmap.pitch) * static_cast<size_t>(h - 1) +
                                 static_cast<size_t>(w * bpp)) {
    return nullptr;
  }
  // Pads when the GL lacks non-power-of-two textures or padding is forced; a 100 x 60 cell then
  // becomes a 128 x 64 texture.
  const bool pad = !NonPowerOfTwoTextures();
  const int tex_w = pad ? NextPowerOfTwo(w) : w;
  const int tex_h = pad ? NextPowerOfTwo(h) : h;
  if (tex_w > max_texture_size_ || tex_h > max_texture_size_) return nullptr;

  // Rows go up as they are when they can; a padded texture repeats the last
  // column and row into the padding so filtering at the edges sees what
  // clamping to the edge would give.
  std::vector<uint8_t> copy;
  const uint8_t* data = pixmap.pixels.data();
  int row_length = 0;
  // GL_UNPACK_ROW_LENGTH counts whole pixels, so a pitch that isn't a multiple of the pixel size
  // needs a packed copy as much as padding does.
  if (pad || pixmap.pitch % bpp != 0) {
    const size_t row_bytes = static_cast<size_t>(tex_w) * static_cast<size_t>(bpp);
    copy.resize(row_bytes * static_cast<size_t>(tex_h));
    for (int y = 0; y < tex_h; ++y) {
      const uint8_t* src = pixmap.Row(std::min(y, h - 1));
      uint8_t* dst = copy.data() + row_bytes * static_cast<size_t>(y);
      std::memcpy(dst, src, static_cast<size_t>(w * bpp));
      for (int x = w; x < tex_w; ++x) {
        std::memcpy(dst + x * bpp, src + (w - 1) * bpp, static_cast<size_t>(bpp));
      }
    }
    data = copy.data();
  } else if (pixmap.pitch != w * bpp) {
    // A pitch of 1024 bytes at 4 bytes per pixel gives a row length of 256 pixels.
    row_length = pixmap.pitch / bpp;
  }

  // Binding the new texture below would change what the pending quads draw with, so they are drawn
  // first.
  FlushBatch();  // the pending quads draw with the texture bound now
  // Empties up to 16 errors already pending, so the check after the upload sees only errors from
  // this texture.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  bound_texture_ = texture;
  key_current_ = false;  // the batch key's texture is no longer bound
  const bool filtered = (image_flags & IMAGE_FILTERED) != 0;
  const GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
  const GLenum format = bpp == 4 ? GL_RGBA : GL_RGB;
  const GLint internal = bpp == 4 ? GL_RGBA8 : GL_RGB8;
  glTexImage2D(GL_TEXTURE_2D, 0, internal, tex_w, tex_h, 0, format, GL_UNSIGNED_BYTE, data);
  // Puts the row length back so later uploads and reads of packed rows aren't skewed by it.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &texture);
    bound_texture_ = 0;
    return nullptr;
  }

  auto frame = std::make_unique<TGlFrame>();
  frame->context = token_;
  frame->texture = texture;
  frame->width = w;
  frame->height = h;
  // The share of the texture the cell fills: 100 / 128 = 0.78125, so drawing leaves out the
  // padding.
  frame->u_max = static_cast<float>(w) / static_cast<float>(tex_w);
  frame->v_max = static_cast<float>(h) / static_cast<float>(tex_h);
  frame->filtered = filtered;
  frame->filter = filter;
  return frame;
}

void TOpenGLDriver::ReleaseTexture(unsigned texture) {
  if (!context_) return;
  // Pending quads that use this texture are drawn before it is deleted.
  if (batch_key_.texture == texture) {
    FlushBatch();
    key_current_ = false;  // the name may come back for another texture
  }
  glDeleteTextures(1, &texture);
  if (bound_texture_ == texture) bound_texture_ = 0;
}

void TOpenGLDriver::SetScissor(bool on) {
  if (on == scissor_on_) return;
  if (on) {
    glEnable(GL_SCISSOR_TEST);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  scissor_on_ = on;
}

void TOpenGLDriver::SetupRenderState(const TRenderState& state) {
  const bool known = state_known_;
  // Each piece of GL state is sent only when it differs from `applied_` or nothing is known yet.
  if (!known || state.blend_mode != applied_.blend_mode) {
    if (state.blend_mode == ALPHABLEND) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
  }
  const uint8_t alpha = AlphaByte(state.alpha);
  if (!known || state.color_r != applied_.color_r || state.color_g != applied_.color_g ||
      state.color_b != applied_.color_b || alpha != AlphaByte(applied_.alpha)) {
    glColor4ub(state.color_r, state.color_g, state.color_b, alpha);
  }
  // White at full alpha changes nothing under GL_MODULATE; GL_REPLACE gives
  // the same pixels for less work.
  const bool replace =
      state.color_r == 255 && state.color_g == 255 && state.color_b == 255 && alpha == 255;
  if (!known || replace != replace_env_) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, replace ? GL_REPLACE : GL_MODULATE);
    replace_env_ = replace;
  }
  if (!known || state.viewport_x != applied_.viewport_x ||
      state.viewport_y != applied_.viewport_y || state.viewport_w != applied_.viewport_w ||
      state.viewport_h != applied_.viewport_h) {
    // GL counts rows from the bottom.
    const int w = std::max(state.viewport_w, 0), h = std::max(state.viewport_h, 0);
    // Window height 480, viewport y 10 and height 100 give a bottom of 370; 64-bit arithmetic and
    // the clamp keep extreme viewports from overflowing.
    const int64_t bottom = int64_t{height_} - state.viewport_y - h;
    glScissor(state.viewport_x,
              static_cast<GLint>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX)), w, h);
  }
  // Turned on every time, since Clear switches scissoring off and clears the batch key so this
  // runs again.
  SetScissor(true);
  applied_ = state;
  state_known_ = true;
}

void TOpenGLDriver::UseTexture(TGlFrame& frame, int filter) {
  if (bound_texture_ != frame.texture) {
    glBindTexture(GL_TEXTURE_2D, frame.texture);
    bound_texture_ = frame.texture;
  }
  // The filter is a property of the texture, so the frame remembers what was last set and changes
  // it only when a draw needs the other one.
  if (frame.filter != filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    frame.filter = filter;
  }
}

void TOpenGLDriver::DrawQuad(TImageFrame& frame, const TQuad& quad, const TRenderState& state) {
  if (!context_) return;
  auto* gl_frame = dynamic_cast<TGlFrame*>(&frame);
  // A frame from another driver, or made under a context since closed, is ignored.
  if (!gl_frame || gl_frame->context.lock() != token_) return;

  for (const TPoint& c : quad.corner) {
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
  }

  // A filtered cell drawn at exactly its own size on whole pixels samples with GL_NEAREST, which
  // gives the same pixels.
  const int filter =
      gl_frame->filtered && !SamplesTexelCentres(quad, gl_frame->width, gl_frame->height)
          ? GL_LINEAR
          : GL_NEAREST;
  // A new batch starts when texture, filter or render state differs, or when the GL state may have
  // moved since the key was set.
  if (!key_current_ || batch_key_.texture != gl_frame->texture || batch_key_.filter != filter ||
      batch_key_.state != state) {
    FlushBatch();
    SetupRenderState(state);
    UseTexture(*gl_frame, filter);
    batch_key_.texture = gl_frame->texture;
    batch_key_.filter = filter;
    batch_key_.state = state;
    key_current_ = true;
  }
  const float u = gl_frame->u_max, v = gl_frame->v_max;
  // Texture coordinates for the corners in their order: top-left, top-right, bottom-right,
  // bottom-left, reaching u_max and v_max so padding is never sampled.
  const float uv[8] = {0.0f, 0.0f, u, 0.0f, u, v, 0.0f, v};
  for (int i = 0; i < 4; ++i) {
    vertices_.push_back(quad.corner[i].x);
    vertices_.push_back(quad.corner[i].y);
    texcoords_.push_back(uv[2 * i]);
    texcoords_.push_back(uv[2 * i + 1]);
  }
}

void TOpenGLDriver::FlushBatch() {
  if (!context_ || vertices_.empty()) return;
  glVertexPointer(2, GL_FLOAT, 0, vertices_.data());
  glTexCoordPointer(2, GL_FLOAT, 0, texcoords_.data());
  // Two floats per vertex, four vertices per quad: three batched quads give 24 floats and 12
  // vertices.
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(vertices_.size() / 2));
  vertices_.clear();
  texcoords_.clear();
  CheckGlError("drawing");
}

void TOpenGLDriver::Clear(uint8_t r, uint8_t g, uint8_t b) {
  if (!context_) return;
  FlushBatch();
  // Clearing must reach the whole back buffer, not just the viewport.
  SetScissor(false);  // the whole back buffer
  // Scissoring is now off, so the next DrawQuad must run SetupRenderState again even with an
  // unchanged key.
  key_current_ = false;
  glClearColor(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
               static_cast<float>(b) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void TOpenGLDriver::Flip(int swap_interval) {
  if (!context_) return;
  FlushBatch();
  // The interval is set only when it changes from the last Flip.
  if (swap_interval != swap_interval_) {
    SDL_GL_SetSwapInterval(swap_interval);  // "unsupported" is no failure
    swap_interval_ = swap_interval;
  }
  SDL_GL_SwapWindow(window_);
  CheckGlError("presenting");
}

void TOpenGLDriver::CheckGlError(const char* where) {
#ifndef NDEBUG
  // Reports and empties every pending GL error in debug builds; release builds don't query errors
  // at all.
  for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError()) {
    std::fprintf(stderr, "OpenGL driver: GL error 0x%04x after %s\n", static_cast<unsigned>(code),
                 where);
  }
#else
  (void)where;
#endif
}

TGraphicsDriver* OpenGLDrawingDriver() {
  // Never destroyed: exit handlers may still close the window through it.
  static TOpenGLDriver* const driver = new TOpenGLDriver;
  return driver;
}
