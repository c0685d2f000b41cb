// Cutting and masking cells.
//
// The mask works row by row on planar 16-bit copies of the cell: the channels
// r, g, b and a non-black indicator n. A 3 x 3 box sum of each, taken
// separably (three across, then three rows down), is the sum over a pixel's
// neighbours plus the pixel itself; for a black pixel the centre adds nothing,
// so the box sums are exactly its non-black neighbours' count and channel sums.
// The loops run over blocks of fixed length and have no branches, so the
// compiler vectorises them; rows with no non-black pixel near them are
// written as zeros at once.
#include "platform/image_mask.h"

#include <cstring>

namespace {

constexpr int kBlock = 16;

// The vectorised loops are also compiled for AVX2, picked at load time where
// the processor has it.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define MASK_LOOPS __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef MASK_LOOPS
#define MASK_LOOPS
#endif

// Byte positions of r, g, b and alpha in a pixel's four bytes read as one
// uint32_t (memory order R, G, B, A).
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr int kShiftR = 24, kShiftG = 16, kShiftB = 8, kShiftA = 0;
#else
constexpr int kShiftR = 0, kShiftG = 8, kShiftB = 16, kShiftA = 24;
#endif
constexpr uint32_t kRgbMask = 0xFFu << kShiftR | 0xFFu << kShiftG | 0xFFu << kShiftB;

// The planes and horizontal sums of one row of the cell.
struct TMaskRow {
  uint16_t* plane[4];  // n, r, g, b at [1, width]; zero around
  uint16_t* sum[4];    // plane[c][i] + plane[c][i + 1] + plane[c][i + 2]
  bool any;            // the row has a non-black pixel
};

// Reads `width` RGB pixels into words (r, g, b at their shifts, alpha 0):
// the only step with a stride of three. False when all are black.
bool GatherPixels(const uint8_t* src, int width, uint32_t* __restrict packed) {
  uint32_t any = 0;
  for (int i = 0; i + 1 < width; ++i) {
    uint32_t v;  // this pixel and the next one's first byte
    std::memcpy(&v, src + 3 * i, 4);
    packed[i] = v & kRgbMask;
    any |= packed[i];
  }
  const uint8_t* last = src + 3 * (width - 1);  // its fourth byte may lie past the picture
  packed[width - 1] =
      uint32_t{last[0]} << kShiftR | uint32_t{last[1]} << kShiftG | uint32_t{last[2]} << kShiftB;
  return (any | packed[width - 1]) != 0;
}

MASK_LOOPS void SplitPlanes(const uint32_t* __restrict packed, uint16_t* __restrict n,
                            uint16_t* __restrict r, uint16_t* __restrict g, uint16_t* __restrict b,
                            int span) {
  for (int x0 = 0; x0 < span; x0 += kBlock) {
    for (int j = 0; j < kBlock; ++j) {
      const uint32_t v = packed[x0 + j];
      n[x0 + j] = static_cast<uint16_t>(v != 0);
      r[x0 + j] = static_cast<uint16_t>(v >> kShiftR & 0xFF);
      g[x0 + j] = static_cast<uint16_t>(v >> kShiftG & 0xFF);
      b[x0 + j] = static_cast<uint16_t>(v >> kShiftB & 0xFF);
    }
  }
}

MASK_LOOPS void SumAcross(const uint16_t* __restrict in, uint16_t* __restrict out, int span) {
  for (int x0 = 0; x0 < span; x0 += kBlock) {
    for (int j = 0; j < kBlock; ++j) {
      const int i = x0 + j;
      out[i] = static_cast<uint16_t>(in[i] + in[i + 1] + in[i + 2]);
    }
  }
}

// `packed` has room for `span` words, zero past `width`.
void LoadRow(const uint8_t* src, int width, int span, uint32_t* packed, TMaskRow* row) {
  // A black row leaves its planes as they were: the masking reads the zero
  // outside row in its place.
  row->any = GatherPixels(src, width, packed);
  if (!row->any) return;
  SplitPlanes(packed, row->plane[0] + 1, row->plane[1] + 1, row->plane[2] + 1, row->plane[3] + 1,
              span);
  for (int c = 0; c < 4; ++c) SumAcross(row->plane[c], row->sum[c], span);
}

// Masks one row, as packed RGBA pixels, from the sums of the rows above, at
// and below it. Branch-free 16-bit arithmetic, so that it vectorises.
MASK_LOOPS void MaskRow(const TMaskRow& above, const TMaskRow& at, const TMaskRow& below, int span,
                        uint32_t* __restrict out) {
  const uint16_t* __restrict n0 = above.sum[0];
  const uint16_t* __restrict n1 = at.sum[0];
  const uint16_t* __restrict n2 = below.sum[0];
  const uint16_t* __restrict r0 = above.sum[1];
  const uint16_t* __restrict r1 = at.sum[1];
  const uint16_t* __restrict r2 = below.sum[1];
  const uint16_t* __restrict g0 = above.sum[2];
  const uint16_t* __restrict g1 = at.sum[2];
  const uint16_t* __restrict g2 = below.sum[2];
  const uint16_t* __restrict b0 = above.sum[3];
  const uint16_t* __restrict b1 = at.sum[3];
  const uint16_t* __restrict b2 = below.sum[3];
  const uint16_t* __restrict lit = at.plane[0] + 1;
  const uint16_t* __restrict cr = at.plane[1] + 1;
  const uint16_t* __restrict cg = at.plane[2] + 1;
  const uint16_t* __restrict cb = at.plane[3] + 1;
  for (int x0 = 0; x0 < span; x0 += kBlock) {
    for (int j = 0; j < kBlock; ++j) {
      const int i = x0 + j;
      // Box sums: count <= 9, channel sums <= 9 * 255. For a black pixel the
      // centre adds nothing, so count <= 8 and the sums are <= 2040; then
      // (s * ceil(65536 / count)) >> 16 is exactly floor(s / count), and a
      // count of 1 passes s through.
      const auto count = static_cast<uint16_t>(n0[i] + n1[i] + n2[i]);
      const auto sr = static_cast<uint16_t>(r0[i] + r1[i] + r2[i]);
      const auto sg = static_cast<uint16_t>(g0[i] + g1[i] + g2[i]);
      const auto sb = static_cast<uint16_t>(b0[i] + b1[i] + b2[i]);
      const auto is = [count](int k) { return static_cast<uint16_t>(0 - (count == k)); };
      const auto recip = static_cast<uint16_t>((is(2) & 32768) | (is(3) & 21846) | (is(4) & 16384) |
                                               (is(5) & 13108) | (is(6) & 10923) | (is(7) & 9363) |
                                               (is(8) & 8192));
      const uint16_t one = is(1);
      const auto qr = static_cast<uint16_t>((sr & one) | (uint32_t{sr} * recip >> 16));
      const auto qg = static_cast<uint16_t>((sg & one) | (uint32_t{sg} * recip >> 16));
      const auto qb = static_cast<uint16_t>((sb & one) | (uint32_t{sb} * recip >> 16));
      const uint32_t masked =
          uint32_t{qr} << kShiftR | uint32_t{qg} << kShiftG | uint32_t{qb} << kShiftB;
      const uint32_t kept = uint32_t{cr[i]} << kShiftR | uint32_t{cg[i]} << kShiftG |
                            uint32_t{cb[i]} << kShiftB | uint32_t{255} << kShiftA;
      const uint32_t keep = 0u - uint32_t{lit[i]};
      out[i] = (kept & keep) | (masked & ~keep);
    }
  }
}

// A pixmap with room for its pixels, to be filled by appending rows: a cell
// is written once, not zeroed first.
TPixmap EmptyPixmap(int width, int height, TPixelFormat format) {
  TPixmap pixmap;
  pixmap.width = width;
  pixmap.height = height;
  pixmap.format = format;
  pixmap.pitch = width * static_cast<int>(format);
  pixmap.pixels.reserve(static_cast<size_t>(pixmap.pitch) * static_cast<size_t>(height));
  return pixmap;
}

}  // namespace

