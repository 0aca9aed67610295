// Recipes: the text form read back as written, damaged text refused in one
// line that names its line, and each kind of file we write carrying the
// recipe of where it starts.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/core/switch_off.h"
#include "pc/files/av_recorder.h"
#include "pc/files/file_captures.h"
#include "pc/files/gif_recorder.h"
#include "pc/files/loop_cut.h"
#include "pc/files/png_folder_recorder.h"
#include "pc/files/recipe_files.h"
#include "pc/files/recipe_text.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Sends one well-filled recipe two ways: as text through pc::recipe_text and pc::parse_recipe, and
// inside the files that recorders, captures and a loop cut write. The text tests compare the
// result field by field, or damage the text and check the refusal. The file tests hand over the
// recipe first, then show numbered frames, finish where the output needs it, and read the recipe
// back with recipe_in. A start of 0 stands for one left open, which the output replaces with the
// number of its first frame.
pc::Recipe sample_recipe() {
  pc::Recipe recipe;
  recipe.program = "torvex";
  auto picture = std::make_shared<pc::RecipePicture>();
  picture->file = "texture.PCX";
  for (int i = 0; i < 5000; ++i) picture->bytes.push_back(static_cast<std::uint8_t>(i * 7 % 251));
  recipe.picture = picture;
  recipe.key_script = "3:type:q,9:press:esc";
  recipe.settings = {"VGA_LOOK=crt", "VGA_PICTURE_NAME=my photo 100%\xc3\xa9.jpg"};
  recipe.keys = {{12, {0x01, 0x81}, {}}, {12, {}, {0x1b}}, {400, {0x10}, {'q', 'Q'}}};
  recipe.start = 77;
  recipe.paused = true;
  return recipe;
}

// An ASSERT here leaves only this helper, not the calling test, though the test still counts as
// failed.
void expect_same(const pc::Recipe& a, const pc::Recipe& b) {
  EXPECT_EQ(a.program, b.program);
  // The negations turn the pointers into yes or no, so presence is compared and not the address;
  // two recipes with equal pictures in different objects pass.
  ASSERT_EQ(!a.picture, !b.picture);
  if (a.picture) {
    EXPECT_EQ(a.picture->file, b.picture->file);
    EXPECT_EQ(a.picture->bytes, b.picture->bytes);
  }
  EXPECT_EQ(a.key_script, b.key_script);
  EXPECT_EQ(a.settings, b.settings);
  ASSERT_EQ(a.keys.size(), b.keys.size());
  for (std::size_t i = 0; i < a.keys.size(); ++i) {
    EXPECT_EQ(a.keys[i].moment, b.keys[i].moment) << i;
    EXPECT_EQ(a.keys[i].scan_codes, b.keys[i].scan_codes) << i;
    EXPECT_EQ(a.keys[i].console_codes, b.keys[i].console_codes) << i;
  }
  EXPECT_EQ(a.start, b.start);
  EXPECT_EQ(a.paused, b.paused);
}

TEST(Recipe, ReadsBackAsWrittenInPrintableLinesWithAndWithoutAPicture) {
  pc::Recipe full = sample_recipe();
  const std::string text = pc::recipe_text(full);
  // The sample has a percent sign and two bytes above '~' in a setting, so this holds only if the
  // writer encodes such bytes instead of copying them.
  for (const char c : text) ASSERT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << int(c);
  expect_same(full, pc::parse_recipe(text));
  EXPECT_LT(text.size(), full.picture->bytes.size());  // the picture goes in compressed

  pc::Recipe bare;
  bare.program = "rotate";
  bare.start = 1;
  expect_same(bare, pc::parse_recipe(pc::recipe_text(bare)));
  // An empty picture file is a picture still, not none.
  bare.picture = std::make_shared<pc::RecipePicture>(pc::RecipePicture{"Q'Varen.Cel", {}, {}});
  expect_same(bare, pc::parse_recipe(pc::recipe_text(bare)));
}

