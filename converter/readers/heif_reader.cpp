// HEIC and AVIF through libheif (libde265, dav1d or aom beneath it): the
// primary picture, turned and mirrored as its boxes say.
#include <libheif/heif.h>

#include <cctype>
#include <cstring>

#include "converter/readers/format_readers.h"
#include "converter/readers/photo_limits.h"
#include "os/c_handle.h"

namespace readers {

namespace {

using Context = os::CHandle<heif_context, heif_context_free>;
using Handle = os::CHandle<const heif_image_handle, heif_image_handle_release>;
using Image = os::CHandle<const heif_image, heif_image_release>;
using Options = os::CHandle<heif_decoding_options, heif_decoding_options_free>;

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
  const Context context(heif_context_alloc());
  if (!context) throw std::bad_alloc();
  heif_context_set_maximum_image_size_limit(context.get(), kMostSide);
  heif_context_set_max_decoding_threads(context.get(), 2);
  check(heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr),
        "not a readable HEIF file");
  // Each out-parameter held at once, before its call's error is looked at.
  heif_image_handle* primary = nullptr;
  const heif_error found = heif_context_get_primary_image_handle(context.get(), &primary);
  const Handle handle(primary);
  check(found, "the file holds no picture");
  check_size(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
  const Options options(heif_decoding_options_alloc());
  if (!options) throw std::bad_alloc();
  options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  const heif_error made = heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                                            options.get());
  const Image image(decoded);
  check(made, "the picture's data is damaged");
  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  check_size(width, height);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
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
