// PNG through libpng, row by row, so a file that breaks off keeps the rows
// before the break.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "converter/readers/bounded_read.h"
#include "converter/readers/format_readers.h"
#include "converter/readers/orientation.h"

namespace readers {

namespace {

struct PngInput {
  InputCursor file;
  char error[256] = {};
};

void on_error(png_structp png, png_const_charp message) {
  auto* input = static_cast<PngInput*>(png_get_error_ptr(png));
  std::snprintf(input->error, sizeof input->error, "%s", message);
  png_longjmp(png, 1);
}

// libpng's warnings name what it skipped or repaired (a bad CRC in an
// ancillary chunk, an odd colour profile): nothing the picture shows.
void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep data, std::size_t length) {
  auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
  // libpng asks for a chunk's data in pieces of several kilobytes: of the
  // last one it gets what there is, and zeros, which the inflater refuses
  // at once, after the rows that what there is holds.
  const std::size_t given = input->file.take(data, length);
  if (given == 0 && length > 0) png_error(png, "the file ends early");
  std::memset(data + given, 0, length - given);
}

// libpng frees a reader and its info together; the info is the deleter's
// to free with it.
struct PngReadFree {
  png_infop info = nullptr;
  void operator()(png_structp png) { png_destroy_read_struct(&png, &info, nullptr); }
};
using PngRead = std::unique_ptr<png_struct, PngReadFree>;

enum class Stage { header, rows, end, done };

// Read after libpng jumps back: volatile, and decode() is never inlined,
// so every step is in memory when the jump comes.
struct Progress {
  volatile int passes = 1;
  volatile int pass = 0;
  volatile int rows = 0;  // rows done in the current pass
};

// Runs until libpng gives up (it jumps back here) or the file is read; the
// stage it reached tells what there is. Nothing made in here has a
// destructor that the jump could skip.
[[gnu::noinline]] Stage decode(png_structp png, png_infop info, DecodedPhoto& photo, Progress& progress) {
  volatile Stage stage = Stage::header;
  if (setjmp(png_jmpbuf(png))) return stage;
  // Our own size check gives the better message; libpng's stays at its widest.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  // Only the pixels and the orientation are wanted. Every other chunk is
  // skipped unread: a thousand compressed texts of 8 MB each would
  // otherwise be kept from a file of a few megabytes.
  static constexpr png_byte kWanted[] = "eXIf";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kWanted, 1);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  check_size(width, height);
  const bool indexed = colour == PNG_COLOR_TYPE_PALETTE && !png_get_valid(png, info, PNG_INFO_tRNS);
  if (indexed) {
    png_set_packing(png);
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &entries, &count) & PNG_INFO_PLTE) {
      for (int i = 0; i < count && i < 256; ++i) photo.palette[i] = {entries[i].red, entries[i].green, entries[i].blue};
    }
  } else {
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  progress.passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t bytes = indexed ? 1 : 4;
  const std::size_t row_bytes = width * bytes;
  if (png_get_rowbytes(png, info) != row_bytes) png_error(png, "unexpected pixel layout");
  photo.width = static_cast<int>(width);
  photo.height = static_cast<int>(height);
  std::vector<std::uint8_t>& pixels = indexed ? photo.indices : photo.rgba;
  pixels.resize(row_bytes * height);
  // Opaque black, so pixels an interlaced file never reaches show black.
  if (!indexed) {
    for (std::size_t at = 3; at < pixels.size(); at += 4) pixels[at] = 255;
  }
  stage = Stage::rows;
  for (int pass = 0; pass < progress.passes; ++pass) {
    progress.pass = pass;
    for (int y = 0; y < photo.height; ++y) {
      progress.rows = y;
      png_read_row(png, pixels.data() + static_cast<std::size_t>(y) * row_bytes, nullptr);
    }
  }
  stage = Stage::end;
  png_read_end(png, info);
  return Stage::done;
}

}  // namespace

DecodedPhoto read_png(FileBytes file) {
  PngInput input{InputCursor(file)};
  PngRead reader(png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, on_error, on_warning));
  if (!reader) throw std::bad_alloc();
  png_structp png = reader.get();
  png_infop info = reader.get_deleter().info = png_create_info_struct(png);
  if (info == nullptr) throw std::bad_alloc();
  png_set_read_fn(png, &input, on_read);
  DecodedPhoto photo;
  Progress progress;
  const Stage stage = decode(png, info, photo, progress);
  const std::string reason = input.file.ended() ? "" : std::string(" (") + input.error + ")";
  if (stage == Stage::header) {
    throw PhotoError(input.file.ended() ? "the file ends before its picture" : "not a readable PNG" + reason);
  }
  if (stage == Stage::rows) {
    const bool last_pass = progress.pass == progress.passes - 1;
    if (progress.pass == 0 && progress.rows == 0) {
      throw PhotoError(input.file.ended() ? "the file ends before its picture" : "the picture's data is damaged" + reason);
    }
    blacken_from(photo, last_pass ? progress.rows : photo.height,
                 input.file.ended() ? kEndsEarly : "the picture's data is damaged" + reason + "; the rest is black");
  }
  if (stage == Stage::end) {
    photo.warning = input.file.ended() ? "the file ends early, after the whole picture"
                                : "the file is damaged after the whole picture" + reason;
  }
  png_bytep exif = nullptr;
  png_uint_32 exif_length = 0;
  if (png_get_eXIf_1(png, info, &exif_length, &exif) & PNG_INFO_eXIf) {
    apply_orientation(photo, exif_orientation({exif, exif_length}));
  }
  return photo;
}

}  // namespace readers
