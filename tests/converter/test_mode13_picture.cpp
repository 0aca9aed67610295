// mode13-picture run as a user would: photos made by our own code go in,
// the files come out checked with the format readers, and the two demos
// load and draw them headless.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/formats/test_pictures.h"
#include "tests/support/tool_run.h"
#include "converter/convert.h"
#include "converter/photo.h"
#include "converter/quantise.h"
#include "converter/readers/format_samples.h"
#include "converter/drawn_photos.h"
#include "converter/six_bit_colour.h"
#include "converter/spin_fit.h"
#include "formats/file_bytes.h"
#include "formats/pcx_file.h"
#include "formats/picture_readers.h"
#include "formats/png_picture.h"

namespace {

namespace fs = std::filesystem;

// The indices and 8-bit colours a CEL, PCX or PNG file shows.
struct Shown {
  std::string problem;
  int width = 0, height = 0;
  Bytes pixels;
  std::vector<pc::Rgb> palette;
};

Shown shown_by(const fs::path& path) {
  const std::optional<pictures::Target> format = pictures::target_for(path);
  if (format == pictures::Target::cel) {
    const CelContents cel = read_cel(pictures::load_file(path));
    std::vector<pc::Rgb> wide;
    for (const pc::Rgb& c : cel.palette) wide.push_back(pictures::widen6(c));
    return {cel.problem, cel.width, cel.height, cel.pixels, wide};
  }
  if (format == pictures::Target::pcx) {
    const PcxContents pcx = read_pcx(pictures::load_file(path));
    return {pcx.problem, pcx.width, pcx.height, pcx.pixels, pcx.palette};
  }
  const std::optional<IndexedImage> png = read_indexed_png(path.string());
  if (!png) return {"not an indexed PNG", 0, 0, {}, {}};
  return {"", png->width, png->height, png->pixels, png->palette};
}

std::set<std::uint8_t> used(const Bytes& pixels) { return {pixels.begin(), pixels.end()}; }

class Mode13Picture : public testing::Test {
 protected:
  ToolRun convert(const std::vector<std::string>& arguments) {
    return run_tool(MODE13_PICTURE_EXE, arguments);
  }

  // A 4:3 photo-like PNG: one of the samples.
  std::string photo(const std::string& name = "landscape") {
    const fs::path path = folder / (name + ".png");
    for (const pictures::SamplePhoto& sample : pictures::drawn_photos(160, 120)) {
      if (sample.name == name) pictures::save_file(path, pictures::encode_png(sample.image));
    }
    return path.string();
  }

  // Runs a conversion that must succeed and gives back its OUTPUT.
  std::string made(const std::vector<std::string>& arguments) {
    const ToolRun run = convert(arguments);
    EXPECT_EQ(run.status, 0) << run.error_output;
    EXPECT_EQ(run.error_output, "");
    return arguments[1];
  }

  std::string in_folder(const std::string& name) const { return (folder / name).string(); }

  // A link planted at an output name, to someone else's file `victim`.
  std::string planted_link(const fs::path& victim) {
    std::ofstream(victim) << "theirs";
    const std::string linked = in_folder("linked.cel");
    fs::create_symlink(victim, linked);
    return linked;
  }

  // Runs `program` headless in `demo` for `frames` frames, recording them into demo/rec/.
  static void record(const std::string& program, const fs::path& demo, int frames) {
    fs::create_directories(demo / "rec");
    const ProgramRun run = run_program(program, demo.string(),
                                       {{"VGA_HEADLESS", "1"},
                                        {"VGA_FRAMES", std::to_string(frames)},
                                        {"VGA_RECORD", (demo / "rec/").string()}});
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
  }
  static std::optional<IndexedImage> recorded(const fs::path& demo, int n) {
    return read_indexed_png((demo / "rec" / frame_file_name(n)).string());
  }

