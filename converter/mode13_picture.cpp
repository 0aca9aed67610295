// mode13-picture INPUT [OUTPUT] [options]: turns a photo into a picture the
// demos can spin (.cel for rotate, .pcx for torvex) or a PNG of it, or
// shows what a CEL or PCX file holds as an indexed PNG; mode13-picture
// --into DIR PHOTO... converts several.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mode13_version.h"
#include "pc/core/hardware.h"
#include "os/command_line.h"
#include "os/printable_line.h"
#include "os/standard_streams.h"
#include "converter/convert.h"
#include "converter/palette_file.h"
#include "converter/photo.h"
#include "converter/preview.h"
#include "formats/file_bytes.h"
#include "formats/png_picture.h"

namespace {

using pictures::Target;

// Goes to standard output ahead of kHelp for --help, and to standard error after the message when
// the arguments are wrong.
constexpr const char* kUsage =
    "usage: mode13-picture INPUT [OUTPUT] [--force] [--background RRGGBB]\n"
    "                      [--size WxH] [--stretch | --fill] [--nearest | --smooth]\n"
    "                      [--tile-only] [--dither none|diffusion|ordered]\n"
    "                      [--dither-amount A] [--colours N | --palette FILE]\n"
    "                      [--preview FILE.gif|FILE.apng]\n"
    "       mode13-picture --into DIR [--pcx] [options] PHOTO...\n"
    "       mode13-picture --help | --version\n";

// A format for the screen's width and height.
constexpr const char* kHelp =
    "Writes OUTPUT by its extension, any case:\n"
    "  .cel  for rotate: sized so the whole spin stays on the screen (a square\n"
    "        picture 102 x 102), palette entry 255 left to the program\n"
    "  .pcx  for torvex: a %d x %d page, the picture fitted into its 64 x 64\n"
    "        top-left tile (the texture) and again, whole, right of it\n"
    "  .png  an indexed PNG of the .cel a photo becomes; from a .cel or .pcx\n"
    "        INPUT, of what the file holds\n"
    "Without OUTPUT: INPUT's name with .cel (.png for a .cel or .pcx INPUT).\n"
    "INPUT may be PNG, JPEG, GIF (first frame), WebP, HEIC, AVIF, BMP, TGA,\n"
    "TIFF, CEL or PCX (256 colours or true colour), at most 8192 x 8192\n"
    "pixels; a photo is turned upright by its EXIF orientation. A file that\n"
    "ends early or is damaged is converted as far as it goes, with a warning.\n"
    "Colours are reduced to the display's 6-bit palette; colour 0 is the\n"
    "background the programs clear to and shows only where the picture has\n"
    "that colour.\n"
    "An existing OUTPUT is refused unless --force is given.\n"
    "  --force              replace an existing OUTPUT\n"
    "  --dither KIND        diffusion (the default): the error spread to the\n"
    "                       neighbours; ordered: a fixed pattern that turns with\n"
    "                       the picture; none: each pixel its nearest colour\n"
    "  --no-dither          the same as --dither none\n"
    "  --dither-amount A    how much dithering, 0 to 1 (1)\n"
    "  --colours N          at most N colours besides the background, 2 to 254\n"
    "                       (.cel) or 255 (.pcx)\n"
    "  --palette FILE       map onto the colours of FILE, each keeping its index:\n"
    "                       a GIMP .gpl, a JASC .pal, or an indexed PNG, CEL or\n"
    "                       PCX; its colour 0 is the background\n"
    "  --preview FILE.gif   also a GIF of the program spinning the result (FILE.apng:\n"
    "                       an animated PNG of every frame)\n"
    "  --into DIR           convert each PHOTO into DIR/NAME.cel (with --pcx,\n"
    "                       NAME.pcx); one line for each that fails, the rest made\n"
    "  --background RRGGBB  colour 0 and what transparency is laid over (000000)\n"
    "  --size WxH           a plain picture fitted into W x H, shape kept; a .cel\n"
    "                       whose spin would leave the screen is made with a warning\n"
    "  --stretch            fill the size (or the tile and backdrop) exactly\n"
    "  --fill               fill the size (or the tile and backdrop), shape kept:\n"
    "                       the middle is kept, the overhanging sides cut off\n"
    "  --nearest            repeat pixels, no smoothing: for pixel art\n"
    "  --smooth             always smooth; by default a picture enlarged 4 times\n"
    "                       or more is taken for pixel art: its pixels are repeated\n"
    "                       a whole number of times (an 8 x 8 icon: 96 x 96 CEL)\n"
    "  --tile-only          .pcx page: leave all but the tile background\n"
    "  --                   ends the options: a name after it may begin with -\n"
    "  --help, -h           this text\n"
    "  --version            the version\n"
    "Status: 0 done, 1 a file could not be read or written, 2 wrong arguments.\n";

// The recording a preview's name asks for, as the programs name it: its
// extension in lower case (".gif", ".apng").
std::string preview_kind(const std::filesystem::path& preview) {
  std::string extension = preview.extension().string();
  // tolower is defined only for unsigned char values and EOF, so a negative char from a non-ASCII
  // name has to be converted first.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// What the command line asks for. read_option fills the options and take_names the names: either
// input and output, or photos when `into` is set. The palette is only a path here; options_for
// reads it.
struct Arguments {
  std::filesystem::path input, output;
  std::vector<std::filesystem::path> photos;     // with --into
  std::optional<std::filesystem::path> into;
  bool pcx = false;
  std::optional<std::filesystem::path> preview;
  std::optional<std::filesystem::path> palette;
  // Tells an explicit --background from the default black, so that options_for knows whether a
  // palette's colour 0 may take its place.
  bool background_given = false;
  pictures::ConvertOptions options;
  bool force = false;
  bool help = false;
  bool version = false;
  // Set by each option that affects colours, --background and the dithering ones included.
  // check_plan refuses them when a CEL or PCX is only to be shown as PNG.
  bool colours_given = false;

  // No option sets these fields back to their defaults, so a value other than the default means
  // that an option was given.
  bool size_given() const {
    return options.size || options.shape != pictures::Shape::keep || options.scaling != pictures::Scaling::automatic ||
           options.tile_only;
  }
};

using os::UsageError;

// Every message on standard error: one line, however odd the names in it.
void tell(const std::string& message) { std::fprintf(stderr, "%s\n", os::printable_line(message).c_str()); }

// A failure tied to one file, its path put in front. main turns it into status 1, while run_into
// reports it and goes on if it arises within the loop over the photos.
struct FileError : std::runtime_error {
  FileError(const std::filesystem::path& path, const std::string& problem)
      : std::runtime_error(path.string() + ": " + problem) {}
};

// Shared by the early check and by the saves, so a file that appears in between gets the same
// message.
FileError already_exists(const std::filesystem::path& path) {
  return FileError(path, "already exists (--force replaces it)");
}

// Reads digits from `at` and leaves `at` on the first character not taken. It stops after nine
// digits, so the value is at most 999999999 and fits an int; a tenth digit is left for parse_size,
// which refuses it. Signs and spaces are not digits, so they are refused too.
int parse_number(const std::string& text, std::size_t& at) {
  const std::size_t start = at;
  long value = 0;
  while (at < text.size() && at - start < 9 && text[at] >= '0' && text[at] <= '9') value = value * 10 + (text[at++] - '0');
  if (at == start) throw UsageError("--size takes WxH, two whole numbers: " + text);
  return static_cast<int>(value);
}

// Follows one position through the text: for "640x480" it goes from 0 to 3, past the x to 4, then
// to 7, the end. Text left over, as in "640x480px", is refused. Upper limits depend on the format
// and are left to check_plan.
pictures::Size2 parse_size(const std::string& text) {
  std::size_t at = 0;
  const int width = parse_number(text, at);
  if (at >= text.size() || (text[at] != 'x' && text[at] != 'X')) throw UsageError("--size takes WxH: " + text);
  ++at;
  const int height = parse_number(text, at);
  if (at != text.size()) throw UsageError("--size takes WxH: " + text);
  if (width < 1 || height < 1) throw UsageError("--size takes WxH, each at least 1: " + text);
  return {width, height};
}

pictures::Rgb parse_colour(const std::string& text) {
  // One leading # is allowed. What is passed on has six characters, so this cannot recur twice,
  // and a second # fails the hexadecimal test.
  if (text.size() == 7 && text[0] == '#') return parse_colour(text.substr(1));
  // Needed before stoi, which would accept signs, spaces and a 0x prefix. With hexadecimal digits
  // alone each pair is 0 to 255: "FF8000" gives 255, 128, 0.
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    throw UsageError("--background takes RRGGBB in hexadecimal: " + text);
  }
  const auto component = [&](std::size_t at) {
    return static_cast<std::uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16));
  };
  return {component(0), component(2), component(4)};
}

