// make_fuzz_seeds OUTDIR: writes the seed corpora into OUTDIR/cel,
// OUTDIR/pcx, OUTDIR/settings, OUTDIR/picture, OUTDIR/gif and OUTDIR/recipe, with our own
// writers. The pictures are small, so that every seed fits the fuzzers'
// input limit and a run spends its time on variations, not on sheer size.
#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "converter/photo.h"
#include "converter/readers/format_samples.h"
#include "formats/cel_file.h"
#include "formats/file_bytes.h"
#include "formats/pcx_file.h"
#include "formats/png_picture.h"
#include "pc/files/gif_recorder.h"
#include "pc/files/png_file.h"
#include "pc/files/recipe_text.h"

// The HEVC encoder that libheif writes the HEIC samples with keeps a block
// of its own to the end of the process; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace {

using pictures::IndexedPicture;
namespace fs = std::filesystem;

// A lopsided pattern that uses every index, with a palette of components
// below `top` (64 for CEL's 6 bits, 256 for PCX's 8).
IndexedPicture pattern(int width, int height, int top) {
  IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * y * 3) % 256));
  for (int i = 0; i < 256; ++i) {
    picture.palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i % top),
                                                    static_cast<std::uint8_t>(i * 5 % top),
                                                    static_cast<std::uint8_t>((255 - i) % top)};
  }
  return picture;
}

void put16(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void write_text(const fs::path& path, const std::string& text) {
  pictures::save_file(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

struct Size {
  int width, height;
};

// One file per size, named like "40x30.cel".
void write_pictures(const fs::path& folder, std::initializer_list<Size> sizes, const char* extension, int top,
                    void (*write)(const fs::path&, const IndexedPicture&)) {
  for (const Size& size : sizes) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height) + extension;
    write(folder / name, pattern(size.width, size.height, top));
  }
}

void write_cel_seeds(const fs::path& folder) {
  write_pictures(folder, {{1, 1}, {3, 2}, {40, 40}, {128, 1}, {1, 100}}, ".cel", 64, pictures::write_cel);
  // One pixel short of its picture: refused by its length.
  std::vector<std::uint8_t> short_file = pictures::encode_cel(pattern(20, 20, 64));
  short_file.pop_back();
  pictures::save_file(folder / "short.cel", short_file);
}

void write_pcx_seeds(const fs::path& folder) {
  write_pictures(folder, {{1, 1}, {3, 5}, {64, 64}, {70, 66}, {320, 3}}, ".pcx", 256, pictures::write_pcx);
  // The header alone, claiming lines of 65535 bytes: all end-of-file runs.
  std::vector<std::uint8_t> header = pictures::encode_pcx(pattern(2, 2, 256));
  header.resize(pictures::kPcxHeaderBytes);
  put16(header, 66, 65535);
  pictures::save_file(folder / "header-only.pcx", header);
}

// mode13-picture's inputs: a byte that picks the extension (0 CEL, 1 PCX,
// 2 PNG, 3 JPEG, 4 GIF, 5 WebP, 6 HEIC, 7 AVIF, 8 BMP, 9 TGA, 10 TIFF, as in
// fuzz_picture.cpp), then the file.
void write_picture_seeds(const fs::path& folder) {
  const auto save = [&folder](const char* name, std::uint8_t kind, const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> bytes(1, kind);
    bytes.insert(bytes.end(), file.begin(), file.end());
    pictures::save_file(folder / name, bytes);
  };
  save("cel", 0, pictures::encode_cel(pattern(9, 7, 64)));
  save("pcx", 1, pictures::encode_pcx(pattern(9, 7, 256)));
  save("png-indexed", 2, pictures::encode_png(pattern(9, 7, 256)));
  save("png-rgb", 2, pictures::encode_png(pictures::to_rgb(pattern(5, 4, 256))));
  const pictures::RgbImage image = readers::quarters(12, 10);
  readers::JpegOptions turned;
  turned.orientation = 6;
  readers::JpegOptions progressive;
  progressive.progressive = true;
  readers::JpegOptions ycck;
  ycck.colours = readers::JpegColours::ycck;
  save("png-turned", 2, readers::sample_png(image, 6, true));
  save("jpeg-turned", 3, readers::sample_jpeg(image, turned));
  save("jpeg-progressive", 3, readers::sample_jpeg(image, progressive));
  save("jpeg-ycck", 3, readers::sample_jpeg(image, ycck));
  save("gif", 4, readers::sample_gif(image, 1));
  save("webp-lossy", 5, readers::sample_webp(image));
  save("webp-lossless-turned", 5, readers::sample_webp(image, true, 8));
  save("heic", 6, readers::sample_heif(image, "heic"));
  save("avif", 7, readers::sample_heif(image, "avif"));
  save("bmp", 8, readers::sample_bmp(image));
  save("tga", 9, readers::sample_tga(image));
  save("tiff", 10, readers::sample_tiff(image));
}

// Frames for the GIF recorder: a background and a colour seed, then steps
// (0 the same again, 1 a filled rectangle, 2 a colour change, 3 scattered
// pixels), each shown as a frame.
void write_gif_seeds(const fs::path& folder) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } seeds[] = {
      {"still", {0, 5, 0, 0, 0}},
      {"box", {9, 3, 1, 20, 0, 30, 40, 0, 50, 200, 0, 1, 100, 0, 10, 8, 1, 0, 77}},
      {"colours", {1, 2, 2, 1, 255, 0, 0, 2, 1, 0, 255, 0, 0, 2, 200, 1, 2, 3}},
      {"scatter", {0, 0, 3, 4, 1, 0, 1, 9, 63, 1, 199, 255, 0, 0, 0, 1, 38, 1, 99, 7, 3, 2, 5, 0, 5, 6}},
  };
  for (const auto& s : seeds) pictures::save_file(folder / s.name, s.bytes);
}