  TempFolder folder;
};

// Photo -> file -> PNG shows the file's every index and colour; that PNG
// converted back at the same size gives the very same file.
TEST_F(Mode13Picture, RoundTripsThroughPngKeepEveryIndexAndColour) {
  struct Case {
    const char* file;
    const char* size;  // the size the file came out at, to convert back at
  };
  const pictures::Size2 cel = pictures::fit_for_spin(160, 120);
  const std::string cel_size = std::to_string(cel.width) + "x" + std::to_string(cel.height);
  const Case cases[] = {{"photo.cel", cel_size.c_str()}, {"photo.pcx", "320x200"}};
  const std::string input = photo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = made({input, in_folder(c.file)});
    const Shown original = shown_by(file);
    ASSERT_EQ(original.problem, "");
    EXPECT_GE(used(original.pixels).size(), 100u);

    const std::string png = made({file, in_folder(std::string(c.file) + ".png")});
    const Shown back = shown_by(png);
    ASSERT_EQ(back.problem, "");
    EXPECT_EQ(back.width, original.width);
    EXPECT_EQ(back.height, original.height);
    EXPECT_EQ(back.pixels, original.pixels);
    EXPECT_EQ(back.palette, original.palette);

    const std::string again = made({png, in_folder(std::string("again-") + c.file), "--size", c.size});
    EXPECT_EQ(pictures::load_file(again), pictures::load_file(file));
  }
}

// A palette picture using all 256 entries, none of them the background:
// converted, entry 0 holds the background and no pixel; a CEL leaves entry
// 255 to the program. Both at the picture's own size and enlarged.
TEST_F(Mode13Picture, ReservedIndicesHoldOnAPictureThatUsesEveryColour) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  const pictures::IndexedPicture every = picture_of(16, 16, all, [](int i) {
    return pictures::Rgb{static_cast<std::uint8_t>(64 + (i * 37) % 192), static_cast<std::uint8_t>(255 - i / 2),
                         static_cast<std::uint8_t>(i)};
  });
  const std::string input = in_folder("every.pcx");
  pictures::write_pcx(input, every);

  struct Case {
    std::vector<std::string> options;
    const char* file;
    int last_usable;
  };
  const Case cases[] = {
      {{"--size", "16x16", "--no-dither"}, "small.cel", 254},
      {{}, "fitted.cel", 254},
      {{"--size", "16x16", "--background", "102030"}, "small.pcx", 255},
      {{"--tile-only"}, "page.pcx", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> arguments = {input, in_folder(c.file)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Shown out = shown_by(made(arguments));
    ASSERT_EQ(out.problem, "");
    const std::set<std::uint8_t> indices = used(out.pixels);
    ASSERT_FALSE(indices.empty());
    EXPECT_LE(*indices.rbegin(), c.last_usable);
    EXPECT_GE(indices.size(), 200u);
    const bool page = c.options.size() == 1;
    const pc::Rgb background = c.options.size() == 4 ? pc::Rgb{0x10, 0x20, 0x30} : pc::Rgb{0, 0, 0};
    EXPECT_EQ(out.palette[0], pictures::shown8(background));
    // Only the page's backdrop (everything outside the tile) is background.
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) {
        const bool backdrop = page && (x >= 64 || y >= 64);
        ASSERT_EQ(out.pixels[static_cast<std::size_t>(y * out.width + x)] == 0, backdrop) << x << "," << y;
      }
    }
  }
}

TEST_F(Mode13Picture, RotateSpinsAConvertedPhotoWithinTheScreen) {
  const fs::path demo = folder / "rotate";
  fs::create_directories(demo);
  const Shown cel = shown_by(made({photo(), (demo / "Q'Varen.Cel").string()}));
  ASSERT_EQ(cel.problem, "");
  ASSERT_NO_FATAL_FAILURE(record(ROTATE_EXE, demo, 121));

  const std::set<std::uint8_t> picture = used(cel.pixels);
  // Up to frame 121, the largest zoom; the picture's diagonal is nearly upright then.
  for (int n = 1; n <= 121; ++n) {
    const std::optional<IndexedImage> frame = recorded(demo, n);
    ASSERT_TRUE(frame.has_value()) << n;
    int top = 200, bottom = -1;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const std::uint8_t index = frame->at(x, y);
        if (index == 0) continue;
        ASSERT_TRUE(picture.count(index)) << "frame " << n << " shows index " << int{index};
        ASSERT_TRUE(x > 0 && x < 319 && y > 0 && y < 199) << "frame " << n << " touches the edge at " << x << "," << y;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (n == 1) {
      for (int i = 0; i < 255; ++i) ASSERT_EQ(frame->palette[static_cast<std::size_t>(i)], cel.palette[static_cast<std::size_t>(i)]) << i;
    }
    if (n == 121) {
      EXPECT_GE(bottom - top, 190) << "the spin should nearly fill the screen's height";
    }
  }
}

