/*
 * Picks a photo's format by comparing its first bytes with each format's mark in turn, the first
 * match winning. The ISO media brands take a small walk through the file's first box, and the name
 * is looked at only when no mark fits. The names given here for the formats also make up the list
 * shown when a file is refused.
 */
#include "converter/readers/photo_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace readers {

namespace {

// The length is tested first, so a short or empty file is just no match. strlen ends the mark at
// its first zero byte, so a mark holding one cannot be tested here.
bool starts_with(std::span<const std::uint8_t> file, std::size_t at, const char* mark) {
  const std::size_t length = std::strlen(mark);
  return file.size() >= at + length && std::memcmp(file.data() + at, mark, length) == 0;
}

// An ISO base media file ("ftyp" box first) is HEIC or AVIF by its brands:
// the major brand, else the first compatible one we know.
std::optional<PhotoFormat> heif_brand(std::span<const std::uint8_t> file) {
  if (!starts_with(file, 4, "ftyp")) return std::nullopt;
  const std::size_t box = std::size_t{file[0]} << 24 | std::size_t{file[1]} << 16 | std::size_t{file[2]} << 8 | file[3];
  const std::size_t end = std::min(box, file.size());
  // The brands start at 8, and the step of 8 passes over the version at 12. A box of 24 bytes is
  // looked at in 8, 16 and 20; a box size larger than the file stops at the file's end.
  for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {  // major brand, version, compatible brands
    for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx"}) {
      if (starts_with(file, at, brand)) return PhotoFormat::heic;
    }
    for (const char* brand : {"avif", "avis"}) {
      if (starts_with(file, at, brand)) return PhotoFormat::avif;
    }
  }
  return std::nullopt;
}

std::string lower_extension(const std::filesystem::path& name) {
  std::string extension = name.extension().string();
  // tolower is undefined for a negative char, hence the cast to unsigned.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

std::optional<PhotoFormat> photo_format(std::span<const std::uint8_t> file, const std::filesystem::path& name) {
  if (starts_with(file, 0, "\x89PNG\r\n\x1a\n")) return PhotoFormat::png;
  if (starts_with(file, 0, "\xff\xd8\xff")) return PhotoFormat::jpeg;
  if (starts_with(file, 0, "GIF87a") || starts_with(file, 0, "GIF89a")) return PhotoFormat::gif;
  if (starts_with(file, 0, "RIFF") && starts_with(file, 8, "WEBP")) return PhotoFormat::webp;
  if (const std::optional<PhotoFormat> heif = heif_brand(file)) return heif;
  if (starts_with(file, 0, "BM")) return PhotoFormat::bmp;
  if (starts_with(file, 0, "II*") || starts_with(file, 0, "MM")) {
    // TIFF's mark has a zero byte, so it is finished by hand: "II*" then 0, or "MM", 0, "*". The
    // size comes first because the matches above prove only two or three bytes.
    if (file.size() >= 4 && ((file[0] == 'I' && file[3] == 0) || (file[0] == 'M' && file[2] == 0 && file[3] == '*'))) {
      return PhotoFormat::tiff;
    }
  }
  // Last, so a PNG named .tga is still read as a PNG.
  if (lower_extension(name) == ".tga") return PhotoFormat::tga;
  return std::nullopt;
}

const char* format_name(PhotoFormat format) {
  switch (format) {
    case PhotoFormat::png: return "PNG";
    case PhotoFormat::jpeg: return "JPEG";
    case PhotoFormat::gif: return "GIF";
    case PhotoFormat::webp: return "WebP";
    case PhotoFormat::heic: return "HEIC";
    case PhotoFormat::avif: return "AVIF";
    case PhotoFormat::bmp: return "BMP";
    case PhotoFormat::tga: return "TGA";
    case PhotoFormat::tiff: return "TIFF";
  }
  return "?";
}

std::string readable_formats() {
  std::string list;
  for (PhotoFormat format : {PhotoFormat::png, PhotoFormat::jpeg, PhotoFormat::gif, PhotoFormat::webp,
                             PhotoFormat::heic, PhotoFormat::avif, PhotoFormat::bmp, PhotoFormat::tga,
                             PhotoFormat::tiff}) {
    list += format_name(format);
    list += ", ";
  }
  // Each name has left a comma behind it, so these two, which are no PhotoFormat, follow on
  // directly.
  return list + "CEL and PCX";
}

}  // namespace readers
