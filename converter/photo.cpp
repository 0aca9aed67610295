#include "converter/photo.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/convert.h"
#include "converter/readers/bounded_read.h"
#include "converter/readers/photo_format.h"
#include "converter/readers/photo_limits.h"
#include "converter/readers/read_photo.h"
#include "converter/readers/sandbox.h"
#include "converter/six_bit_colour.h"
#include "formats/file_bytes.h"
#include "formats/picture_readers.h"

namespace pictures {

namespace {

IndexedPicture from_colours(int width, int height, const Bytes& pixels, const std::vector<Rgb>& palette,
                            bool six_bit) {
  IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = pixels;
  // A damaged CEL may hold components above 63; the display keeps 6 bits.
  const auto shown = [six_bit](std::uint8_t v) { return six_bit ? widen6(static_cast<std::uint8_t>(v & 63)) : v; };
  for (std::size_t i = 0; i < 256; ++i) {
    picture.palette[i] = {shown(palette[i].r), shown(palette[i].g), shown(palette[i].b)};
  }
  return picture;
}

SourcePicture from_indexed(IndexedPicture picture) {
  SourcePicture source;
  source.image = to_rgb(picture);
  source.indexed = std::move(picture);
  return source;
}

// Both files read within the readers' bound, and their claimed size
// checked before their lines are decoded: a PCX of a few runs can claim
// 65536 x 65536 pixels.
Bytes load_bounded(const std::filesystem::path& path) { return readers::read_bounded(path, readers::kMostFileBytes); }

int le16(const Bytes& file, std::size_t at) { return file.size() < at + 2 ? 0 : file[at] | file[at + 1] << 8; }

SourcePicture load_cel(const Bytes& file) {
  if (file.size() >= 800) readers::check_size(le16(file, 2), le16(file, 4));
  const CelContents cel = read_cel(file);
  if (!cel.problem.empty()) throw std::runtime_error("not a CEL picture: " + cel.problem);
  if (cel.width < 1 || cel.height < 1) throw std::runtime_error("CEL picture has no pixels");
  return from_indexed(from_colours(cel.width, cel.height, cel.pixels, cel.palette, true));
}

SourcePicture from_photo(readers::DecodedPhoto photo, Rgb background) {
  SourcePicture source;
  if (photo.indexed()) {
    IndexedPicture picture;
    picture.width = photo.width;
    picture.height = photo.height;
    picture.pixels = std::move(photo.indices);
    picture.palette = photo.palette;
    source = from_indexed(std::move(picture));
  } else {
    source = from_rgba(photo.width, photo.height, photo.rgba, background);
  }
  source.warning = std::move(photo.warning);
  return source;
}

SourcePicture load_pcx(Bytes file, Rgb background) {
  if (file.size() >= 128) readers::check_size(le16(file, 8) - le16(file, 4) + 1, le16(file, 10) - le16(file, 6) + 1);
  const PcxContents pcx = read_pcx(file);
  // A PCX of other planes or bits (a true-colour one, say) is a photo to
  // us: it is read as one, its size checked above.
  if (pcx.manufacturer == 10 && !pcx.of_256_colours()) {
    return from_photo(readers::decode_in_child("pcx", std::move(file), "PCX"), background);
  }
  if (!pcx.problem.empty()) throw std::runtime_error("not a 256-colour PCX picture: " + pcx.problem);
  if (pcx.encoding != 1) throw std::runtime_error("PCX picture is not run-length coded");
  return from_indexed(from_colours(pcx.width, pcx.height, pcx.pixels, pcx.palette, false));
}

}  // namespace

SourcePicture cel_source(const Bytes& file) { return load_cel(file); }

SourcePicture load_source(const std::filesystem::path& path, Rgb background) {
  const std::optional<Target> format = target_for(path);
  if (format != Target::cel && format != Target::pcx) return from_photo(readers::read_photo(path), background);
  Bytes file = load_bounded(path);
  // A photo that only has the name of one (saved or renamed so) is read as
  // the photo its first bytes say it is; neither CEL nor PCX starts so.
  if (readers::photo_format(file, {})) return from_photo(readers::read_photo(std::move(file), path), background);
  return format == Target::cel ? load_cel(file) : load_pcx(std::move(file), background);
}

}  // namespace pictures