pictures::Dither parse_dither(const std::string& text) {
  if (text == "none") return pictures::Dither::none;
  if (text == "diffusion") return pictures::Dither::diffusion;
  if (text == "ordered") return pictures::Dither::ordered;
  throw UsageError("--dither takes none, diffusion or ordered: " + text);
}

float parse_amount(const std::string& text) {
  // Digits with at most one point: no sign, exponent or locale's comma.
  const bool plain = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos &&
                     std::count(text.begin(), text.end(), '.') <= 1 && text != ".";
  // Malformed text becomes -1, so the range test below refuses it with the same message as a
  // number above 1: "1e-1", "-0.5" and "1.5" all end there.
  const double value = plain ? std::strtod(text.c_str(), nullptr) : -1;
  if (value < 0 || value > 1) throw UsageError("--dither-amount takes a number from 0 to 1: " + text);
  return static_cast<float>(value);
}

int parse_colour_count(const std::string& text) {
  // At most three digits, so stoi cannot overflow. Anything malformed counts as 0 and falls below
  // the minimum of 2. The target is not known yet, so the lower limit of a CEL is left to
  // check_colours.
  const bool whole = !text.empty() && text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos;
  const int count = whole ? std::stoi(text) : 0;
  if (count < 2 || count > 255) throw UsageError("--colours takes a whole number from 2 to 255: " + text);
  return count;
}

