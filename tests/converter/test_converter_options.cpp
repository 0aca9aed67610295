// The converter's sharpness and the choices it gives the user: the
// resampler against an independent Lanczos resize (Pillow's), the three
// ditherings, a colour count, a palette of the user's own, several photos
// at once and a preview made by the programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tool_run.h"
#include "converter/palette_file.h"
#include "converter/photo.h"
#include "converter/preview.h"
#include "converter/quantise.h"
#include "converter/resample.h"
#include "converter/drawn_photos.h"
#include "converter/six_bit_colour.h"
#include "formats/file_bytes.h"
#include "formats/png_picture.h"

namespace {

namespace fs = std::filesystem;
using pictures::Rgb;
using pictures::RgbImage;

double psnr(const RgbImage& a, const RgbImage& b) {
  double squares = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    const double d = static_cast<double>(a.rgb[i]) - b.rgb[i];
    squares += d * d;
  }
  return squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.rgb.size()) / squares);
}

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The colour each pixel of a CEL, PCX or PNG shows, read as the converter reads it.
pictures::SourcePicture shown_in(const fs::path& path) { return pictures::load_source(path, {0, 0, 0}); }

std::set<std::uint8_t> used(const std::vector<std::uint8_t>& pixels) { return {pixels.begin(), pixels.end()}; }

// Shrunk to the demos' sizes and enlarged, each sample photo comes out as
// Pillow's Lanczos filter makes it, to within rounding; a blurring filter
// (an area average, a bilinear blend) or a misplaced one stays well below.
TEST(Resample, MatchesAnIndependentLanczosResize) {
  const TempFolder folder;
  struct Case {
    int width, height;
  } const cases[] = {{121, 76}, {320, 200}, {102, 102}, {900, 700}};
  const std::vector<pictures::SamplePhoto> samples = pictures::drawn_photos(640, 480);
  std::string script =
      "import sys\nfrom PIL import Image\n"
      "for at in range(1, len(sys.argv), 4):\n"
      "    Image.open(sys.argv[at]).resize((int(sys.argv[at + 1]), int(sys.argv[at + 2])), Image.LANCZOS)"
      ".save(sys.argv[at + 3])\n";
  std::vector<std::string> arguments = {"-c", script};
  for (const pictures::SamplePhoto& sample : samples) {
    const fs::path source = folder.path() / (sample.name + ".png");
    pictures::save_file(source, pictures::encode_png(sample.image));
    for (const Case& c : cases) {
      arguments.insert(arguments.end(), {source.string(), std::to_string(c.width), std::to_string(c.height),
                                         (folder.path() / (sample.name + std::to_string(c.width) + ".png")).string()});
    }
  }
  const ToolRun pillow = run_tool("/usr/bin/python3", arguments);
  ASSERT_EQ(pillow.status, 0) << pillow.error_output;
  for (const pictures::SamplePhoto& sample : samples) {
    for (const Case& c : cases) {
      SCOPED_TRACE(sample.name + " at " + std::to_string(c.width) + " x " + std::to_string(c.height));
      const RgbImage theirs = shown_in(folder.path() / (sample.name + std::to_string(c.width) + ".png")).image;
      const RgbImage ours = pictures::resample(sample.image, c.width, c.height);
      ASSERT_EQ(ours.rgb.size(), theirs.rgb.size());
      EXPECT_GE(psnr(theirs, ours), 48.0);
    }
  }
}

// Whatever the sizes, the weights sum to one exactly: a flat colour stays
// that colour everywhere, edges included, shrunk or enlarged.
TEST(Resample, FlatColourStaysExactlyFlat) {
  const RgbImage flat{37, 23, [] {
                        std::vector<std::uint8_t> rgb;
                        for (int i = 0; i < 37 * 23; ++i) rgb.insert(rgb.end(), {201, 3, 77});
                        return rgb;
                      }()};
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{5, 3}, {36, 22}, {100, 61}, {1, 1}}) {
    const RgbImage scaled = pictures::resample(flat, width, height);
    for (std::size_t i = 0; i < scaled.rgb.size(); i += 3) {
      ASSERT_EQ(scaled.rgb[i], 201) << width;
      ASSERT_EQ(scaled.rgb[i + 1], 3) << width;
      ASSERT_EQ(scaled.rgb[i + 2], 77) << width;
    }
  }
}

