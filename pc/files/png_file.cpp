#include "pc/files/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "os/atomic_file.h"
#include "pc/files/recipe_text.h"

namespace pc {

namespace {

void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// libpng frees a writer and its info together; the info is the deleter's
// to free with it.
struct PngWriteFree {
  png_infop info = nullptr;
  void operator()(png_structp png) { png_destroy_write_struct(&png, &info); }
};
using PngWrite = std::unique_ptr<png_struct, PngWriteFree>;

// The libpng part on its own: libpng reports errors by longjmp back into
// this function, which is only safe while nothing on the way has a
// destructor to run. So it holds nothing but plain values, and its caller
// keeps the writer, the file and the strings. Without a palette the pixels
// are true colour, three bytes each; a recipe, when given, is a text chunk.
bool write_png(png_structp png, png_infop info, std::FILE* file, const std::uint8_t* pixels, int width, int height,
               const std::array<Rgb, 256>* palette, bool pc_pixel_aspect, PngKind kind, const std::string* recipe) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  if (kind == PngKind::frame) png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    png_color plte[256];
    for (int i = 0; i < 256; ++i) plte[i] = png_color{(*palette)[i].r, (*palette)[i].g, (*palette)[i].b};
    png_set_PLTE(png, info, plte, 256);
  }
  if (kind == PngKind::picture) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  // 6 pixels a unit across, 5 down: each pixel 5 wide to 6 tall.
  if (pc_pixel_aspect) png_set_pHYs(png, info, 6, 5, PNG_RESOLUTION_UNKNOWN);
  // The page's libpng is built without text chunks, and its runs tell no recipe.
#ifdef PNG_WRITE_tEXt_SUPPORTED
  if (recipe && !recipe->empty()) {
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>(kRecipeKey);
    text.text = const_cast<char*>(recipe->c_str());
    text.text_length = recipe->size();
    png_set_text(png, info, &text, 1);
  }
#else
  (void)recipe;
#endif
  png_write_info(png, info);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * (palette ? 1 : 3);
  for (int y = 0; y < height; ++y) png_write_row(png, pixels + static_cast<std::size_t>(y) * row_bytes);
  png_write_end(png, nullptr);
  return true;
}

bool encode(std::FILE* file, const std::uint8_t* pixels, int width, int height,
            const std::array<Rgb, 256>* palette, bool pc_pixel_aspect, PngKind kind, const std::string* recipe,
            std::string& error) {
  PngWrite png(png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning));
  if (png) png.get_deleter().info = png_create_info_struct(png.get());
  if (!png || !png.get_deleter().info) {
    error = "out of memory";
    return false;
  }
  return write_png(png.get(), png.get_deleter().info, file, pixels, width, height, palette, pc_pixel_aspect, kind,
                   recipe);
}

}  // namespace

void write_indexed_png(const std::string& path, const std::uint8_t* pixels, int width, int height,
                       const std::array<Rgb, 256>& palette, bool pc_pixel_aspect, os::AtomicFile::Sync sync,
                       const std::string& recipe) {
  os::AtomicFile file;
  file.open(path);
  std::string why;
  if (!encode(file.stream(), pixels, width, height, &palette, pc_pixel_aspect, PngKind::frame, &recipe, why)) {
    // libpng's own word for a failed write says less than the system's.
    if (std::ferror(file.stream()) && errno) why = std::strerror(errno);
    throw Failure(path + ": " + why);
  }
  if (!file.name(path, sync)) throw Failure(path + ": already exists");
}

std::vector<std::uint8_t> encode_png(const std::uint8_t* pixels, int width, int height,
                                     const std::array<Rgb, 256>* palette, PngKind kind) {
  // A stream into memory, so the file and the memory image are written by
  // the same code.
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  if (!stream) throw Failure(std::strerror(errno));
  std::string error;
  bool ok = encode(stream, pixels, width, height, palette, false, kind, nullptr, error);
  if (std::fclose(stream) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  std::vector<std::uint8_t> out;
  if (ok) out.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok) throw Failure(error);
  return out;
}

}  // namespace pc
