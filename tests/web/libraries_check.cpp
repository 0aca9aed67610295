// The page's C libraries, built with Emscripten from Debian's sources, link
// and work in WebAssembly: libimagequant quantises a small picture to a
// palette that keeps its flat colours, giflib writes that picture and
// reads it back unchanged, and libpng with zlib write it as the desktop's
// PNG writer does. Run under node by the web build's ctest; prints digests
// of the quantised picture and of the PNG file, to set beside a native
// run's.
#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "pc/core/rgb.h"
#include "pc/files/png_file.h"
#include "os/command_line.h"

namespace {

constexpr int width = 64;
constexpr int height = 48;
constexpr int max_colours = 32;

using pc::Rgb;
// Flat blocks in the picture's top row; a 32-colour palette must keep each.
constexpr Rgb flat_colours[] = {{250, 20, 20}, {20, 200, 40}, {30, 40, 230}, {240, 240, 240}};
// Four blocks fill the width at 64 / 4 = 16 pixels each. make_picture uses the same number as
// their height, so they cover rows 0 to 15.
constexpr int block = width / 4;

int failures = 0;
// Reports and counts a failure without stopping, so later checks still run. main turns the count
// into the exit status and uses it to skip the stages that rest on earlier ones.
void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

// Flat blocks above, smooth gradients below.
std::vector<unsigned char> make_picture() {
  std::vector<unsigned char> rgba(width * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgba[(y * width + x) * 4];
      if (y < block) {
        const Rgb& c = flat_colours[x / block];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
      } else {
        // No channel wraps here: x * 4 ends at 252, y * 5 runs from 80 to 235, and 255 - x * 2
        // falls to 129.
        p[0] = static_cast<unsigned char>(x * 4);
        p[1] = static_cast<unsigned char>(y * 5);
        p[2] = static_cast<unsigned char>(255 - x * 2);
      }
      p[3] = 255;
    }
  }
  return rgba;
}

// One index per pixel, row by row from the top. Both vectors stay empty when liq_image_quantize
// gives no result.
struct Quantised {
  std::vector<GifColorType> palette;
  std::vector<GifByteType> indices;
};

Quantised quantise(const std::vector<unsigned char>& rgba) {
  Quantised out;
  liq_attr* attr = liq_attr_create();
  check(attr && liq_set_max_colors(attr, max_colours) == LIQ_OK, "liq_attr_create / liq_set_max_colors");
  // The image refers to the pixels of rgba instead of copying them, so that buffer has to live
  // until liq_image_destroy.
  liq_image* image = liq_image_create_rgba(attr, rgba.data(), width, height, 0);
  liq_result* result = nullptr;
  check(image && liq_image_quantize(image, attr, &result) == LIQ_OK, "liq_image_quantize");
  if (result) {
    out.indices.resize(width * height);
    check(liq_write_remapped_image(result, image, out.indices.data(), out.indices.size()) == LIQ_OK,
          "liq_write_remapped_image");
    // Remapping makes the last refinements to the palette, so it is read only afterwards. The
    // palette belongs to result, which is why its entries are copied out before result is
    // destroyed.
    const liq_palette* palette = liq_get_palette(result);
    for (unsigned i = 0; i < palette->count; ++i) {
      const liq_color& c = palette->entries[i];
      out.palette.push_back({c.r, c.g, c.b});
    }
    liq_result_destroy(result);
  }
  liq_image_destroy(image);
  liq_attr_destroy(attr);
  return out;
}

// main calls this only after quantise passed its own checks, so indices then holds 64 * 48 = 3072
// entries.
void check_quantised(const Quantised& q) {
  check(q.palette.size() >= 2 && q.palette.size() <= max_colours, "palette size within 2..32");
  bool in_range = !q.indices.empty();
  for (GifByteType i : q.indices) in_range = in_range && i < q.palette.size();
  check(in_range, "every index names a palette entry");
  for (int b = 0; b < 4; ++b) {
    // Looks at the middle column of each block in the top row: pixels 8, 24, 40 and 56.
    const GifColorType& got = q.palette[q.indices[b * block + block / 2]];
    const Rgb& want = flat_colours[b];
    // The worst channel decides: for {250, 20, 20}, a palette entry of {247, 22, 20} is off by 3
    // and passes.
    const int off = std::max({std::abs(got.Red - want.r), std::abs(got.Green - want.g), std::abs(got.Blue - want.b)});
    check(off <= 4, "a flat block keeps its colour");
  }
}

// A GIF file in memory. write_bytes appends to data and read_bytes moves read forward, so the
// object that write_gif returns can go straight to check_read_back, with read still at 0.
struct Bytes {
  std::vector<GifByteType> data;
  size_t read = 0;
};
// giflib calls this for its output, with UserData holding the pointer given to EGifOpen. Returning
// the full length reports that every byte was taken.
int write_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* bytes = static_cast<Bytes*>(gif->UserData);
  bytes->data.insert(bytes->data.end(), data, data + length);
  return length;
}
int read_bytes(GifFileType* gif, GifByteType* data, int length) {
  auto* bytes = static_cast<Bytes*>(gif->UserData);
  // read never passes data.size(), so the subtraction cannot wrap. At the end of the data n is 0,
  // and giflib sees a short read.
  const size_t n = std::min(static_cast<size_t>(length), bytes->data.size() - bytes->read);
  std::memcpy(data, bytes->data.data() + bytes->read, n);
  bytes->read += n;
  return static_cast<int>(n);
}