// Each damage to a good recipe, and the line the refusal must name.
TEST(Recipe, DamagedTextIsRefusedInOneLineNamingWhereAndWhy) {
  const std::string good = pc::recipe_text(sample_recipe());
  // Works on a fresh copy of the good text and changes only the first match. If the wanted piece
  // is not there, the failure is recorded and replace then throws std::out_of_range, so a case
  // cannot quietly test undamaged text.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // Runs from "picture " up to, but without, the next line break. The cases that use it replace
  // its last 8 or 12 characters with as many others, so the line keeps its length and only its
  // content is wrong.
  const std::string picture_line = good.substr(good.find("picture "), good.find('\n', good.find("picture ")) -
                                                                         good.find("picture "));
  const struct {
    std::string text;
    std::string said;
  } cases[] = {
      {"", "does not begin"},
      {with("mode13 recipe 1", "mode13 recipe 2"), "does not begin"},
      {good.substr(0, good.size() - 4), "cut short"},
      {good.substr(0, good.size() - 1), "no line break"},
      {good + "end\n", "text after the end"},
      {with("program torvex\n", "program torvex\nprogram rotate\n"), "line 3: program given twice"},
      {with("program torvex", "program ../bin/sh"), "line 2: not a program's name"},
      {with("program torvex\n", ""), "no program"},
      {with("start 77\n", ""), "no start"},
      {with("start 77", "start 0"), "line 3: start is not"},
      {with("start 77", "start 077"), "line 3: start is not"},
      {with("start 77", "start 99999999999999999999"), "line 3: start is not"},
      {with("paused yes", "paused maybe"), "paused is yes or no"},
      {with("setting VGA_LOOK=crt", "setting VGA_RECORD=/etc/x.gif"), "not a setting a recipe keeps"},
      {with("setting VGA_LOOK=crt", "setting VGA_LOOK=%zz"), "a malformed or overlong value"},
      {with("setting VGA_LOOK=crt\n", "setting VGA_LOOK=crt\nsetting VGA_LOOK=pixel\n"), "VGA_LOOK given twice"},
      {with("keys-script 3:type:q", "keys-script 3:jump:q"), "VGA_KEYS"},
      {with("key 400 10 71,51", "key 11 10 71,51"), "a key's moment"},
      {with("key 400 10 71,51", "key 400 1g 71,51"), "hex pairs"},
      {with("key 400 10 71,51", "key 400 10 71;51"), "hex pairs"},
      {with("key 400 10 71,51", "key 400 - -"), "no codes"},
      {with("texture.PCX 5000", "../texture.PCX 5000"), "not a picture file's name"},
      {with("texture.PCX 5000", "texture.PCX 5001"), "damaged or not its size"},
      {with("texture.PCX 5000", "texture.PCX 99999999999"), "the picture's size"},
      {with(picture_line, picture_line.substr(0, picture_line.size() - 8) + "********"), "not base64"},
      {with(picture_line, picture_line.substr(0, picture_line.size() - 12) + "AAAAAAAAAAAA"), "damaged"},
      {with("end\n", "end\t\n"), "not printable"},
      {with("end\n", "fin\nend\n"), "not a line a recipe has"},
  };
  for (const auto& c : cases) {
    try {
      // Only pc::Failure is caught below; an exception of another kind ends the test as a failure.
      pc::parse_recipe(c.text);
      ADD_FAILURE() << "accepted, wanted: " << c.said;
    } catch (const pc::Failure& failure) {
      const std::string said = failure.what();
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_EQ(said.find('\n'), std::string::npos) << said;
    }
  }
}

using Pixels = std::array<std::uint8_t, pc::kFrameBytes>;

// Shows frames first to last, both included, each filled with one palette index taken from its
// number. The index wraps at 256, so neighbouring frames always differ, and numbers up to 200, the
// highest used here, give distinct pictures.
void show_frames(pc::Output& output, long first, long last) {
  Pixels pixels{};
  pc::Palette colours{};
  for (int i = 0; i < 256; ++i) colours[i] = pc::Rgb{static_cast<std::uint8_t>(i), 0, 0};
  for (long n = first; n <= last; ++n) {
    pixels.fill(static_cast<std::uint8_t>(n));
    output.show(pc::Frame{pixels, colours, n});
  }
}