// Beside INPUT: the CEL a photo becomes, or the PNG of what a CEL or PCX
// file holds; never INPUT itself, whose extension is another.
std::filesystem::path default_output(const std::filesystem::path& input) {
  const std::optional<Target> from = pictures::target_for(input);
  std::filesystem::path output = input;
  // An unknown extension gives nullopt, which equals neither target, and so leads to .cel:
  // "cat.jpg" becomes "cat.cel", and "cat.cel" becomes "cat.png".
  output.replace_extension(from == Target::cel || from == Target::pcx ? ".png" : ".cel");
  return output;
}

// Takes `word` as an option, with its value where it has one; false when the
// word is no option of ours.
bool read_option(const std::string& word, os::CommandLine& words, Arguments& arguments) {
  // Only sets a flag, and reading goes on: an unknown option after --help is still an error.
  if (word == "--help" || word == "-h") {
    arguments.help = true;
  } else if (word == "--version") {
    arguments.version = true;
  } else if (word == "--force") {
    arguments.force = true;
  } else if (word == "--no-dither") {
    // --dither and --no-dither write the same field, so the last one given wins.
    arguments.options.dither = pictures::Dither::none;
    arguments.colours_given = true;
  } else if (word == "--dither") {
    arguments.options.dither = parse_dither(words.value());
    arguments.colours_given = true;
  } else if (word == "--dither-amount") {
    arguments.options.dither_amount = parse_amount(words.value());
    arguments.colours_given = true;
  } else if (word == "--colours") {
    arguments.options.colours = parse_colour_count(words.value());
    arguments.colours_given = true;
  } else if (word == "--palette") {
    // Only the name is kept; the file is read once the whole plan has been checked.
    arguments.palette = words.value();
    arguments.colours_given = true;
  } else if (word == "--preview") {
    arguments.preview = words.value();
  } else if (word == "--into") {
    arguments.into = words.value();
  } else if (word == "--pcx") {
    arguments.pcx = true;
  } else if (word == "--background") {
    arguments.options.background = parse_colour(words.value());
    arguments.background_given = true;
    arguments.colours_given = true;
  } else if (word == "--size") {
    arguments.options.size = parse_size(words.value());
  } else if (word == "--stretch" || word == "--fill") {
    const auto shape = word == "--fill" ? pictures::Shape::fill : pictures::Shape::stretch;
    // Giving the same option twice is harmless; only the opposite one is refused, in either order.
    // The scaling options below follow the same rule.
    if (arguments.options.shape != pictures::Shape::keep && arguments.options.shape != shape) {
      throw UsageError("--stretch and --fill exclude each other");
    }
    arguments.options.shape = shape;
  } else if (word == "--nearest" || word == "--smooth") {
    const auto scaling = word == "--nearest" ? pictures::Scaling::nearest : pictures::Scaling::smooth;
    if (arguments.options.scaling != pictures::Scaling::automatic && arguments.options.scaling != scaling) {
      throw UsageError("--nearest and --smooth exclude each other");
    }
    arguments.options.scaling = scaling;
  } else if (word == "--tile-only") {
    arguments.options.tile_only = true;
  } else {
    // Nothing has been changed or taken at this point; parse decides whether the word is a name or
    // an unknown option.
    return false;
  }
  return true;
}