Bytes write_gif(const Quantised& q) {
  Bytes bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, write_bytes, &error);
  check(gif != nullptr, "EGifOpen");
  if (!gif) return bytes;
  std::vector<GifColorType> colours = q.palette;
  colours.resize(256, GifColorType{0, 0, 0});  // a GIF palette is a power of two
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  // The chain stops at the first call that fails, and ok then keeps the line loop from starting.
  bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  std::vector<GifByteType> line(width);
  for (int y = 0; ok && y < height; ++y) {
    // EGifPutLine takes a pointer to writable pixels, so each row is copied out of the const
    // indices first.
    std::copy_n(q.indices.begin() + y * width, width, line.begin());
    ok = EGifPutLine(gif, line.data(), width) == GIF_OK;
  }
  check(ok, "EGifPut*");
  // EGifPutScreenDesc gave the GIF its own copy of the colour map, so this one still has to be
  // freed here.
  GifFreeMapObject(map);
  // Closing writes the GIF's trailer through write_bytes, so bytes is complete only after this
  // call.
  check(EGifCloseFile(gif, &error) == GIF_OK, "EGifCloseFile");
  return bytes;
}

void check_read_back(Bytes& bytes, const Quantised& q) {
  int error = 0;
  GifFileType* gif = DGifOpen(&bytes, read_bytes, &error);
  check(gif != nullptr && DGifSlurp(gif) == GIF_OK, "DGifOpen / DGifSlurp");
  if (!gif) return;
  const bool one_image = gif->ImageCount == 1 && gif->SWidth == width && gif->SHeight == height;
  check(one_image, "the GIF holds one picture of its size");
  if (one_image) {
    const GifByteType* raster = gif->SavedImages[0].RasterBits;
    check(std::equal(q.indices.begin(), q.indices.end(), raster), "the GIF's pixels read back unchanged");
    const ColorMapObject* map = gif->SColorMap;
    bool same = map && map->ColorCount == 256;
    // Compares only the entries that quantise produced, not the padding write_gif added up to 256.
    for (size_t i = 0; same && i < q.palette.size(); ++i) {
      const GifColorType &a = map->Colors[i], &b = q.palette[i];
      same = a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
    }
    check(same, "the GIF's palette reads back unchanged");
  }
  DGifCloseFile(gif, &error);
}

// FNV-1a over the palette and the indices.
uint32_t digest(const Quantised& q) {
  uint32_t h = 2166136261u;
  // Each byte is mixed in before the multiplication. uint32_t wraps modulo 2^32 on every platform,
  // so equal bytes give equal digests in WebAssembly and in a native run.
  auto add = [&h](unsigned char c) { h = (h ^ c) * 16777619u; };
  for (const GifColorType& c : q.palette) add(c.Red), add(c.Green), add(c.Blue);
  for (GifByteType i : q.indices) add(i);
  return h;
}

// The picture as the PC's screenshots and frames are written: its FNV-1a.
uint32_t png_digest(const Quantised& q, std::size_t& size) {
  // The braces give the entries beyond the quantised palette a fixed value, so the digest cannot
  // vary with leftover memory.
  std::array<pc::Rgb, 256> palette{};
  for (std::size_t i = 0; i < q.palette.size(); ++i) {
    palette[i] = {q.palette[i].Red, q.palette[i].Green, q.palette[i].Blue};
  }
  uint32_t h = 2166136261u;
  try {
    const auto file = pc::encode_png(q.indices.data(), width, height, &palette, pc::PngKind::frame);
    // Set only when encoding succeeds; otherwise the caller's value stays.
    size = file.size();
    for (const std::uint8_t c : file) h = (h ^ c) * 16777619u;
  } catch (const pc::Failure& failure) {
    // Counted like any failed check, so main prints no summary for a PNG that was not made.
    check(false, failure.what());
  }
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* usage = "usage: libraries_check\n";
  if (os::answered_help(argc, argv, usage,
                           "Checks that libimagequant quantises a small picture to a palette keeping its\n"
                           "flat colours and that giflib writes it and reads it back unchanged, then prints\n"
                           "a digest of the quantised picture (the web build's copy must print the same).\n"
                           "Status: 0 they work, 1 a check failed, 2 wrong arguments.\n")) {
    return 0;
  }
  if (argc != 1) {
    std::fputs(usage, stderr);
    return 2;
  }
  const Quantised q = quantise(make_picture());
  if (failures == 0) {
    check_quantised(q);
    Bytes gif = write_gif(q);
    check_read_back(gif, q);
  }
  std::size_t png_size = 0;
  const uint32_t png = failures == 0 ? png_digest(q, png_size) : 0;
  // Asked again because png_digest can itself add a failure.
  if (failures == 0) {
    std::printf("libimagequant and giflib work: %zu colours, digest %08x; libpng and zlib: %zu bytes, digest %08x\n",
                q.palette.size(), digest(q), png_size, png);
  }
  return failures == 0 ? 0 : 1;
}
