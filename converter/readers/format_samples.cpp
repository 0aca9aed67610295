/*
 * Turns one RGB picture into the bytes of a complete photo file, returned as a vector. JPEG, PNG,
 * GIF, WebP and HEIF go through their libraries, while BMP, TGA, PCX and TIFF are put together
 * byte by byte with put16 and put32. libjpeg and libwebp hand back a buffer to be copied and
 * freed; libpng, giflib and libheif call an append function that finds the result vector through a
 * user pointer. The writers expect image.rgb to hold width x height x 3 bytes, top row first.
 */
#include "converter/readers/format_samples.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <gif_lib.h>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#include "os/c_handle.h"

namespace readers {

namespace {

// Low byte first, whatever the machine's own order: 0x1234 goes in as 0x34, 0x12. Bits above the
// sixteenth are dropped.
void put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, unsigned v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// Points at the three bytes of one pixel; x and y must lie inside the picture. In a picture 5
// wide, x = 2, y = 1 gives (1 x 5 + 2) x 3 = byte 21. With x = 0 it is the start of a whole row,
// which the writers copy or pass on as such.
const std::uint8_t* pixel(const pictures::RgbImage& image, int x, int y) {
  return image.rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                             static_cast<std::size_t>(x)) * 3;
}

}  // namespace

pictures::RgbImage quarters(int width, int height) {
  pictures::RgbImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // With an odd side the middle column or row belongs to the right or lower quarter: at width
      // 5, columns 0 and 1 are left and 2 to 4 right. The lower right quarter takes colour 2 + 1 =
      // 3.
      const bool right = x >= width / 2, low = y >= height / 2;
      const pc::Rgb& c = kQuarterColours[(low ? 2 : 0) + (right ? 1 : 0)];
      image.rgb.insert(image.rgb.end(), {c.r, c.g, c.b});
    }
  }
  return image;
}

// The first six bytes are JPEG's "Exif" prefix, and offsets in the block count from the "MM" after
// them, so PNG and WebP can drop the prefix without changing an offset. The orientation sits in
// the first two bytes of the four-byte value field, where a big-endian SHORT belongs.
std::vector<std::uint8_t> exif_block(int orientation) {
  // Big-endian TIFF: the header, then IFD0 at offset 8 with one entry.
  std::vector<std::uint8_t> block = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                                     0, 1,                          // one entry
                                     0x01, 0x12, 0, 3, 0, 0, 0, 1,  // orientation, SHORT, 1 value
                                     0, static_cast<std::uint8_t>(orientation), 0, 0,
                                     0, 0, 0, 0};                   // no next IFD
  return block;
}