// The names after the options: photos for --into, else INPUT [OUTPUT].
void take_names(const std::vector<std::string>& names, Arguments& arguments) {
  // Checks between options wait until all words are read, so the order on the command line makes
  // no difference.
  if (arguments.options.colours > 0 && arguments.palette) throw UsageError("--colours and --palette exclude each other");
  if (arguments.pcx && !arguments.into) throw UsageError("--pcx is for --into: name a single OUTPUT .pcx");
  if (arguments.into) {
    if (arguments.preview) throw UsageError("--preview is for one OUTPUT, not --into");
    if (names.empty()) throw UsageError("--into DIR takes one PHOTO or more");
    if (std::find(names.begin(), names.end(), std::string()) != names.end()) throw UsageError("a PHOTO is an empty word");
    arguments.photos.assign(names.begin(), names.end());
    return;
  }
  // With one name the output is derived from it, with two the second is the output.
  if (names.empty() || names.size() > 2) throw UsageError("give one INPUT and at most one OUTPUT");
  // An empty word is most often a shell variable left unset.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) throw UsageError(std::string(i == 0 ? "INPUT" : "OUTPUT") + " is an empty word");
  }
  arguments.input = names[0];
  arguments.output = names.size() == 2 ? std::filesystem::path(names[1]) : default_output(arguments.input);
}

// Sorts the words into options and names, then checks them together in take_names. Options and
// names may be mixed in any order until "--", after which each word is a name. Throws UsageError
// for whatever it cannot accept.
Arguments parse(int argc, char** argv) {
  Arguments arguments;
  std::vector<std::string> names;
  bool only_names = false;  // after "--": a name may then start with '-'
  // read_option gets the same `words`, so an option that needs a value can take it from there
  // before the loop moves on.
  for (os::CommandLine words(argc, argv); words.next();) {
    const std::string word = words.word();
    if (only_names) {
      names.push_back(word);
    } else if (word == "--") {
      only_names = true;
    } else if (!read_option(word, words, arguments)) {
      // A lone "-" is too short to count as an option and is kept as a name.
      if (word.size() > 1 && word[0] == '-') throw UsageError("unknown option " + word);
      names.push_back(word);
    }
  }
  // Returns before the names are checked, since --help and --version need no INPUT.
  if (arguments.help || arguments.version) return arguments;
  take_names(names, arguments);
  return arguments;
}