TEST_F(Mode13Picture, TorvexSpinsTheTileOfAConvertedPhoto) {
  const fs::path demo = folder / "torvex";
  fs::create_directories(demo);
  const Shown pcx = shown_by(made({photo("skin"), (demo / "texture.PCX").string()}));
  ASSERT_EQ(pcx.problem, "");
  ASSERT_NO_FATAL_FAILURE(record(TORVEX_EXE, demo, 40));

  std::set<std::uint8_t> tile;
  for (int y = 0; y < 64; ++y) tile.insert(pcx.pixels.begin() + y * 320, pcx.pixels.begin() + y * 320 + 64);
  const std::optional<IndexedImage> frame = recorded(demo, 40);
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->palette, pcx.palette);
  std::set<std::uint8_t> drawn = used(frame->pixels);
  drawn.erase(0);
  EXPECT_GE(drawn.size(), 50u);
  for (std::uint8_t index : drawn) EXPECT_TRUE(tile.count(index)) << int{index};
}

TEST_F(Mode13Picture, ProblemsGiveOneLineNamingTheFile) {
  const std::string input = photo();
  const std::string existing = in_folder("existing.cel");
  std::ofstream(existing) << "keep me";
  std::ofstream(in_folder("text.png")) << "not a picture";
  std::ofstream(in_folder("short.cel")) << "too short for a header";
  TempFolder elsewhere;
  const fs::path victim = elsewhere / "theirs";
  const std::string linked = planted_link(victim);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string named;  // what the message must name; "" for usage errors about no one file
  };
  const std::string missing = in_folder("missing.png");
  const Case cases[] = {
      {{missing, in_folder("a.cel")}, 1, missing},
      {{in_folder("text.png"), in_folder("b.cel")}, 1, in_folder("text.png")},
      {{in_folder("short.cel"), in_folder("c.png")}, 1, in_folder("short.cel")},
      {{input, existing}, 1, existing},
      {{input, linked}, 1, linked},
      {{input, in_folder("no-folder/g.cel")}, 1, in_folder("no-folder/g.cel")},
      {{"/dev/zero", in_folder("zero.cel")}, 1, "/dev/zero"},  // endless: no file to read
      {{}, 2, ""},
      {{input, in_folder("p.cel"), in_folder("q.cel")}, 2, ""},
      {{input, in_folder("h.cel"), "--sharpen"}, 2, ""},
      {{input, in_folder("i.cel"), "--size", "12by4"}, 2, ""},
      {{input, in_folder("j.cel"), "--background", "red"}, 2, ""},
      {{input, in_folder("o.cel"), "--background"}, 2, ""},  // the value missing, at the end
      {{input, in_folder("k.cel"), "--tile-only"}, 2, ""},
      {{input, in_folder("m.cel"), "--stretch", "--fill"}, 2, ""},
      {{input, in_folder("n.cel"), "--nearest", "--smooth"}, 2, ""},
      {{input, in_folder("d.bmp")}, 2, in_folder("d.bmp")},
      {{input, in_folder("e.cel"), "--size", "65536x10"}, 2, in_folder("e.cel")},
      {{input, in_folder("f.pcx"), "--size", "65535x1"}, 2, in_folder("f.pcx")},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& word : c.arguments) shown += word + " ";
    SCOPED_TRACE(shown);
    const ToolRun run = convert(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.error_output;
    if (c.status == 2) {
      EXPECT_NE(run.error_output.find("usage:"), std::string::npos) << run.error_output;
    } else {
      EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;
    }
    if (!c.named.empty()) {
      EXPECT_EQ(run.error_output.rfind("mode13-picture: " + c.named + ": ", 0), 0u) << run.error_output;
    }
  }
  // Nothing was written: no outputs, no temporary files, the existing file untouched.
  std::set<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) left.insert(entry.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{"landscape.png", "existing.cel", "text.png", "short.cel", "linked.cel"}));
  EXPECT_EQ(pictures::load_file(existing), Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  EXPECT_EQ(pictures::load_file(victim), Bytes({'t', 'h', 'e', 'i', 'r', 's'}));
}