// Turns an empty result into an exception, so a test that finds no recipe stops there instead of
// reading through an empty optional.
pc::Recipe recipe_in(const std::string& path) {
  const auto text = pc::recipe_text_in(path);
  if (!text) throw pc::Failure(path + ": no recipe found");
  return pc::parse_recipe(*text);
}

// The machine tells its recipe with the start left open, then a key typed
// changes it: each file starts where its first frame is and has the keys.
TEST(RecipeInFiles, EachFormatCarriesItsStartAndTheKeysTypedToTheEnd) {
  TempFolder dir;
  pc::Recipe told = sample_recipe();
  // The parser refuses "start 0", so a file that kept this value could not be read back: the
  // recorder has to fill in the start.
  told.start = 0;
  told.paused = false;
  pc::Recipe later = told;
  // Moment 900 comes after the sample's last key at 400. Keys must stay in order of moment, since
  // the parser refuses one that goes back, such as 11 after 12.
  later.keys.push_back({900, {0x39}, {' '}});
  struct Case {
    const char* name;
    std::unique_ptr<pc::Output> recorder;
    bool keys_to_the_end;
  };
  std::vector<Case> cases;
  const auto at = [&](const char* name) { return (dir / name).string(); };
  cases.push_back({"a.gif", std::make_unique<pc::GifRecorder>(at("a.gif")), true});
  cases.push_back({"a.apng", std::make_unique<pc::AvRecorder>(at("a.apng"), pc::CaptureFormat::apng, pc::Scale{}), true});
  cases.push_back({"a.mp4", std::make_unique<pc::AvRecorder>(at("a.mp4"), pc::CaptureFormat::mp4, pc::Scale{4, 4}), true});
  // A WebM's metadata is written before its first frame.
  cases.push_back(
      {"a.webm", std::make_unique<pc::AvRecorder>(at("a.webm"), pc::CaptureFormat::webm, pc::Scale{4, 4}), false});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.recorder->recipe_changed(std::make_shared<pc::Recipe>(told));
    show_frames(*c.recorder, 31, 35);
    // The change arrives between frames 35 and 36. It may add the key but must not move the start,
    // which stays at 31, the first frame shown, and does not become 36.
    c.recorder->recipe_changed(std::make_shared<pc::Recipe>(later));
    show_frames(*c.recorder, 36, 40);
    c.recorder->finish();
    pc::Recipe expected = c.keys_to_the_end ? later : told;
    expected.start = 31;
    expect_same(expected, recipe_in(at(c.name)));
  }
}

TEST(RecipeInFiles, EachFrameOfAFolderAndEachScreenshotIsAStillOfItsOwnMoment) {
  TempFolder dir;
  pc::PngFolderRecorder frames((dir / "frames").string() + "/");
  frames.recipe_changed(std::make_shared<pc::Recipe>(sample_recipe()));  // its start set, as a loop cut's
  show_frames(frames, 1, 3);
  frames.finish();
  pc::Recipe third = recipe_in((dir / "frames/frame-000003.png").string());
  // The set start, 77, belongs to frame 1, so frame 3 lies two further on, at 79.
  EXPECT_EQ(third.start, 77 + 2);
  EXPECT_TRUE(third.paused);

  pc::FileCaptures captures("torvex", dir.path().string() + "/");
  pc::Recipe open = sample_recipe();
  open.start = 0;
  open.paused = false;
  captures.recipe_changed(std::make_shared<pc::Recipe>(open));
  Pixels pixels{};
  const pc::Palette colours{};
  captures.shoot(pc::Frame{pixels, colours, 1234});
  captures.finish();
  const pc::Recipe shot = recipe_in((dir / "torvex-0001.png").string());
  EXPECT_EQ(shot.start, 1234);
  // The recipe went in with paused false; a still has to turn it on, because it shows one halted
  // moment.
  EXPECT_TRUE(shot.paused);
}