// parse_colour_count lets 255 through for any target. That is right for a .pcx, but a .cel stops
// at 254, its entry 255 being taken.
void check_colours(const Arguments& arguments, Target target) {
  const int most = pictures::last_usable(target);
  if (arguments.options.colours > most) {
    throw UsageError("--colours: a " + std::string(target == Target::cel ? ".cel" : ".pcx") + " holds at most " +
                     std::to_string(most) + " besides the background");
  }
}

// A PNG of a CEL or PCX file shows what it holds; of a photo, the CEL it
// becomes.
bool shows_as_it_is(const std::filesystem::path& input) {
  const std::optional<Target> from = pictures::target_for(input);
  return from == Target::cel || from == Target::pcx;
}

// Refuses what cannot be made before any picture is read.
Target check_plan(const Arguments& arguments) {
  // The output's extension alone chooses the format. Everything below throws UsageError, so a plan
  // that cannot work ends with status 2 and no file written.
  const std::optional<Target> target = pictures::target_for(arguments.output);
  if (!target) throw UsageError(arguments.output.string() + ": unknown extension; use .cel, .pcx or .png");
  const pictures::ConvertOptions& options = arguments.options;
  // This route writes the stored indices and palette, so size and colour options would have
  // nothing to act on. A photo made into a PNG goes through a conversion and may have them.
  if (*target == Target::png && shows_as_it_is(arguments.input)) {
    if (arguments.size_given() || arguments.colours_given) {
      throw UsageError(".png output of a .cel or .pcx shows the file as it is: no sizes or colour options");
    }
  }
  check_colours(arguments, *target);
  if (arguments.preview) {
    if (*target == Target::png) throw UsageError("--preview is of a .cel or .pcx OUTPUT");
    const std::string extension = preview_kind(*arguments.preview);
    if (extension != ".gif" && extension != ".apng") {
      throw UsageError(arguments.preview->string() + ": --preview makes a .gif or an .apng");
    }
  }
  // With a size, planned_fit returns a plain fit and no texture page is laid out, so there would
  // be no tile to keep alone.
  if (options.tile_only && (*target != Target::pcx || options.size)) {
    throw UsageError("--tile-only is for a .pcx texture page, without --size");
  }
  if (options.size) {
    // Each side is compared on its own; the area does not matter.
    const int largest = pictures::largest_side(*target);
    if (options.size->width > largest || options.size->height > largest) {
      throw UsageError(arguments.output.string() + ": " + std::to_string(options.size->width) + " x " +
                       std::to_string(options.size->height) + " is more than the format holds (" +
                       std::to_string(largest) + " pixels a side)");
    }
  }
  return *target;
}

// A CEL or PCX file shown as it is: its own indices and colours; a photo
// as the CEL made of it shows, that is as rotate spins it.
std::vector<std::uint8_t> shown_as_png(bool as_it_is, const pictures::ConvertOptions& options,
                                       const pictures::SourcePicture& source) {
  // A photo is really encoded as a CEL and decoded again, so the PNG shows the final size, the
  // reduced colours and the fixed entry 255 rather than an approximation of them.
  const pictures::SourcePicture shown =
      as_it_is ? source : pictures::cel_source(pictures::convert(source, Target::cel, options));
  // The PNG is written from indices and a palette, which a true-colour source does not have.
  if (!shown.indexed) throw std::runtime_error("only a palette picture is written back as PNG");
  return pictures::encode_png(*shown.indexed);
}