// --force replaces a file, and a link itself, never the file it leads to.
TEST_F(Mode13Picture, ForceReplacesAFileOrALinkNeverTheFileItLeadsTo) {
  const std::string input = photo();
  const std::string existing = in_folder("existing.cel");
  std::ofstream(existing) << "keep me";
  TempFolder elsewhere;
  const fs::path victim = elsewhere / "theirs";
  const std::string linked = planted_link(victim);
  for (const std::string& replaced : {existing, linked}) {
    EXPECT_EQ(convert({input, replaced, "--force"}).status, 0) << replaced;
    EXPECT_FALSE(fs::is_symlink(replaced)) << replaced;
    EXPECT_EQ(read_cel(pictures::load_file(replaced)).problem, "") << replaced;
  }
  EXPECT_EQ(pictures::load_file(victim), Bytes({'t', 'h', 'e', 'i', 'r', 's'}));
  EXPECT_EQ(count_files(elsewhere.path()), 1);
}

TEST_F(Mode13Picture, HelpNamesItsOptions) {
  const ToolRun help = convert({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--tile-only", "--fill", "--nearest", "--smooth", "--force"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
}

// A PNG of a photo shows the CEL the photo becomes, options and all, as
// pngquant or ImageMagick make one in a step; without an OUTPUT the file
// goes beside INPUT (a photo's CEL, a CEL's or PCX's PNG), never over one.
TEST_F(Mode13Picture, PngOfAPhotoIsItsCelAndAnOutputMayBeLeftOut) {
  const std::string input = photo();
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--size", "40x30", "--no-dither"}}) {
    SCOPED_TRACE(options.size());
    const std::string name = in_folder("sized" + std::to_string(options.size()));
    std::vector<std::string> as_cel = {input, name + ".cel"}, as_png = {input, name + ".png"};
    as_cel.insert(as_cel.end(), options.begin(), options.end());
    as_png.insert(as_png.end(), options.begin(), options.end());
    const Shown cel = shown_by(made(as_cel));
    const Shown png = shown_by(made(as_png));
    ASSERT_EQ(png.problem, "");
    EXPECT_EQ(std::make_pair(png.width, png.height), std::make_pair(cel.width, cel.height));
    EXPECT_EQ(png.pixels, cel.pixels);
    EXPECT_EQ(png.palette, cel.palette);
  }

  ASSERT_EQ(convert({input}).status, 0);
  EXPECT_EQ(pictures::load_file(in_folder("landscape.cel")), pictures::load_file(in_folder("sized0.cel")));
  fs::copy_file(in_folder("landscape.cel"), in_folder("copy.cel"));
  ASSERT_EQ(convert({in_folder("copy.cel")}).status, 0);
  EXPECT_EQ(pictures::load_file(in_folder("copy.png")), pictures::load_file(in_folder("sized0.png")));
  // Neither the CEL made before nor the photo itself is replaced.
  const Bytes photo_bytes = pictures::load_file(input), cel_bytes = pictures::load_file(in_folder("landscape.cel"));
  for (const std::string& given : {input, in_folder("landscape.cel")}) {
    const std::string output = given == input ? in_folder("landscape.cel") : input;
    const ToolRun again = convert({"--", given});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.error_output, "mode13-picture: " + output + ": already exists (--force replaces it)\n");
  }
  EXPECT_EQ(pictures::load_file(input), photo_bytes);
  EXPECT_EQ(pictures::load_file(in_folder("landscape.cel")), cel_bytes);
}