// An area of one colour that lies between the palette's colours, and a
// gradient: how each dithering renders them.
RgbImage gradient_with_flat_half() {
  RgbImage image{64, 32, {}};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      const auto ramp = static_cast<std::uint8_t>(x * 4);
      if (x < 32) image.rgb.insert(image.rgb.end(), {ramp, ramp, ramp});
      else image.rgb.insert(image.rgb.end(), {130, 130, 130});
    }
  }
  return image;
}

std::uint8_t index_at(const pictures::IndexedPicture& picture, int x, int y) {
  return picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
}

// Onto a palette of greys that lacks the flat area's: ordered dithering
// repeats every 8 pixels across and down wherever the colour is the same;
// none gives the area one colour; diffusion mixes colours without such a
// period, and at amount 0 is no dithering at all.
TEST(Quantise, EachDitheringRendersAsItSays) {
  const RgbImage image = gradient_with_flat_half();
  const auto with = [&](pictures::Dither dither, float amount = 1) {
    pictures::PaletteRules rules;
    rules.dither = dither;
    rules.dither_amount = amount;
    rules.fixed_palette = {{0, 0, 0}, {100, 100, 100}, {160, 160, 160}, {255, 255, 255}};
    return pictures::quantise(image, rules);
  };
  const pictures::IndexedPicture ordered = with(pictures::Dither::ordered);
  std::set<std::uint8_t> flat_ordered;
  for (int y = 0; y < 24; ++y) {
    for (int x = 32; x < 56; ++x) {
      flat_ordered.insert(index_at(ordered, x, y));
      ASSERT_EQ(index_at(ordered, x, y), index_at(ordered, x + 8, y)) << x << "," << y;
      ASSERT_EQ(index_at(ordered, x, y), index_at(ordered, x, y + 8)) << x << "," << y;
    }
  }
  EXPECT_GE(flat_ordered.size(), 2u) << "the flat area between colours should be dithered";

  const pictures::IndexedPicture none = with(pictures::Dither::none);
  std::set<std::uint8_t> flat_none;
  for (int y = 0; y < 32; ++y) {
    for (int x = 32; x < 64; ++x) flat_none.insert(index_at(none, x, y));
  }
  EXPECT_EQ(flat_none.size(), 1u);

  const pictures::IndexedPicture diffused = with(pictures::Dither::diffusion);
  EXPECT_NE(diffused.pixels, none.pixels);
  EXPECT_NE(diffused.pixels, ordered.pixels);
  EXPECT_EQ(with(pictures::Dither::diffusion, 0).pixels, none.pixels);
}

class ConverterOptions : public testing::Test {
 protected:
  ToolRun convert(const std::vector<std::string>& arguments) {
    return run_tool(MODE13_PICTURE_EXE, arguments);
  }
  std::string photo(const std::string& name = "landscape") {
    const fs::path path = folder.path() / (name + ".png");
    for (const pictures::SamplePhoto& sample : pictures::drawn_photos(160, 120)) {
      if (sample.name == name) pictures::save_file(path, pictures::encode_png(sample.image));
    }
    return path.string();
  }
  std::string in_folder(const std::string& name) const { return (folder.path() / name).string(); }

  TempFolder folder;
  TempFolder scratch;
};

// Each wrong value is refused with status 2, naming the option, before
// any file is made.
TEST_F(ConverterOptions, WrongValuesAreRefusedNamingTheOption) {
  const std::string input = photo();
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  } const cases[] = {
      {{input, in_folder("a.cel"), "--dither", "random"}, "--dither"},
      {{input, in_folder("a.cel"), "--dither-amount", "1.5"}, "--dither-amount"},
      {{input, in_folder("a.cel"), "--dither-amount", "-0.1"}, "--dither-amount"},
      {{input, in_folder("a.cel"), "--dither-amount", "1e-1"}, "--dither-amount"},
      {{input, in_folder("a.cel"), "--colours", "1"}, "--colours"},
      {{input, in_folder("a.cel"), "--colours", "255"}, "--colours"},
      {{input, in_folder("a.pcx"), "--colours", "256"}, "--colours"},
      {{input, in_folder("a.cel"), "--colours", "8", "--palette", input}, "--palette"},
      {{input, in_folder("a.cel"), "--preview", in_folder("a.png")}, "--preview"},
      {{input, in_folder("a.cel"), "--pcx"}, "--pcx"},
      {{"--into", folder.path().string(), "--preview", in_folder("p.gif"), input}, "--preview"},
      {{"--into", folder.path().string()}, "PHOTO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ToolRun run = convert(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.error_output.find(c.said), std::string::npos) << run.error_output;
  }
  for (const char* name : {"a.cel", "a.pcx", "p.gif", "a.png"}) EXPECT_FALSE(fs::exists(in_folder(name))) << name;
}