void write_settings_seeds(const fs::path& folder) {
  const struct {
    const char* name;
    const char* text;
  } seeds[] = {
      {"esc", "VGA_HEADLESS=1\nVGA_KEYS=2:press:esc,3:release:esc\n"},
      {"frames", "VGA_FRAMES=3\nVGA_FPS=70.086\nVGA_RECORD=/tmp/frames/\n"},
      {"typed", "VGA_KEYS=1:type:Qq,1:type:f12,4:release:a,4:press:space,9:type:enter\n"},
      {"keys", "VGA_KEYS=1:press:up,2:press:down,3:press:left,4:press:right,5:type:backspace,6:type:tab\n"},
      {"bad", "VGA_HEADLESS=2\nVGA_FRAMES=0\nVGA_FPS=-1\n"},
      {"captures", "VGA_FRAMES=loop:40\nVGA_CAPTURE_SIZE=square\nVGA_CAPTURE_FORMAT=apng\nVGA_REPLAY_SECONDS=3\n"
                   "VGA_RECORD=/tmp/run.webm\n"},
  };
  for (const auto& s : seeds) write_text(folder / s.name, s.text);
}

// Recipes as our files carry them: the text alone, and in a PNG frame and
// a GIF, each small enough for the fuzzer's longest input.
void write_recipe_seeds(const fs::path& folder) {
  pc::Recipe bare;
  bare.program = "rotate";
  bare.start = 1;
  pc::Recipe full = bare;
  full.program = "torvex";
  full.start = 4321;
  full.paused = true;
  auto picture = std::make_shared<pc::RecipePicture>();
  picture->file = "texture.PCX";
  for (int i = 0; i < 600; ++i) picture->bytes.push_back(static_cast<std::uint8_t>(i * i % 97));
  full.picture = picture;
  full.key_script = "1:type:Qq,4:release:a,9:type:enter";
  full.settings = {"VGA_LOOK=crt", "VGA_CAPTURE_SIZE=square", "VGA_PICTURE_NAME=a photo 100%.jpg"};
  full.keys = {{3, {0x01, 0x81}, {0x1b}}, {3, {}, {'q'}}, {70, {0x39}, {}}};
  write_text(folder / "bare", pc::recipe_text(bare));
  write_text(folder / "full", pc::recipe_text(full));
  std::array<std::uint8_t, pc::kFrameBytes> pixels{};
  pc::Palette colours{};
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i / 6400);
  pc::write_indexed_png((folder / "frame.png").string(), pixels.data(), pc::kScreenWidth, pc::kScreenHeight, colours,
                        false, os::AtomicFile::Sync::file_and_name, pc::recipe_text(full));
  pc::GifRecorder gif((folder / "capture.gif").string());
  gif.recipe_changed(std::make_shared<pc::Recipe>(full));
  gif.show(pc::Frame{pixels, colours, 1});
  gif.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds OUTDIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  try {
    for (const char* target : {"cel", "pcx", "settings", "picture", "gif", "recipe"}) {
      fs::create_directories(out / target);
    }
    write_cel_seeds(out / "cel");
    write_pcx_seeds(out / "pcx");
    write_settings_seeds(out / "settings");
    write_picture_seeds(out / "picture");
    write_gif_seeds(out / "gif");
    write_recipe_seeds(out / "recipe");
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", failure.what());
    return 1;
  }
  return 0;
}