// PNG files whose chunks do not lie whole in the file, and pictures
// claiming more than 8192 x 8192 pixels, are refused in one line; a file
// that holds the whole picture but ends before its last chunk is converted
// with a one-line warning. The first case, a short ancillary chunk claiming
// 1025 bytes, kept the system's PNG reader rereading it for ever; the
// last, a bare PCX header with empty lines in a file named .png, was made
// up into 72 million pixels.
TEST_F(Mode13Picture, DamagedOrOversizedPictureIsRefusedInOneLine) {
  const Bytes whole = pictures::encode_png(picture_of(9, 7, Bytes(63, 5), eight_bit_colour));
  const Bytes past_end_chunk = {0, 0, 0x04, 0x01, 's', 'R', 'G', 'B', 0, 0xAE, 0xCE, 0x1C, 0xE9};
  Bytes claims_too_much = whole;
  claims_too_much.insert(claims_too_much.begin() + 33, past_end_chunk.begin(), past_end_chunk.end());
  Bytes huge_pcx(128, 0);
  const auto put16 = [&huge_pcx](std::size_t at, int value) {
    huge_pcx[at] = static_cast<std::uint8_t>(value & 0xFF);
    huge_pcx[at + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  huge_pcx[0] = 10;  // manufacturer, version 5, run-length coded, 8 bits
  huge_pcx[1] = 5;
  huge_pcx[2] = 1;
  huge_pcx[3] = 8;
  put16(8, 8999);
  put16(10, 7999);
  huge_pcx[65] = 1;  // one plane of 0-byte lines
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"claims-too-much.png", claims_too_much},
      {"cut-short.png", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2))},
      {"huge.png", huge_pcx},
      {"huge.pcx", huge_pcx},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pictures::save_file(folder / c.name, c.file);
    const ToolRun run = convert({in_folder(c.name), in_folder("out.cel")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;
    EXPECT_EQ(run.error_output.rfind("mode13-picture: " + in_folder(c.name) + ": ", 0), 0u) << run.error_output;
  }
  EXPECT_FALSE(fs::exists(folder / "out.cel"));
  pictures::save_file(folder / "no-end.png", Bytes(whole.begin(), whole.end() - 12));
  const ToolRun no_end = convert({in_folder("no-end.png"), in_folder("no-end.cel")});
  EXPECT_EQ(no_end.status, 0);
  EXPECT_EQ(no_end.error_output, "mode13-picture: " + in_folder("no-end.png") +
                                     ": the file ends early, after the whole picture\n");
  pictures::save_file(folder / "whole.png", whole);
  const ToolRun run = convert({in_folder("whole.png"), in_folder("out.cel")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error_output, "");
}

// Pixel art: an 8 x 8 icon, as a palette PNG and as a true-colour one.
// Enlarged 4 times or more (or with --nearest) each pixel becomes an even
// square block of its own colour, the size coming down to a whole multiple;
// --smooth blends them.
TEST_F(Mode13Picture, PixelArtKeepsItsPixelsWhenEnlarged) {
  const std::array<pc::Rgb, 4> colours = {{{255, 0, 0}, {0, 0, 255}, {255, 255, 255}, {0, 255, 0}}};
  Bytes indices;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) indices.push_back(static_cast<std::uint8_t>(1 + (x + 3 * y + x * y) % 4));
  }
  const pictures::IndexedPicture icon = picture_of(8, 8, indices, [&](int i) {
    return i >= 1 && i <= 4 ? colours[static_cast<std::size_t>(i - 1)] : pc::Rgb{10, 10, 10};
  });
  const auto colour_at = [&](int x, int y) { return colours[indices[static_cast<std::size_t>(y * 8 + x)] - 1u]; };
  pictures::save_file(folder / "icon-palette.png", pictures::encode_png(icon));
  pictures::save_file(folder / "icon-rgb.png", pictures::encode_png(pictures::to_rgb(icon)));

  struct Case {
    std::vector<std::string> options;
    const char* file;
    int side;
    int factor;  // 0: smoothed
  };
  const Case cases[] = {
      {{}, "fitted.cel", 96, 12},
      {{"--size", "64x40"}, "boxed.cel", 40, 5},
      {{"--size", "64x64"}, "plain.pcx", 64, 8},
      {{"--nearest", "--size", "20x20"}, "nearest.cel", 16, 2},
      {{"--smooth"}, "smooth.cel", 102, 0},
  };
  for (const char* input : {"icon-palette.png", "icon-rgb.png"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(input) + " -> " + c.file);
      std::vector<std::string> arguments = {in_folder(input), in_folder(std::string(input) + c.file)};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      const Shown out = shown_by(made(arguments));
      ASSERT_EQ(out.problem, "");
      ASSERT_EQ(out.width, c.side);
      ASSERT_EQ(out.height, c.side);
      if (c.factor == 0) {
        EXPECT_GT(used(out.pixels).size(), 8u);
        continue;
      }
      EXPECT_EQ(used(out.pixels).size(), 4u);
      for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
          const pc::Rgb shown = out.palette[out.pixels[static_cast<std::size_t>(y * out.width + x)]];
          ASSERT_EQ(shown, colour_at(x / c.factor, y / c.factor)) << x << "," << y;
        }
      }
    }
  }
}