// A CEL of a chosen size is made as asked, but rotate will draw part of
// it off the screen.
void warn_if_off_screen(const std::filesystem::path& output, const pictures::ConvertOptions& options, Target target,
                        pictures::Size2 source) {
  // Without --size the planned fit already stays on the screen. The test also makes the
  // dereference below valid: planned_fit always returns a fit when a size is given.
  if (target != Target::cel || !options.size) return;
  // The fitted size counts, not the box asked for: a 50 x 50 photo with --size 200x100 becomes 100
  // x 100.
  const pictures::Size2 size = pictures::planned_fit(source, target, options)->size;
  if (pictures::spin_stays_on_screen(size.width, size.height)) return;
  const pictures::Size2 most = pictures::fit_for_spin(size.width, size.height);
  tell("mode13-picture: warning: " + output.string() + ": at " + std::to_string(size.width) + " x " +
       std::to_string(size.height) + " the spin leaves the screen (at most " + std::to_string(most.width) + " x " +
       std::to_string(most.height) + " of this shape stays on it)");
}

// Refused before the work of converting; save_file_whole still refuses a
// file that appears meanwhile.
void refuse_existing(const std::filesystem::path& path, bool force) {
  std::error_code ignored;
  // symlink_status does not follow links, so a link whose target is gone still counts as existing.
  // A status that cannot be read is not not_found either, and is refused as well.
  if (!force && std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found) {
    throw already_exists(path);
  }
}

// The options as given, a --palette file read: its colour 0 is the
// background unless --background says otherwise.
pictures::ConvertOptions options_for(const Arguments& arguments) {
  // A copy, as the parsed arguments stay unchanged.
  pictures::ConvertOptions options = arguments.options;
  if (arguments.palette) {
    try {
      options.palette = pictures::read_palette_file(*arguments.palette);
    } catch (const std::exception& problem) {
      throw FileError(*arguments.palette, problem.what());
    }
    // Has to be settled before a photo is loaded: load_source is given this background, and the
    // conversion later uses the same one for entry 0.
    if (!arguments.background_given) options.background = options.palette.front();
  }
  return options;
}

// The bytes of `output` made from `input`.
std::vector<std::uint8_t> made_from(const std::filesystem::path& input, const std::filesystem::path& output,
                                    Target target, const pictures::ConvertOptions& options) {
  pictures::SourcePicture source;
  // Reading and making have separate handlers so that the message names the file at fault: the
  // input here, the output below. bad_alloc is caught ahead of std::exception, its base class, to
  // give a readable reason.
  try {
    source = pictures::load_source(input, options.background);
  } catch (const std::bad_alloc&) {
    throw FileError(input, "not enough memory to read it");
  } catch (const std::exception& problem) {
    throw FileError(input, problem.what());
  }
  if (!source.warning.empty()) {
    // A warning does not stop the work: the picture is converted as far as it was read.
    tell("mode13-picture: " + input.string() + ": " + source.warning);
  }
  warn_if_off_screen(output, options, target, {source.image.width, source.image.height});
  try {
    return target == Target::png ? shown_as_png(shows_as_it_is(input), options, source)
                                 : pictures::convert(source, target, options);
  } catch (const std::bad_alloc&) {
    throw FileError(output, "not enough memory to make it");
  } catch (const std::exception& problem) {
    throw FileError(output, problem.what());
  }
}

// The folder rotate and torvex are in: this program's own.
std::filesystem::path programs_folder() {
  std::error_code error;
  // Linux keeps this link to the running executable, so the folder is found even when the program
  // was started through PATH or a symbolic link.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find where mode13-picture is installed: " + error.message());
  return self.parent_path();
}

