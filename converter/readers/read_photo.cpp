/*
 * Loads a photo's bytes up to the size limit, finds their format and sends them to its reader.
 * PNG, JPEG, GIF and WebP are decoded by direct calls; the others go to a child process, BMP, TGA
 * and TIFF after a header check here. Failures to recognise the format leave as PhotoError.
 */
#include "converter/readers/read_photo.h"

#include "converter/readers/bounded_read.h"
#include "converter/readers/format_readers.h"
#include "converter/readers/photo_format.h"
#include "converter/readers/photo_limits.h"
#include "converter/readers/sandbox.h"

namespace readers {

DecodedPhoto read_photo(const std::filesystem::path& path) { return read_photo(read_bounded(path, kMostFileBytes), path); }

DecodedPhoto read_photo(std::vector<std::uint8_t> file, const std::filesystem::path& name) {
  const std::optional<PhotoFormat> format = photo_format(file, name);
  if (!format) throw PhotoError("not a picture format we read; we read " + readable_formats());
  switch (*format) {
    case PhotoFormat::png: return read_png(file);
    case PhotoFormat::jpeg: return read_jpeg(file);
    case PhotoFormat::gif: return read_gif(file);
    case PhotoFormat::webp: return read_webp(file);
    case PhotoFormat::heic:
    case PhotoFormat::avif: return decode_in_child("heif", std::move(file), format_name(*format));
    case PhotoFormat::bmp: {
      check_bmp_header(file);
      // Both this and the header check need the bytes, so they come before the move. An empty span
      // (first equal to end) means no row to blacken.
      const RowSpan missing = pad_short_bmp(file);
      DecodedPhoto photo = decode_in_child("bmp", std::move(file), "BMP");
      if (missing.first < missing.end) blacken_rows(photo, missing.first, missing.end, kEndsEarly);
      return photo;
    }
    case PhotoFormat::tga: {
      check_tga_header(file);
      // Asked now, because the move below gives the bytes away.
      const bool short_file = tga_ends_early(file);
      DecodedPhoto photo = decode_in_child("tga", std::move(file), "TGA");
      // A warning that came with the decoded photo is kept over this one.
      if (short_file && photo.warning.empty()) photo.warning = kEndsEarly;
      return photo;
    }
    case PhotoFormat::tiff:
      check_tiff_header(file);
      return decode_in_child("tif", std::move(file), "TIFF");
  }
  throw PhotoError("not a picture format we read; we read " + readable_formats());
}

}  // namespace readers