// A 16:10 picture whose outer fifths are red: --fill crops its middle to
// the output's shape, so the box has neither bars nor red; kept whole, the
// tile has bars above and below.
TEST_F(Mode13Picture, FillCropsTheMiddleToTheOutputsShape) {
  pictures::RgbImage wide{160, 100, {}};
  for (int y = 0; y < wide.height; ++y) {
    for (int x = 0; x < wide.width; ++x) {
      const bool side = x < 30 || x >= 130;
      const pc::Rgb c = side ? pc::Rgb{255, 0, 0} : pc::Rgb{0, static_cast<std::uint8_t>(60 + y), static_cast<std::uint8_t>(100 + x)};
      wide.rgb.insert(wide.rgb.end(), {c.r, c.g, c.b});
    }
  }
  pictures::save_file(folder / "wide.png", pictures::encode_png(wide));

  struct Case {
    std::vector<std::string> options;
    const char* file;
    int width, height;  // the box checked, from the top left
    bool bars;
  };
  const Case cases[] = {
      {{}, "kept.pcx", 64, 64, true},
      {{"--fill"}, "tile.pcx", 64, 64, false},
      {{"--fill", "--tile-only"}, "tile-only.pcx", 64, 64, false},
      {{"--fill"}, "square.cel", 102, 102, false},
      {{"--fill", "--size", "50x50"}, "boxed.cel", 50, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> arguments = {in_folder("wide.png"), in_folder(c.file)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Shown out = shown_by(made(arguments));
    ASSERT_EQ(out.problem, "");
    if (c.width != 64) {
      EXPECT_EQ(out.width, c.width);
      EXPECT_EQ(out.height, c.height);
    }
    bool background = false;
    int reddest = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const std::uint8_t index = out.pixels[static_cast<std::size_t>(y * out.width + x)];
        background = background || index == 0;
        if (index != 0) reddest = std::max(reddest, int{out.palette[index].r});
      }
    }
    EXPECT_EQ(background, c.bars);
    EXPECT_EQ(reddest > 64, c.bars) << reddest;
    // The page's backdrop is filled the same way, right of the tile.
    if (c.options == std::vector<std::string>{"--fill"} && out.width == 320) {
      for (int y = 0; y < 200; ++y) {
        for (int x = 64; x < 320; ++x) ASSERT_NE(out.pixels[static_cast<std::size_t>(y * 320 + x)], 0) << x << "," << y;
      }
    }
  }
}