TEST(RecipeInFiles, TheLastSecondsSavedStartWhereTheirFirstFrameWasThoughNumberedFrom1) {
  TempFolder dir;
  pc::FileCaptures captures("torvex", dir.path().string() + "/", {}, pc::CaptureForm{pc::CaptureFormat::gif, {}, 1});
  pc::Recipe open = sample_recipe();
  open.start = 0;
  captures.recipe_changed(std::make_shared<pc::Recipe>(open));
  show_frames(captures, 1, 200);
  captures.save_replay();
  captures.finish();
  const pc::Recipe saved = recipe_in((dir / "torvex-0001.gif").string());
  // Of frames 1 to 200 the last 70 are kept, 131 to 200, so the start is 131 even if the saved
  // file counts its own frames from 1.
  EXPECT_EQ(saved.start, 200 - 70 + 1);  // a second's 70 frames kept
  // The sample's paused was true and was not reset above, so the saved animation has to clear it.
  EXPECT_FALSE(saved.paused);
}

TEST(RecipeInFiles, ALoopCutsSpanStartsWhereItsFirstFrameWasThoughNumberedFrom1) {
  TempFolder dir;
  std::vector<std::unique_ptr<pc::Output>> recorders;
  recorders.push_back(std::make_unique<pc::GifRecorder>((dir / "loop.gif").string()));
  pc::LoopCut cut(pc::LoopEnd{20}, std::move(recorders));
  pc::Recipe open = sample_recipe();
  open.start = 0;
  cut.recipe_changed(std::make_shared<pc::Recipe>(open));
  // A picture that comes back every 6 frames after a start of its own.
  Pixels pixels{};
  pc::Palette colours{};
  for (int i = 0; i < 256; ++i) colours[i] = pc::Rgb{static_cast<std::uint8_t>(i), 0, 0};
  // If show throws pc::SwitchOff, the loop ends early and finish below still runs, which must
  // happen before the file is read.
  try {
    for (long n = 1; n <= 20; ++n) {
      // Frames 1 to 3 get 210, 220 and 230, which never return. From frame 4 on the values run 0,
      // 30, 60, 90, 120, 150, and frame 10 is 0 again, equal to frame 4.
      pixels.fill(static_cast<std::uint8_t>(n < 4 ? 200 + 10 * n : 30 * ((n - 4) % 6)));
      cut.show(pc::Frame{pixels, colours, n});
    }
  } catch (const pc::SwitchOff&) {
  }
  cut.finish();
  const pc::Recipe loop = recipe_in((dir / "loop.gif").string());
  // A lower bound and not an exact number: the cut may begin at a later frame of the cycle, but
  // not in the opening three.
  ASSERT_GE(loop.start, 4);  // in the repeating part
  EXPECT_FALSE(loop.paused);
}

TEST(RecipeInFiles, ADamagedChunkIsSaidDamagedAndAFileOfAnothersHasNone) {
  TempFolder dir;
  pc::FileCaptures captures("torvex", dir.path().string() + "/");
  captures.recipe_changed(std::make_shared<pc::Recipe>(sample_recipe()));
  Pixels pixels{};
  const pc::Palette colours{};
  // The file is read straight after this call, without finish, so the test relies on shoot having
  // written it by the time it returns.
  captures.shoot(pc::Frame{pixels, colours, 5});
  const fs::path shot = dir / "torvex-0001.png";
  std::ifstream in(shot, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  in.close();
  // "program " is 8 characters, so offset 9 is the second letter of the name: torvex becomes
  // tXrvex. The length stays the same and the chunk layout still holds, but the chunk's CRC no
  // longer matches its data. The search works only because the recipe lies in the file as plain
  // text.
  bytes[bytes.find("program torvex") + 9] = 'X';
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read again.
  std::ofstream(shot, std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_THROW(pc::recipe_text_in(shot.string()), pc::DamagedRecipe);

  std::ofstream(dir / "other.webm") << "not a video at all";
  // A file without a recipe gives an empty result, while a damaged recipe and a file that cannot
  // be opened each throw; callers can tell the cases apart.
  EXPECT_FALSE(pc::recipe_text_in((dir / "other.webm").string()));
  EXPECT_THROW(pc::recipe_text_in((dir / "missing.png").string()), pc::Failure);
}

}  // namespace
