// JPEG through libjpeg(-turbo): RGB and greyscale straight to RGBA, CMYK
// and YCCK as viewers show them, turned upright by the EXIF orientation.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "converter/readers/format_readers.h"
#include "converter/readers/orientation.h"
#include "os/c_handle.h"

namespace readers {

namespace {

// The usual progressive scripts have about ten scans; a file of thousands,
// each a pass over the whole picture, is a way to take minutes.
constexpr int kMostScans = 100;
// A progressive picture keeps all its coefficients: 8192 x 8192 of three
// full components takes 384 MiB.
constexpr long kMostDecoderMemory = 512L << 20;

struct JpegErrors {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  bool ended = false;       // the input ran out: libjpeg made up an end
  int short_at_row = -1;    // where the data a row needed ran out: the first row not wholly from the file
  char damage[JMSG_LENGTH_MAX] = {};  // the first complaint about the data
};

JpegErrors& errors_of(j_common_ptr info) { return *reinterpret_cast<JpegErrors*>(info->err); }

[[noreturn]] void on_error(j_common_ptr info) {
  JpegErrors& errors = errors_of(info);
  (*info->err->format_message)(info, errors.message);
  std::longjmp(errors.jump, 1);
}

// Warnings (level -1) are noted, never printed; trace messages are dropped.
void on_message(j_common_ptr info, int level) {
  if (level >= 0) return;
  JpegErrors& errors = errors_of(info);
  // The end of the file alone may come while the decoder reads ahead, the
  // picture whole; its data ran short only where it hits the end it was
  // given in the middle of what it needed.
  if (info->err->msg_code == JWRN_JPEG_EOF) {
    errors.ended = true;
  } else if (info->err->msg_code == JWRN_HIT_MARKER && errors.ended) {
    if (errors.short_at_row < 0 && info->is_decompressor) {
      errors.short_at_row = static_cast<int>(reinterpret_cast<j_decompress_ptr>(info)->output_scanline);
    }
  } else if (errors.damage[0] == 0) {
    (*info->err->format_message)(info, errors.damage);
  }
}

void on_progress(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMostScans) {
    JpegErrors& errors = errors_of(info);
    std::snprintf(errors.message, sizeof errors.message, "more than %d scans", kMostScans);
    std::longjmp(errors.jump, 1);
  }
}

// The decompressor's state is memory of ours: libjpeg's destroy frees only
// what the library allocated for it.
void destroy(jpeg_decompress_struct* info) {
  jpeg_destroy_decompress(info);
  delete info;
}
using Decompress = os::CHandle<jpeg_decompress_struct, destroy>;

enum class Stage { header, rows, done };

// As viewers take them, CMYK in a JPEG is stored inverted (as Adobe's
// programs write it, and libjpeg gives YCCK back as that CMYK): each
// stored value is how much of the colour is left out, so red is C x K.
void cmyk_to_rgba(std::uint8_t* pixel) {
  const unsigned k = pixel[3];
  for (int i = 0; i < 3; ++i) pixel[i] = static_cast<std::uint8_t>((pixel[i] * k + 127) / 255);
  pixel[3] = 255;
}

int orientation_of(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 && std::memcmp(marker->data, "Exif\0\0", 6) == 0) {
      return exif_orientation({marker->data, marker->data_length});
    }
  }
  return 1;
}

// As png_reader: everything read after the jump is volatile or behind a
// reference, and nothing here has a destructor.
[[noreturn]] void refuse(const char* what) { throw PhotoError(what); }

[[gnu::noinline]] Stage decode(jpeg_decompress_struct& info, FileBytes file, DecodedPhoto& photo,
                               JpegErrors& errors, volatile int& rows, volatile bool& cmyk,
                               volatile bool& progressive, volatile int& orientation) {
  volatile Stage stage = Stage::header;
  if (setjmp(errors.jump)) return stage;
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMostDecoderMemory;
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) refuse("the file holds no JPEG picture");
  if (errors.ended) return stage;
  check_size(info.image_width, info.image_height);
  progressive = jpeg_has_multiple_scans(&info);
  // Now: the saved markers go when the decoding ends.
  orientation = orientation_of(info);
  cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (info.output_components != 4) refuse("unexpected JPEG layout");
  photo.width = static_cast<int>(info.output_width);
  photo.height = static_cast<int>(info.output_height);
  const std::size_t row_bytes = static_cast<std::size_t>(photo.width) * 4;
  photo.rgba.resize(row_bytes * static_cast<std::size_t>(photo.height));
  stage = Stage::rows;
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = photo.rgba.data() + info.output_scanline * row_bytes;
    jpeg_read_scanlines(&info, &row, 1);
    rows = static_cast<int>(info.output_scanline);
  }
  jpeg_finish_decompress(&info);
  return Stage::done;
}

}  // namespace

DecodedPhoto read_jpeg(FileBytes file) {
  JpegErrors errors;
  const Decompress decompress(new jpeg_decompress_struct{});
  jpeg_decompress_struct& info = *decompress;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = on_error;
  errors.manager.emit_message = on_message;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = on_progress;
  info.progress = &progress;
  DecodedPhoto photo;
  volatile int rows = 0;
  volatile bool cmyk = false;
  volatile bool progressive = false;
  volatile int orientation = 1;
  const Stage stage = decode(info, file, photo, errors, rows, cmyk, progressive, orientation);
  if (stage == Stage::header) {
    if (errors.ended) throw PhotoError("the file ends before its picture");
    throw PhotoError(std::string("not a readable JPEG (") + errors.message + ")");
  }
  if (cmyk) {
    for (std::size_t at = 0; at < photo.rgba.size(); at += 4) cmyk_to_rgba(photo.rgba.data() + at);
  }
  // What is not from the file: a sequential picture stops at the row the
  // end came in; a progressive one has its detail everywhere at once, so
  // nothing is made black, but what the missing scans held is missing.
  const std::string damage = errors.damage;
  const bool cut = errors.ended && errors.short_at_row >= 0;
  if (stage == Stage::rows || cut) {
    const int first_missing = cut ? errors.short_at_row : rows;
    const bool lacks_detail = cut && progressive;
    if (first_missing == 0 && !lacks_detail) {
      throw PhotoError(cut ? "the file ends before its picture"
                           : std::string("the picture's data is damaged (") + errors.message + ")");
    }
    if (lacks_detail) {
      photo.warning = "the file ends early; the picture lacks detail or parts";
    } else if (cut) {
      blacken_from(photo, first_missing, kEndsEarly);
    } else {
      blacken_from(photo, first_missing, std::string("the picture's data is damaged (") + errors.message +
                                             "); the rest is black");
    }
  } else if (errors.ended) {
    photo.warning = "the file ends early, after the whole picture";
  } else if (!damage.empty()) {
    photo.warning = "the picture's data is damaged (" + damage + "); parts of it may be wrong";
  }
  apply_orientation(photo, orientation);
  return photo;
}

}  // namespace readers