// A file with nothing in it is refused at once as empty; a named pipe, with
// or without a writer, and a device are refused at once as no regular
// file: opening a pipe to read used to wait for a writer for ever, and
// reading one whose writer keeps it open and silent waited the same.
TEST_F(Mode13Picture, EmptyFileOrPipeOrDeviceIsRefusedAtOnce) {
  const std::string empty = in_folder("empty.png"), pipe = in_folder("pipe.png"), silent = in_folder("silent.png");
  std::ofstream{empty};
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(silent.c_str(), 0600), 0);
  // A writer that holds the pipe open and writes nothing.
  const int writer = ::open(silent.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  std::atomic<bool> finished{false}, had_to_rescue{false};
  // Were the converter to wait, this would let it go after a while (a
  // writer for the one, the end of the other), so that the test ends
  // either way and says so.
  std::thread rescue([&] {
    for (int i = 0; i < 300 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (finished) return;
    had_to_rescue = true;
    ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    ::close(writer);
  });
  const struct {
    std::string input, said;
  } cases[] = {
      {empty, "the file is empty"},
      {pipe, "not a regular file but a pipe; save the picture to a file first"},
      {silent, "not a regular file but a pipe; save the picture to a file first"},
      {"/dev/zero", "not a regular file but a device; save the picture to a file first"},
  };
  for (const auto& c : cases) {
    const ToolRun run = convert({c.input, in_folder("out.cel")});
    EXPECT_EQ(run.status, 1) << c.input;
    EXPECT_EQ(run.error_output, "mode13-picture: " + c.input + ": " + c.said + "\n");
  }
  finished = true;
  rescue.join();
  if (!had_to_rescue) ::close(writer);
  EXPECT_FALSE(had_to_rescue) << "the converter waited on a pipe";
  EXPECT_FALSE(fs::exists(in_folder("out.cel")));
}

// A name may hold a line break or bytes that are no UTF-8: the message
// naming it stays one line, the odd bytes shown as escapes. After "--" a
// name may begin with a dash; an empty name is named as such.
TEST_F(Mode13Picture, OddNamesStayOnOneLine) {
  const std::string missing = in_folder("two\nlines\xff.png");
  const ToolRun run = convert({missing, in_folder("\xc3\xa9t\xc3\xa9\tx.cel")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.error_output, "mode13-picture: " + in_folder("two\\nlines\\xFF.png") + ": No such file or directory\n");

  const std::string dashed = in_folder("-photo.png");
  fs::copy_file(photo(), dashed);
  const std::string output = in_folder("-picture.cel");
  EXPECT_EQ(convert({"--force", "--", dashed, output}).status, 0);
  EXPECT_EQ(read_cel(pictures::load_file(output)).problem, "");

  for (const std::vector<std::string>& names : {std::vector<std::string>{"", output}, {dashed, ""}}) {
    const ToolRun empty = convert(names);
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.error_output.rfind(std::string("mode13-picture: ") + (names[0].empty() ? "INPUT" : "OUTPUT") +
                                           " is an empty word\n", 0),
              0u)
        << empty.error_output;
  }
  const ToolRun junk = convert({dashed, in_folder("a.cel"), "--size", "10x10x"});
  EXPECT_EQ(junk.status, 2);
  EXPECT_EQ(junk.error_output.rfind("mode13-picture: --size takes WxH: 10x10x\n", 0), 0u) << junk.error_output;
}

// A photo saved under a CEL or PCX name is read as the photo its first
// bytes say it is, not taken for a CEL of some enormous size.
TEST_F(Mode13Picture, PhotoWithACelOrPcxNameIsReadAsThePhoto) {
  const std::string png = photo();
  const std::string expected = made({png, in_folder("expected.pcx")});
  for (const char* name : {"photo.cel", "photo.PCX"}) {
    SCOPED_TRACE(name);
    fs::copy_file(png, in_folder(name));
    const std::string out = made({in_folder(name), in_folder(std::string("from-") + name + ".pcx")});
    EXPECT_EQ(pictures::load_file(out), pictures::load_file(expected));
  }
}

// A true-colour PCX (three planes, as a photo program saves one) is read
// as the photo it is: the same picture as the same pixels in a BMP.
TEST_F(Mode13Picture, TrueColourPcxIsReadAsAPhoto) {
  const pictures::RgbImage image = readers::quarters(64, 48);
  pictures::save_file(folder / "photo.bmp", readers::sample_bmp(image));
  pictures::save_file(folder / "photo.pcx", readers::sample_pcx(image));
  for (const char* output : {"out.cel", "out.pcx"}) {
    SCOPED_TRACE(output);
    const std::string expected = made({in_folder("photo.bmp"), in_folder(std::string("bmp-") + output)});
    const std::string out = made({in_folder("photo.pcx"), in_folder(output)});
    EXPECT_EQ(pictures::load_file(out), pictures::load_file(expected));
  }
}

// A CEL size of one's own choosing is made as asked; where rotate's spin
// would carry it off the screen, one line says so.
TEST_F(Mode13Picture, SizeWhoseSpinLeavesTheScreenIsWarnedOf) {
  const std::string input = photo();
  struct Case {
    const char* size;
    const char* file;
    bool warned;
  };
  const Case cases[] = {
      {"129x97", "large.cel", true},
      {"100x75", "fits.cel", false},
      {"320x200", "page.pcx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ToolRun run = convert({input, in_folder(c.file), "--size", c.size});
    EXPECT_EQ(run.status, 0) << run.error_output;
    EXPECT_EQ(shown_by(in_folder(c.file)).problem, "");
    if (!c.warned) {
      EXPECT_EQ(run.error_output, "");
      continue;
    }
    EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;
    EXPECT_EQ(run.error_output.rfind("mode13-picture: warning: " + in_folder(c.file) + ": ", 0), 0u) << run.error_output;
  }
}

// The quantiser's library runs OpenMP, a spinning thread per core by
// default: a picture of the demos' size must not start any.
TEST(Quantise, PictureOfTheDemosSizeStartsNoThread) {
  const auto threads = [] {
    std::size_t count = 0;
    for ([[maybe_unused]] const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) ++count;
    return count;
  };
  const std::size_t before = threads();
  const pictures::RgbImage page = pictures::drawn_photos(320, 200).front().image;
  const pictures::IndexedPicture picture = pictures::quantise(page, pictures::PaletteRules{});
  EXPECT_GE(used(picture.pixels).size(), 100u);
  EXPECT_EQ(threads(), before);
}

// The quality report's options: help and a wrong option run nothing, and
// neither is taken for a photo or a folder.
TEST(PictureQuality, HelpAndUnknownOptionsRunNothing) {
  const TempFolder scratch;
  const ToolRun help = run_tool(PICTURE_QUALITY_EXE, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: picture_quality"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("dB"), std::string::npos) << help.output;
  const ToolRun wrong = run_tool(PICTURE_QUALITY_EXE, {"--bogus"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.output, "");
  EXPECT_NE(wrong.error_output.find("--bogus"), std::string::npos) << wrong.error_output;
  // Only the two runs' caught outputs are there: no folder, no picture.
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch.path())) {
    EXPECT_TRUE(entry.is_regular_file()) << entry.path();
    EXPECT_NE(entry.path().filename().string().rfind("--", 0), 0u) << entry.path();
  }
}

// Stopped while it runs the tools, the report takes its temporary folder
// and every picture in it along.
TEST(PictureQuality, ABreakLeavesNothingBehind) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const TempFolder scratch;
    const auto running_a_tool = [&] {
      std::error_code ec;
      for (fs::recursive_directory_iterator it(scratch.path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() == "log.txt") return true;
      }
      return false;
    };
    const ProgramRun run = run_program(PICTURE_QUALITY_EXE, scratch.path().string(),
                                       {{"TMPDIR", scratch.path().string()}}, 120, [&](pid_t pid) {
                                         for (int i = 0; i < 3000 && !running_a_tool(); ++i) {
                                           std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                         }
                                         kill(pid, signal);
                                       });
    EXPECT_EQ(run.exit_status, 128 + signal) << run.error_output;
    EXPECT_EQ(count_files(scratch.path()), 0);
  }
}

