// Reading a window's pixels back from the X server.
#include "tools/x_capture.h"

#include <X11/Xutil.h>

#include <cstdint>

namespace x_capture {
namespace {

// Where a channel sits in a TrueColor pixel: shift and width of its mask.
struct Channel {
  // Where the lowest set bit of the mask sits, and how many set bits run upward from it.
  int shift = 0;
  int bits = 0;
};

// Counts the zero bits below the mask, then its run of ones. For example, mask 0xF800 gives shift
// 11 and bits 5. A zero mask gives shift 0 and bits 0.
Channel ChannelOf(unsigned long mask) {
  Channel c;
  if (mask == 0) return c;
  while (!(mask & 1)) {
    mask >>= 1;
    ++c.shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++c.bits;
  }
  return c;
}

// Scales the field to 0..255, rounding to the nearest value. With 5 bits, max is 31 and v = 16
// gives (4080 + 15) / 31 = 132. A channel with no bits reads as 0.
uint8_t Extract(unsigned long pixel, const Channel& c) {
  if (c.bits == 0) return 0;
  const unsigned long max = (1ul << c.bits) - 1;
  const unsigned long v = (pixel >> c.shift) & max;
  return static_cast<uint8_t>((v * 255 + max / 2) / max);
}

}  // namespace

bool CaptureWindow(Display* display, Window window, strip_art::Picture* picture,
                   std::string* error) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) {
    *error = "can't read the window's attributes";
    return false;
  }
  // Checked before reading, so an unmapped window reports this reason instead of only a failed
  // XGetImage.
  if (attributes.map_state != IsViewable) {
    *error = "the window is not viewable";
    return false;
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) {
    *error = "XGetImage failed";
    return false;
  }
  // The masks come from the image itself. XGetPixel then decodes each pixel whatever its depth or
  // byte order.
  const Channel red = ChannelOf(image->red_mask);
  const Channel green = ChannelOf(image->green_mask);
  const Channel blue = ChannelOf(image->blue_mask);
  picture->width = attributes.width;
  picture->height = attributes.height;
  picture->channels = 3;
  picture->pixels.resize(static_cast<size_t>(picture->width) * picture->height * 3);
  uint8_t* out = picture->pixels.data();
  for (int y = 0; y < picture->height; ++y) {
    for (int x = 0; x < picture->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      *out++ = Extract(pixel, red);
      *out++ = Extract(pixel, green);
      *out++ = Extract(pixel, blue);
    }
  }
  // Freed only after every pixel has been copied into the picture.
  XDestroyImage(image);
  return true;
}

// Odd sizes lose their last row or column: 5 x 3 becomes 2 x 1. The input must be 3-channel,
// because the pitch assumes it.
strip_art::Picture HalveRgb(const strip_art::Picture& picture) {
  strip_art::Picture half;
  half.width = picture.width / 2;
  half.height = picture.height / 2;
  half.channels = 3;
  half.pixels.resize(static_cast<size_t>(half.width) * half.height * 3);
  const size_t pitch = static_cast<size_t>(picture.width) * 3;
  uint8_t* out = half.pixels.data();
  for (int y = 0; y < half.height; ++y) {
    const uint8_t* row = picture.pixels.data() + static_cast<size_t>(2 * y) * pitch;
    for (int x = 0; x < half.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const size_t i = static_cast<size_t>(2 * x) * 3 + c;
        // Sums the 2 x 2 block. Adding 2 before dividing by 4 rounds the mean: a sum of 10 gives
        // 3.
        const int sum = row[i] + row[i + 3] + row[i + pitch] + row[i + pitch + 3];
        *out++ = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  return half;
}

}  // namespace x_capture
