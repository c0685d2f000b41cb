// JPEG through libjpeg, read from memory.
//
// libjpeg reports errors by longjmp. Every call into it runs inside a function
// whose locals are trivially destructible, so the jump skips no destructor;
// the pixel buffer is owned by the caller and the decompressor is destroyed
// on every path, which frees all that libjpeg allocated.
#include "platform/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace {

enum TJpegFailure { kCorrupt, kTruncated, kTooManyScans };

// libjpeg's error manager extended with the jump target and what went wrong.
struct TJpegErrors {
  jpeg_error_mgr mgr;  // first, so that cinfo->err points at the whole
  jmp_buf jump;
  TJpegFailure failure;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Fail(j_common_ptr cinfo, TJpegFailure failure) {
  auto* errors = reinterpret_cast<TJpegErrors*>(cinfo->err);
  errors->failure = failure;
  (*cinfo->err->format_message)(cinfo, errors->message);
  longjmp(errors->jump, 1);
}

void OnError(j_common_ptr cinfo) { Fail(cinfo, kCorrupt); }

// Warnings and traces are dropped, except those that say the picture can't
// be whole: the file or a data segment ends before its pixels do.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) Fail(cinfo, kTruncated);
  if (cinfo->err->msg_code == JWRN_HIT_MARKER) Fail(cinfo, kCorrupt);
}

void OnProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
    Fail(cinfo, kTooManyScans);
  }
}

bool ReadHeader(jpeg_decompress_struct* cinfo, TJpegErrors* errors, jpeg_progress_mgr* progress,
                const uint8_t* data, size_t size) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = kMaxJpegMemory;
  progress->progress_monitor = OnProgress;
  cinfo->progress = progress;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  return true;
}

bool ReadPixels(jpeg_decompress_struct* cinfo, TJpegErrors* errors, JSAMPARRAY rows) {
  if (setjmp(errors->jump)) return false;
  cinfo->out_color_space = JCS_RGB;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != 3) ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
  while (cinfo->output_scanline < cinfo->output_height) {
    const JDIMENSION line = cinfo->output_scanline;
    if (jpeg_read_scanlines(cinfo, rows + line, cinfo->output_height - line) == 0) {
      ERREXIT(cinfo, JERR_INPUT_EOF);
    }
  }
  return true;
}

bool AcceptsJpeg(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool DecodeJpeg(const uint8_t* data, size_t size, TPixmap* out, std::string* error) {
  jpeg_decompress_struct cinfo{};
  TJpegErrors errors{};
  jpeg_progress_mgr progress{};
  cinfo.err = jpeg_std_error(&errors.mgr);
  errors.mgr.error_exit = OnError;
  errors.mgr.emit_message = OnMessage;

  bool ok = ReadHeader(&cinfo, &errors, &progress, data, size);
  if (ok && !CheckImageSize("JPEG", cinfo.image_width, cinfo.image_height, error)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (ok && (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)) {
    jpeg_destroy_decompress(&cinfo);
    *error = "CMYK JPEG is not supported";
    return false;
  }
  if (ok) {
    const auto height = static_cast<int>(cinfo.image_height);
    *out = TPixmap::Create(static_cast<int>(cinfo.image_width), height, PF_RGB888);
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = out->Row(y);
    ok = ReadPixels(&cinfo, &errors, rows.data());
  }
  jpeg_destroy_decompress(&cinfo);
  if (!ok) {
    *out = TPixmap();
    switch (errors.failure) {
      case kTruncated:
        *error = "truncated JPEG";
        break;
      case kTooManyScans:
        *error = "JPEG with more than " + std::to_string(kMaxJpegScans) + " scans";
        break;
      case kCorrupt:
        *error = std::string("corrupt JPEG (") + errors.message + ")";
        break;
    }
  }
  return ok;
}

}  // namespace

const TImageDecoder& JpegImageDecoder() {
  static const TImageDecoder decoder{"JPEG", AcceptsJpeg, DecodeJpeg};
  return decoder;
}