std::vector<std::uint8_t> sample_jpeg(const pictures::RgbImage& image, const JpegOptions& options) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  const bool cmyk = options.colours != JpegColours::rgb;
  info.input_components = cmyk ? 4 : 3;
  info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. jpeg_set_colorspace then replaces
  // the stored colour space the defaults chose, and as it also sets the Adobe marker flag, the
  // option's own choice has to come after it.
  jpeg_set_defaults(&info);
  if (cmyk) {
    jpeg_set_colorspace(&info, options.colours == JpegColours::ycck ? JCS_YCCK : JCS_CMYK);
    info.write_Adobe_marker = options.adobe_marker ? TRUE : FALSE;
  }
  jpeg_set_quality(&info, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // libjpeg takes extra markers only between jpeg_start_compress and the first scanline, so the
  // EXIF block has to be written here.
  if (options.orientation > 0) {
    const std::vector<std::uint8_t> exif = exif_block(options.orientation);
    jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
  }
  // Four bytes a pixel is enough for CMYK; an RGB row uses the first three quarters.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 4);
  while (info.next_scanline < info.image_height) {
    const std::uint8_t* from = pixel(image, 0, static_cast<int>(info.next_scanline));
    if (cmyk) {
      // Stored as Adobe stores it, inverted: each value how much of the
      // ink is left out, so that red = C x K / 255. Without the marker,
      // plainly: how much ink.
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t* p = from + x * 3;
        // The brightest channel becomes K and the others are scaled against it, with k / 2 added
        // to round. Red (230, 20, 20) gives k = 230 and stores 255, 22, 22, 230; back again, 22 x
        // 230 / 255 is about 20. Black has k = 0 and is given zeros, which avoids dividing by it.
        const int k = std::max({p[0], p[1], p[2]});
        std::uint8_t* to = row.data() + x * 4;
        for (int i = 0; i < 3; ++i) to[i] = static_cast<std::uint8_t>(k == 0 ? 0 : (p[i] * 255 + k / 2) / k);
        to[3] = static_cast<std::uint8_t>(k);
        // The same red without the marker becomes 0, 233, 233, 25.
        if (!options.adobe_marker) {
          for (int i = 0; i < 4; ++i) to[i] = static_cast<std::uint8_t>(255 - to[i]);
        }
      }
    } else {
      std::memcpy(row.data(), from, static_cast<std::size_t>(image.width) * 3);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // The buffer and its size are final only after jpeg_finish_compress, which flushes what is left.
  // jpeg_mem_dest allocated it with malloc and leaves it to the caller, so destroying the
  // compressor would not free it.
  std::vector<std::uint8_t> bytes(out, out + size);
  std::free(out);
  jpeg_destroy_compress(&info);
  return bytes;
}

namespace {

// The io pointer is the vector sample_png gave to png_set_write_fn; libpng calls this many times
// for one file, so the data is added at the end.
void png_append(png_structp png, png_bytep data, std::size_t length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

// libpng frees a writer and its info together; the info is the deleter's.
struct PngWriteFree {
  png_infop info = nullptr;
  void operator()(png_structp png) { png_destroy_write_struct(&png, &info); }
};

}  // namespace

std::vector<std::uint8_t> sample_png(const pictures::RgbImage& image, int orientation, bool interlaced) {
  std::vector<std::uint8_t> bytes;
  std::unique_ptr<png_struct, PngWriteFree> writer(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr));
  png_structp png = writer.get();
  // The info goes straight into the deleter, so that whichever way the function is left, both
  // structures are freed.
  png_infop info = writer.get_deleter().info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng refused the sample");
  png_set_write_fn(png, &bytes, png_append, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<std::uint8_t> exif;
  if (orientation > 0) {
    exif = exif_block(orientation);
    // A PNG's eXIf chunk holds the TIFF structure alone.
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size() - 6), exif.data() + 6);
  }
  std::vector<png_bytep> rows;
  for (int y = 0; y < image.height; ++y) rows.push_back(const_cast<png_bytep>(pixel(image, 0, y)));
  // libpng keeps these pointers rather than copying the rows, so both the list and the picture
  // must stay in place until png_write_png is done. The const_cast above is for libpng's
  // signature; writing does not change the pixels.
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return bytes;
}

namespace {

// giflib compares the returned count with the length it asked for and takes a smaller one as a
// failed write.
int gif_append(GifFileType* gif, const GifByteType* data, int length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  bytes->insert(bytes->end(), data, data + length);
  return length;
}

}  // namespace

std::vector<std::uint8_t> sample_gif(const pictures::RgbImage& image, int transparent) {
  std::map<pc::Rgb, int> index_of;
  std::vector<std::uint8_t> indices;
  for (std::size_t at = 0; at < image.rgb.size(); at += 3) {
    const pc::Rgb c = {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
    // A new colour gets the next free number and a known one keeps its own, so indices follow
    // first appearance from the top left. For quarters() red is 0, green 1, blue 2 and white 3,
    // and a `transparent` of 0 hides the red quarter.
    const auto found = index_of.emplace(c, static_cast<int>(index_of.size())).first;
    // The 257th colour would get index 256, which no longer fits a byte.
    if (found->second > 255) throw std::runtime_error("more than 256 colours for a GIF sample");
    indices.push_back(static_cast<std::uint8_t>(found->second));
  }
  GifColorType colours[256] = {};
  for (const auto& [c, i] : index_of) colours[i] = GifColorType{c.r, c.g, c.b};
  std::vector<std::uint8_t> bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, gif_append, &error);
  // giflib makes colour maps only in powers of two, so all 256 entries are passed, the unused ones
  // black.
  const os::CHandle<ColorMapObject, GifFreeMapObject> map(GifMakeMapObject(256, colours));
  // The version is written together with the screen descriptor, so it must be chosen before that.
  // The extension used for transparency belongs to GIF89a.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map.get());
  if (transparent >= 0) {
    // A flag byte whose lowest bit turns transparency on, two bytes of delay, then the index. The
    // block applies to the image after it, so it goes before the image descriptor.
    const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(transparent)};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  }
  EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr);
  for (int y = 0; y < image.height; ++y) {
    EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width), image.width);
  }
  EGifCloseFile(gif, &error);  // writes the trailer
  return bytes;
}

