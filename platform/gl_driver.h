// The OpenGL 1.1 drawing driver and its SDL window.
//
// One texture per image cell, an orthographic projection in window pixels
// (y down), quads batched while texture and render state stay the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics_driver.h"

struct SDL_Window;
typedef void* SDL_GLContext;

class TGlFrame;
struct TGlContextToken;

class TOpenGLDriver : public TGraphicsDriver {
 public:
  TOpenGLDriver();
  ~TOpenGLDriver() override;
  TOpenGLDriver(const TOpenGLDriver&) = delete;
  TOpenGLDriver& operator=(const TOpenGLDriver&) = delete;

  const char* Name() const override { return "OpenGL"; }
  bool OpenWindow(int width, int height, int depth, int hertz, int flags,
                  std::string* error) override;
  void CloseWindow() override;
  std::unique_ptr<TImageFrame> CreateFrame(const TPixmap& pixmap, int image_flags) override;
  void Clear(uint8_t r, uint8_t g, uint8_t b) override;
  void DrawQuad(TImageFrame& frame, const TQuad& quad, const TRenderState& state) override;
  void Flip(int swap_interval) override;

  // The open window, or null.
  SDL_Window* Window() const { return window_; }

  // Draws everything batched so far (tests call it before reading pixels).
  void FlushBatch();

  // Whether textures of any size are used as they are (else padded).
  bool NonPowerOfTwoTextures() const { return npot_ && !force_pot_; }

  // Pads the textures made from now on to powers of two even where the GL
  // takes any size, so that path can be checked on any GL.
  void ForcePowerOfTwoTextures(bool force) { force_pot_ = force; }

  // Deletes a texture of this context (frames call it as they go).
  void ReleaseTexture(unsigned texture);

 private:
  // What decides whether two quads can share one draw call.
  struct TBatchKey {
    unsigned texture = 0;
    int filter = 0;  // GL_NEAREST or GL_LINEAR
    TRenderState state;
  };

  void SetupRenderState(const TRenderState& state);
  void UseTexture(TGlFrame& frame, int filter);
  void SetScissor(bool on);
  void CheckGlError(const char* where);

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::shared_ptr<TGlContextToken> token_;  // frames hold it weakly
  int width_ = 0, height_ = 0;
  bool npot_ = false;
  bool force_pot_ = false;
  int max_texture_size_ = 0;
  int swap_interval_ = -1000;  // not set yet

  // GL state as last set; `state_known_` false forces a full setup.
  bool state_known_ = false;
  TRenderState applied_;
  bool replace_env_ = false;
  bool scissor_on_ = false;
  unsigned bound_texture_ = 0;

  // The batch: quads that wait for one glDrawArrays, all drawn with
  // `batch_key_`; `key_current_` false when the GL state may differ from it.
  bool key_current_ = false;
  TBatchKey batch_key_;
  std::vector<float> vertices_;   // x, y per corner
  std::vector<float> texcoords_;  // u, v per corner
};