// Each photo into DIR by its own name; a photo that fails is said in one
// line and the others made.
int run_into(const Arguments& arguments) {
  const std::filesystem::path& folder = *arguments.into;
  const std::string extension = arguments.pcx ? ".pcx" : ".cel";
  // check_plan judges a single output, so it gets a made-up name with the right extension. Each
  // photo's output shares that extension and the options, so one check covers them all.
  Arguments planned = arguments;
  planned.output = folder / ("picture" + extension);
  const Target target = check_plan(planned);
  std::error_code ignored;
  // Thrown outside the loop, so it ends the run before any photo is read. The folder is not
  // created.
  if (!std::filesystem::is_directory(folder, ignored)) throw FileError(folder, "is not a folder");
  // The palette is read once for all photos; if it cannot be read, none is converted.
  const pictures::ConvertOptions options = options_for(arguments);
  std::vector<std::filesystem::path> made;
  bool failed = false;
  for (const std::filesystem::path& photo : arguments.photos) {
    // Only the last extension is replaced: "a/cat.old.jpg" goes to "cat.old.cel" in the folder.
    const std::filesystem::path output = folder / (photo.stem().string() + extension);
    try {
      // "a/cat.jpg" and "b/cat.png" share one output. With --force the second would replace the
      // first without a word, so it is refused here. Only finished outputs are listed: if the
      // first photo fails, the second may still take the name.
      if (std::find(made.begin(), made.end(), output) != made.end()) {
        throw FileError(photo, "another PHOTO was made into " + output.string() + " already");
      }
      refuse_existing(output, arguments.force);
      // made_from runs before the save is entered, so a photo that cannot be converted leaves an
      // existing output untouched, even with --force.
      if (!pictures::save_file_whole(output, made_from(photo, output, target, options), arguments.force)) {
        throw already_exists(output);
      }
      made.push_back(output);
    } catch (const std::exception& problem) {
      tell(std::string("mode13-picture: ") + problem.what());
      failed = true;
    }
  }
  // One failure is enough for status 1, though the other outputs have been written.
  return failed ? 1 : 0;
}

// Makes one output and, if asked, its preview. The steps go from cheap to costly: arguments,
// existing files, palette, conversion, preview, and only then the writing.
int run(const Arguments& arguments) {
  if (arguments.into) return run_into(arguments);
  const Target target = check_plan(arguments);
  refuse_existing(arguments.output, arguments.force);
  // Checked before the conversion too, so an existing preview file is not discovered after the
  // work is done.
  if (arguments.preview) refuse_existing(*arguments.preview, arguments.force);
  const pictures::ConvertOptions options = options_for(arguments);
  const std::vector<std::uint8_t> bytes = made_from(arguments.input, arguments.output, target, options);
  // Made before either file is written: a failed preview leaves neither.
  std::vector<std::uint8_t> preview;
  if (arguments.preview) {
    const std::string extension = preview_kind(*arguments.preview);
    try {
      // Built from the very bytes that are saved as OUTPUT, so the preview cannot differ from the
      // file.
      preview = pictures::preview_animation(bytes, target, programs_folder(), extension);
    } catch (const std::exception& problem) {
      throw FileError(*arguments.preview, problem.what());
    }
  }
  // A failure here names the output itself.
  if (!pictures::save_file_whole(arguments.output, bytes, arguments.force)) throw already_exists(arguments.output);
  // Written second: if this save fails, OUTPUT is already in place.
  if (arguments.preview && !pictures::save_file_whole(*arguments.preview, preview, arguments.force)) {
    throw already_exists(*arguments.preview);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before any file is opened. If standard output or error were closed, the next file opened
  // could take its descriptor, and messages would end up in that file.
  if (!os::open_missing_standard_streams()) return 1;
  // Past a file-size limit the write fails and says so in one line, rather
  // than the process dying of the signal.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    const Arguments arguments = parse(argc, argv);
    if (arguments.help) {
      std::fputs(kUsage, stdout);
      // kHelp is a printf format whose two %d take the screen size, so a literal percent sign
      // added to it must be doubled. kUsage is printed as plain text.
      std::printf(kHelp, pc::kScreenWidth, pc::kScreenHeight);
      return 0;
    }
    if (arguments.version) {
      std::printf("mode13-picture (mode13) %s\n", MODE13_VERSION);
      return 0;
    }
    return run(arguments);
  } catch (const UsageError& problem) {
    // Wrong arguments get the usage text and status 2; the handler below gives status 1 and the
    // message alone.
    tell(std::string("mode13-picture: ") + problem.what());
    std::fputs(kUsage, stderr);
    return 2;
  } catch (const std::exception& problem) {
    tell(std::string("mode13-picture: ") + problem.what());
    return 1;
  }
}