// The count is a limit on the colours besides the background, for both
// formats; 255 fits a PCX.
TEST_F(ConverterOptions, ColourCountLimitsThePalette) {
  const std::string input = photo();
  for (const auto& [count, name] : std::vector<std::pair<int, std::string>>{{2, "two.cel"}, {16, "sixteen.pcx"},
                                                                            {255, "all.pcx"}}) {
    SCOPED_TRACE(name);
    const ToolRun run = convert({input, in_folder(name), "--colours", std::to_string(count)});
    ASSERT_EQ(run.status, 0) << run.error_output;
    std::set<std::uint8_t> indices = used(shown_in(in_folder(name)).indexed->pixels);
    indices.erase(0);
    EXPECT_LE(static_cast<int>(indices.size()), count);
    EXPECT_GE(static_cast<int>(indices.size()), std::min(count, 100));
  }
}

// A palette given in any of its forms: every pixel shows one of its
// colours at that colour's own index (as the display shows it), entry 0
// the background; the colours of a CEL are its 6-bit ones.
TEST_F(ConverterOptions, GivenPaletteIsMappedOntoIndexForIndex) {
  const std::string input = photo();
  const std::vector<Rgb> colours = {{0, 0, 0}, {250, 250, 250}, {200, 40, 30}, {30, 160, 60}, {40, 60, 200},
                                    {120, 120, 120}};
  std::string gimp = "GIMP Palette\nName: six\nColumns: 3\n# a comment\n";
  std::string jasc = "JASC-PAL\r\n0100\r\n" + std::to_string(colours.size()) + "\r\n";
  pictures::IndexedPicture indexed;
  indexed.width = 2;
  indexed.height = 3;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb& c = colours[i];
    const std::string line = std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
    gimp += line + "\tcolour " + std::to_string(i) + "\n";
    jasc += line + "\r\n";
    indexed.palette[i] = c;
    indexed.pixels.push_back(static_cast<std::uint8_t>(i));
  }
  write_text(in_folder("six.gpl"), gimp);
  write_text(in_folder("six.pal"), jasc);
  pictures::save_file(in_folder("six.png"), pictures::encode_png(indexed));
  for (const char* palette : {"six.gpl", "six.pal", "six.png"}) {
    for (const char* dither : {"diffusion", "ordered", "none"}) {
      SCOPED_TRACE(std::string(palette) + " " + dither);
      const std::string output = in_folder(std::string(palette) + dither + ".pcx");
      const ToolRun run = convert({input, output, "--palette", in_folder(palette), "--dither", dither});
      ASSERT_EQ(run.status, 0) << run.error_output;
      const pictures::IndexedPicture made = *shown_in(output).indexed;
      const std::set<std::uint8_t> indices = used(made.pixels);
      EXPECT_GE(indices.size(), 4u);
      for (std::uint8_t index : indices) {
        ASSERT_LT(index, colours.size());
        EXPECT_EQ(made.palette[index], pictures::shown8(colours[index])) << int{index};
      }
    }
  }
  // A CEL made with that palette gives it back, 6-bit.
  ASSERT_EQ(convert({input, in_folder("six.cel"), "--palette", in_folder("six.gpl")}).status, 0);
  const std::vector<Rgb> from_cel = pictures::read_palette_file(in_folder("six.cel"));
  for (std::size_t i = 1; i < colours.size(); ++i) EXPECT_EQ(from_cel[i], pictures::shown8(colours[i])) << i;
}

TEST_F(ConverterOptions, BadPaletteFilesAreRefusedInOneLine) {
  const std::string input = photo();
  write_text(in_folder("short.pal"), "JASC-PAL\n0100\n4\n1 2 3\n");
  write_text(in_folder("wide.gpl"), "GIMP Palette\n1 2 300\n");
  write_text(in_folder("empty.gpl"), "GIMP Palette\nName: nothing\n");
  write_text(in_folder("text.txt"), "just some words\n");
  for (const char* name : {"short.pal", "wide.gpl", "empty.gpl", "text.txt", "missing.gpl"}) {
    SCOPED_TRACE(name);
    const ToolRun run = convert({input, in_folder("out.cel"), "--palette", in_folder(name)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error_output.rfind("mode13-picture: " + in_folder(name) + ": ", 0), 0u) << run.error_output;
    EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 1) << run.error_output;
    EXPECT_FALSE(fs::exists(in_folder("out.cel")));
  }
}