std::vector<std::uint8_t> sample_webp(const pictures::RgbImage& image, bool lossless, int orientation) {
  std::uint8_t* out = nullptr;
  const std::size_t size = lossless ? WebPEncodeLosslessRGB(image.rgb.data(), image.width, image.height, image.width * 3, &out)
                                    : WebPEncodeRGB(image.rgb.data(), image.width, image.height, image.width * 3, 90, &out);
  std::vector<std::uint8_t> bytes(out, out + size);
  WebPFree(out);
  // A plain WebP has no metadata, so without an orientation the encoder's output is already the
  // result. Otherwise the mux wraps it in the extended form with an EXIF chunk.
  if (orientation <= 0) return bytes;
  const WebPData still{bytes.data(), bytes.size()};
  // The 1 asks the mux for its own copy of the data, so `bytes` can be overwritten below while the
  // mux is still alive.
  const os::CHandle<WebPMux, WebPMuxDelete> mux(WebPMuxCreate(&still, 1));
  const std::vector<std::uint8_t> exif = exif_block(orientation);
  // The chunk starts at the TIFF header, six bytes into the block.
  const WebPData chunk{exif.data() + 6, exif.size() - 6};
  WebPMuxSetChunk(mux.get(), "EXIF", &chunk, 1);
  WebPData assembled;
  WebPDataInit(&assembled);
  WebPMuxAssemble(mux.get(), &assembled);
  bytes.assign(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  return bytes;
}

namespace {

// The write callback for heif_context_write: userdata is the result vector, and an Ok error tells
// libheif to go on.
heif_error heif_append(heif_context*, const void* data, std::size_t size, void* userdata) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(userdata);
  const auto* from = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), from, from + size);
  return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

}  // namespace

std::vector<std::uint8_t> sample_heif(const pictures::RgbImage& image, const std::string& format) {
  const os::CHandle<heif_context, heif_context_free> context(heif_context_alloc());
  heif_encoder* found = nullptr;
  // Any format other than "avif" asks for HEVC. Without a matching encoder `found` stays null,
  // which is what the check below catches.
  heif_context_get_encoder_for_format(context.get(), format == "avif" ? heif_compression_AV1 : heif_compression_HEVC,
                                      &found);
  const os::CHandle<heif_encoder, heif_encoder_release> encoder(found);
  if (!encoder) throw std::runtime_error("no " + format + " encoder in libheif");
  heif_encoder_set_lossy_quality(encoder.get(), 90);
  heif_encoder_set_logging_level(encoder.get(), 0);
  heif_image* made = nullptr;
  heif_image_create(image.width, image.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &made);
  // The handle owns the picture through a const pointer, the type heif_image_release takes; `made`
  // stays as the plain pointer for filling it.
  const os::CHandle<const heif_image, heif_image_release> picture(made);
  heif_image_add_plane(made, heif_channel_interleaved, image.width, image.height, 8);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(made, heif_channel_interleaved, &stride);
  // libheif may pad its rows, so the stride can be more than width x 3 and the rows are copied one
  // at a time.
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(plane + static_cast<std::ptrdiff_t>(y) * stride, pixel(image, 0, y), static_cast<std::size_t>(image.width) * 3);
  }
  heif_context_encode_image(context.get(), made, encoder.get(), nullptr, nullptr);
  std::vector<std::uint8_t> bytes;
  heif_writer writer{1, heif_append};
  heif_context_write(context.get(), &writer, &bytes);
  return bytes;
}

std::vector<std::uint8_t> sample_bmp(const pictures::RgbImage& image) {
  // BMP rows are padded to a multiple of four bytes: 5 pixels are 15 bytes, and (15 + 3) & ~3 is
  // 16.
  const unsigned row = (static_cast<unsigned>(image.width) * 3 + 3) & ~3u;
  const unsigned pixels = row * static_cast<unsigned>(image.height);
  std::vector<std::uint8_t> b = {'B', 'M'};
  // The pixels start at 54, after a 14-byte file header and the 40-byte one below.
  put32(b, 54 + pixels);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);  // BITMAPINFOHEADER
  put32(b, static_cast<unsigned>(image.width));
  put32(b, static_cast<unsigned>(image.height));  // bottom row first
  put16(b, 1);
  put16(b, 24);
  // Compression (0, none), the size of the pixel data, two resolutions and two palette counts;
  // only the data size is filled in.
  for (int i = 0; i < 6; ++i) put32(b, i == 1 ? pixels : 0);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = pixel(image, x, y);
      // Blue comes first in a BMP, so the channels are turned round.
      b.insert(b.end(), {p[2], p[1], p[0]});
    }
    b.resize(b.size() + (row - static_cast<unsigned>(image.width) * 3));
  }
  return b;
}