// The default CEL size is the largest of its shape that spins on screen:
// one pixel more along the longer side (the shorter following the shape)
// leaves the screen, unless the longer side is already at 129.
TEST(SpinFit, FittedSizeIsTheLargestThatStaysOnScreen) {
  const pictures::Size2 shapes[] = {{1, 1}, {4, 3}, {3, 4}, {16, 9}, {1, 8}};
  for (const pictures::Size2 shape : shapes) {
    const pictures::Size2 fit = pictures::fit_for_spin(shape.width * 100, shape.height * 100);
    SCOPED_TRACE(std::to_string(fit.width) + " x " + std::to_string(fit.height));
    EXPECT_TRUE(pictures::spin_stays_on_screen(fit.width, fit.height));
    EXPECT_NEAR(static_cast<double>(fit.width) / fit.height, static_cast<double>(shape.width) / shape.height, 0.05);
    const bool wide = shape.width >= shape.height;
    const int longer = wide ? fit.width : fit.height;
    if (longer < 129) {
      const int shorter = static_cast<int>(std::lround((longer + 1) * (wide ? shape.height : shape.width) /
                                                       static_cast<double>(wide ? shape.width : shape.height)));
      EXPECT_FALSE(wide ? pictures::spin_stays_on_screen(longer + 1, shorter)
                        : pictures::spin_stays_on_screen(shorter, longer + 1));
    }
  }
}

}  // namespace