TPixmap CutCell(const TPixmap& picture, int x, int y, int width, int height) {
  TPixmap cell = EmptyPixmap(width, height, picture.format);
  const size_t bytes = static_cast<size_t>(cell.pitch);
  const size_t offset = static_cast<size_t>(x) * static_cast<size_t>(picture.BytesPerPixel());
  for (int row = 0; row < height; ++row) {
    const uint8_t* src = picture.Row(y + row) + offset;
    cell.pixels.insert(cell.pixels.end(), src, src + bytes);
  }
  return cell;
}

TPixmap CutMaskedCell(const TPixmap& picture, int x, int y, int width, int height) {
  TPixmap cell = EmptyPixmap(width, height, PF_RGBA8888);
  const size_t row_bytes = static_cast<size_t>(cell.pitch);
  const int span = (width + kBlock - 1) / kBlock * kBlock;
  const size_t plane_size = static_cast<size_t>(span + kBlock);
  const size_t sum_size = static_cast<size_t>(span);

  // Three rows in turn (above, at, below) and a row of zeros for the outside.
  std::vector<uint16_t> scratch(4 * (4 * plane_size + 4 * sum_size), 0);
  std::vector<uint32_t> packed(static_cast<size_t>(span), 0);
  TMaskRow rows[4];
  uint16_t* next = scratch.data();
  for (TMaskRow& row : rows) {
    for (uint16_t*& plane : row.plane) plane = next, next += plane_size;
    for (uint16_t*& sum : row.sum) sum = next, next += sum_size;
    row.any = false;
  }
  TMaskRow& outside = rows[3];
  std::vector<uint32_t> out(static_cast<size_t>(span));
  const auto* out_bytes = reinterpret_cast<const uint8_t*>(out.data());

  const auto source = [&](int row) { return picture.Row(y + row) + 3 * static_cast<size_t>(x); };
  TMaskRow* above = &outside;
  TMaskRow* at = &rows[0];
  TMaskRow* below = &rows[1];
  TMaskRow* spare = &rows[2];
  LoadRow(source(0), width, span, packed.data(), at);
  for (int row = 0; row < height; ++row) {
    if (row + 1 < height) {
      LoadRow(source(row + 1), width, span, packed.data(), below);
    } else {
      below = &outside;
    }
    if (!above->any && !at->any && !below->any) {
      cell.pixels.resize(cell.pixels.size() + row_bytes, 0);
    } else {
      // A row without a non-black pixel has zero planes and stale sums: the
      // outside row stands in for it.
      MaskRow(above->any ? *above : outside, at->any ? *at : outside, below->any ? *below : outside,
              span, out.data());
      cell.pixels.insert(cell.pixels.end(), out_bytes, out_bytes + row_bytes);
    }
    // Rotate: the row at becomes the row above, and so on.
    TMaskRow* done = above == &outside ? spare : above;
    above = at;
    at = below;
    below = done;
  }
  return cell;
}