// The header is 18 bytes: the 12 here, two for each side, one for the depth and one for the flags.
// Pixels follow as blue, green, red, without row padding.
std::vector<std::uint8_t> sample_tga(const pictures::RgbImage& image) {
  std::vector<std::uint8_t> b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // uncompressed true colour
  put16(b, static_cast<unsigned>(image.width));
  put16(b, static_cast<unsigned>(image.height));
  b.push_back(24);
  b.push_back(0x20);  // top row first
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = pixel(image, x, y);
      b.insert(b.end(), {p[2], p[1], p[0]});
    }
  }
  return b;
}

std::vector<std::uint8_t> sample_pcx(const pictures::RgbImage& image) {
  // A PCX line has an even number of bytes in each plane, so a width of 5 gives 6, the last a
  // zero.
  const unsigned line = (static_cast<unsigned>(image.width) + 1) & ~1u;
  std::vector<std::uint8_t> b = {10, 5, 1, 8};  // manufacturer, version, run-length coded, 8 bits
  put16(b, 0);
  put16(b, 0);
  // The header holds the last column and row, not the sides: a width of 5 is stored as 4.
  put16(b, static_cast<unsigned>(image.width) - 1);
  put16(b, static_cast<unsigned>(image.height) - 1);
  put16(b, 72);
  put16(b, 72);
  b.resize(65);  // the 16-colour palette and a reserved byte, unused
  b.push_back(3);  // planes
  put16(b, line);
  put16(b, 1);
  // The header is always 128 bytes; resizing fills the rest with zeros.
  b.resize(128);
  for (int y = 0; y < image.height; ++y) {
    // Each row is stored as all its reds, then its greens, then its blues.
    for (int plane = 0; plane < 3; ++plane) {
      for (unsigned x = 0; x < line; ++x) {
        const std::uint8_t value = x < static_cast<unsigned>(image.width) ? pixel(image, static_cast<int>(x), y)[plane] : 0;
        if (value >= 0xC0) b.push_back(0xC1);  // a run of one: such a byte alone would read as a count
        b.push_back(value);
      }
    }
  }
  return b;
}

std::vector<std::uint8_t> sample_tiff(const pictures::RgbImage& image) {
  // Little-endian: the header, the pixels, then the directory after them.
  std::vector<std::uint8_t> b = {'I', 'I', 42, 0};
  const unsigned pixels = static_cast<unsigned>(image.rgb.size());
  const unsigned bits_at = 8 + pixels;  // three SHORTs of 8 bits a sample
  // The header points at the directory. For 2 x 2 pixels, 12 bytes from offset 8 end at 20, the
  // three sample depths take six more, and the directory is at 26.
  put32(b, bits_at + 6);
  b.insert(b.end(), image.rgb.begin(), image.rgb.end());
  put16(b, 8);
  put16(b, 8);
  put16(b, 8);
  // TIFF wants the entries in rising order of tag. A value of up to four bytes is held in the
  // entry itself; the three depths of tag 258 take six, so that entry holds their offset instead.
  const struct {
    unsigned tag, type, count, value;
  } entries[] = {{256, 4, 1, static_cast<unsigned>(image.width)}, {257, 4, 1, static_cast<unsigned>(image.height)},
                 {258, 3, 3, bits_at}, {259, 3, 1, 1}, {262, 3, 1, 2}, {273, 4, 1, 8}, {277, 3, 1, 3},
                 {278, 4, 1, static_cast<unsigned>(image.height)}, {279, 4, 1, pixels}};
  put16(b, static_cast<unsigned>(std::size(entries)));
  for (const auto& e : entries) {
    put16(b, e.tag);
    put16(b, e.type);
    put32(b, e.count);
    // A SHORT is also written as 32 bits: in little-endian order its two bytes come first, where a
    // reader looks for them.
    put32(b, e.value);
  }
  put32(b, 0);
  return b;
}

}  // namespace readers
