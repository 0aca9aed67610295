// HEIC and AVIF through libheif (libde265, dav1d or aom beneath it): the
// primary picture, turned and mirrored as its boxes say.
#include <libheif/heif.h>

#include <cctype>
#include <cstring>

#include "converter/readers/format_readers.h"
#include "converter/readers/photo_limits.h"

namespace readers {

namespace {

struct Context {
  heif_context* context = heif_context_alloc();
  ~Context() { heif_context_free(context); }
};
struct Handle {
  heif_image_handle* handle = nullptr;
  ~Handle() { heif_image_handle_release(handle); }
};
struct Image {
  heif_image* image = nullptr;
  ~Image() { heif_image_release(image); }
};
struct Options {
  heif_decoding_options* options = heif_decoding_options_alloc();
  ~Options() { heif_decoding_options_free(options); }
};

void check(const heif_error& error, const char* what) {
  if (error.code == heif_error_Ok) return;
  std::string reason = error.message != nullptr ? error.message : "";
  // Its messages may end in a space or a line end of their own.
  while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back()))) reason.pop_back();
  throw PhotoError(std::string(what) + " (" + reason + ")");
}

}  // namespace

void ready_heif() {
  // Whatever libheif sets up once (its decoders, any plugin it loads) is
  // set up now, while files may still be opened.
  check(heif_init(nullptr), "cannot start libheif");
}

DecodedPhoto read_heif(FileBytes file) {
  Context context;
  if (context.context == nullptr) throw std::bad_alloc();
  heif_context_set_maximum_image_size_limit(context.context, kMostSide);
  heif_context_set_max_decoding_threads(context.context, 2);
  check(heif_context_read_from_memory_without_copy(context.context, file.data(), file.size(), nullptr),
        "not a readable HEIF file");
  Handle handle;
  check(heif_context_get_primary_image_handle(context.context, &handle.handle), "the file holds no picture");
  check_size(heif_image_handle_get_width(handle.handle), heif_image_handle_get_height(handle.handle));
  Options options;
  if (options.options == nullptr) throw std::bad_alloc();
  options.options->convert_hdr_to_8bit = 1;
  Image image;
  check(heif_decode_image(handle.handle, &image.image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                          options.options),
        "the picture's data is damaged");
  const int width = heif_image_get_width(image.image, heif_channel_interleaved);
  const int height = heif_image_get_height(image.image, heif_channel_interleaved);
  check_size(width, height);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image.image, heif_channel_interleaved, &stride);
  if (plane == nullptr || stride < width * 4) throw PhotoError("unexpected HEIF pixel layout");
  DecodedPhoto photo;
  photo.width = width;
  photo.height = height;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  photo.rgba.resize(row_bytes * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(photo.rgba.data() + static_cast<std::size_t>(y) * row_bytes,
                plane + static_cast<std::ptrdiff_t>(y) * stride, row_bytes);
  }
  return photo;
}

}  // namespace readers