// Several photos at once: each made by its own name, one line for each
// that fails (a missing photo, a name taken, two photos of one name), the
// others made all the same and status 1.
TEST_F(ConverterOptions, IntoMakesEachPhotoAndNamesEachFailure) {
  const fs::path out = folder.path() / "out";
  fs::create_directories(out / "other");
  const std::string landscape = photo("landscape"), skin = photo("skin");
  pictures::save_file(out / "taken.cel", {1, 2, 3});
  fs::copy_file(skin, out / "other" / "skin.png");
  fs::copy_file(landscape, in_folder("taken.png"));
  const ToolRun run = convert({"--into", out.string(), landscape, in_folder("missing.jpg"), skin,
                               in_folder("taken.png"), (out / "other" / "skin.png").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(std::count(run.error_output.begin(), run.error_output.end(), '\n'), 3) << run.error_output;
  for (const char* said : {"missing.jpg", "taken.cel", "skin.cel"}) {
    EXPECT_NE(run.error_output.find(said), std::string::npos) << said << ": " << run.error_output;
  }
  EXPECT_EQ(pictures::load_file(out / "taken.cel"), (std::vector<std::uint8_t>{1, 2, 3}));
  for (const char* made : {"landscape.cel", "skin.cel"}) {
    ASSERT_TRUE(shown_in(out / made).indexed.has_value()) << made;
  }
  // With --pcx, PCX pages; everything made, status 0.
  const ToolRun pages = convert({"--into", out.string(), "--pcx", landscape, skin});
  EXPECT_EQ(pages.status, 0) << pages.error_output;
  EXPECT_EQ(shown_in(out / "skin.pcx").image.width, 320);
  // Into something that is not a folder: one line, nothing made.
  const ToolRun not_folder = convert({"--into", landscape, skin});
  EXPECT_EQ(not_folder.status, 1);
  EXPECT_NE(not_folder.error_output.find("not a folder"), std::string::npos) << not_folder.error_output;
}

// The preview is the program's own recording of the picture: an animated
// GIF or PNG of many frames; a name already taken is refused before either
// file is made, and the programs' runs leave nothing in the temporary folder.
TEST_F(ConverterOptions, PreviewIsTheProgramSpinningThePicture) {
  const std::string input = photo();
  const fs::path temporary = scratch.path() / "tmp";
  fs::create_directories(temporary);
  const auto with_preview = [&](const std::string& output, const std::string& gif) {
    return run_program(MODE13_PICTURE_EXE, folder.path().string(), {{"TMPDIR", temporary.string()}}, 60, {},
                       {input, output, "--preview", gif});
  };
  // [output, preview, the least frames it holds]
  const std::tuple<const char*, const char*, int> previews[] = {
      {"spin.cel", ".GIF", pictures::kPreviewFrames / 4},
      {"page.pcx", ".gif", pictures::kPreviewFrames / 4},
      {"every.cel", ".apng", pictures::kPreviewFrames},
      {"every.pcx", ".APNG", pictures::kPreviewFrames},
  };
  for (const auto& [name, kind, least] : previews) {
    SCOPED_TRACE(name);
    const std::string gif = in_folder(std::string(name) + kind);
    const ProgramRun run = with_preview(in_folder(name), gif);
    ASSERT_EQ(run.exit_status, 0) << run.error_output;
    ASSERT_TRUE(shown_in(in_folder(name)).indexed.has_value());
    const ToolRun frames = run_tool("/usr/bin/python3", {"-c", "import sys\nfrom PIL import Image\n"
                                                               "print(Image.open(sys.argv[1]).n_frames)", gif});
    ASSERT_EQ(frames.status, 0) << frames.error_output;
    EXPECT_GE(std::stoi(frames.output), least) << "the picture should move";
  }
  const ProgramRun again = with_preview(in_folder("again.cel"), in_folder("spin.cel.GIF"));
  EXPECT_EQ(again.exit_status, 1);
  EXPECT_NE(again.error_output.find("already exists"), std::string::npos) << again.error_output;
  EXPECT_FALSE(fs::exists(in_folder("again.cel")));
  EXPECT_TRUE(fs::is_empty(temporary));
}

}  // namespace
