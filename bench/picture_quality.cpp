// picture_quality [--keep FOLDER] [--runs N] [PHOTO...]: mode13-picture
// beside its peers, ImageMagick ("convert -resize WxH -colors 254") and
// "convert -resize WxH" then "pngquant 254", on our sample photos and on
// any photo files given.
//
// Colours: how close each comes, as PSNR in dB (higher is closer), to a
// neutral reference: the decoded photo resized to the same size by
// Pillow's Lanczos filter, in the sRGB the file holds. Each is measured as
// the display would show it: 6-bit colours (ours always are; the peers'
// palettes are rounded to 6 bits), and ImageMagick's also at the 8 bits its
// file holds. Ours is mode13-picture's own file, made with each dithering.
//
// In motion: the shimmer of each dithering in the programs' own spin (see
// print_shimmer), from which the converter's default dithering is chosen.
//
// Time: one whole run from the photo file to the picture, as a user runs
// it: mode13-picture (beside this program in build/bin/) against each
// peer at the same size (pngquant's route is its two runs together), wall
// and CPU time (the child's user + system) in ms, the median of N rounds
// taking turns (5 unless told), so a machine busy with other work weighs
// on all alike.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/child_process.h"
#include "os/command_line.h"
#include "converter/convert.h"
#include "converter/drawn_photos.h"
#include "converter/photo.h"
#include "converter/six_bit_colour.h"
#include "formats/file_bytes.h"
#include "formats/png_picture.h"
#include "programs/descriptions.h"

namespace {

namespace fs = std::filesystem;
using namespace pictures;

constexpr const char* kImageMagick = "/usr/bin/convert";
constexpr const char* kPngquant = "/usr/bin/pngquant";
constexpr const char* kPython = "/usr/bin/python3";
// The neutral reference: Pillow's Lanczos resize of the decoded photo.
constexpr const char* kPillowResize =
    "import sys\n"
    "from PIL import Image\n"
    "photo = Image.open(sys.argv[1])\n"
    "for at in range(2, len(sys.argv), 3):\n"
    "    size = (int(sys.argv[at]), int(sys.argv[at + 1]))\n"
    "    photo.resize(size, Image.LANCZOS).save(sys.argv[at + 2])\n";

// A break (Ctrl-C, the terminal closed, SIGTERM) is taken between two runs
// of a tool, so the temporary folder and its pictures go with the process.
volatile std::sig_atomic_t g_break = 0;

struct Broken {
  int signal;
};

void take_breaks() {
  struct sigaction action {};
  action.sa_handler = [](int signal) { g_break = signal; };
  action.sa_flags = SA_RESTART;  // the wait for a tool goes on: it ends soon, having had the break too
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

constexpr const char* kUsage = "usage: picture_quality [--keep FOLDER] [--runs N] [PHOTO...]\n";
constexpr const char* kHelp =
    "Compares mode13-picture with ImageMagick's convert and with convert then\n"
    "pngquant, on the sample photos and on each PHOTO: the colours (PSNR in dB\n"
    "against Pillow's Lanczos resize, higher is closer) and the time of one whole\n"
    "conversion from the file (wall and CPU ms, median of N rounds, default 5);\n"
    "and, for each dithering, the shimmer in rotate's and torvex's spin.\n"
    "Needs /usr/bin/convert, /usr/bin/pngquant and python3 with Pillow.\n"
    "  --keep FOLDER  keep the pictures made in FOLDER (made if missing)\n"
    "  --runs N       rounds for each time (1 to 99)\n"
    "  --help, -h     this text\n";

using os::UsageError;

struct Arguments {
  std::optional<fs::path> keep;
  int runs = 5;
  std::vector<fs::path> photos;
  bool help = false;
};

Arguments parse(int argc, char** argv) {
  Arguments arguments;
  for (os::CommandLine words(argc, argv); words.next();) {
    const std::string word = words.word();
    if (word == "--help" || word == "-h") {
      arguments.help = true;
    } else if (word == "--keep") {
      arguments.keep = words.value();
    } else if (word == "--runs") {
      const std::string text = words.value();
      if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(text) < 1) {
        throw UsageError("--runs takes a whole number from 1 to 99: " + text);
      }
      arguments.runs = std::stoi(text);
    } else if (word.size() > 1 && word[0] == '-') {
      throw UsageError("unknown option " + word);
    } else {
      arguments.photos.emplace_back(word);
    }
  }
  return arguments;
}

double psnr(const RgbImage& reference, const RgbImage& candidate) {
  double squares = 0;
  for (std::size_t i = 0; i < reference.rgb.size(); ++i) {
    const double d = static_cast<double>(reference.rgb[i]) - candidate.rgb[i];
    squares += d * d;
  }
  const double mse = squares / static_cast<double>(reference.rgb.size());
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

RgbImage at_six_bits(RgbImage image) {
  for (std::uint8_t& c : image.rgb) c = shown8(c);
  return image;
}

// The decoded photo for Pillow, as a binary PPM: quick to write and read.
void save_ppm(const fs::path& path, const RgbImage& image) {
  const std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), image.rgb.begin(), image.rgb.end());
  save_file(path, bytes);
}

struct Cost {
  double wall_ms = 0;
  double cpu_ms = 0;
};

// Runs `words` (no shell), its output and errors into `log`; throws with
// the log's first line when it fails.
Cost run(const std::vector<std::string>& words, const fs::path& log) {
  const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log_fd < 0) throw std::runtime_error("cannot write " + log.string());
  os::ChildSetup setup;
  setup.program = words[0];
  setup.arguments.assign(words.begin() + 1, words.end());
  setup.output = setup.errors = os::Stream::given(log_fd);
  const auto start = std::chrono::steady_clock::now();
  std::optional<os::ChildEnd> ended;
  try {
    ended = os::run_child(setup).end;
  } catch (const os::Failure&) {
  }
  ::close(log_fd);
  if (!ended) throw std::runtime_error("cannot start " + words[0]);
  const auto end = std::chrono::steady_clock::now();
  if (g_break) throw Broken{g_break};
  if (!ended->succeeded()) {
    const std::vector<std::uint8_t> said = load_file(log);
    const std::string text(said.begin(), std::find(said.begin(), said.end(), '\n'));
    throw std::runtime_error(words[0] + " failed on " + words[1] + ": " + text);
  }
  return {std::chrono::duration<double, std::milli>(end - start).count(), ended->processor_ms};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Layout {
  const char* name;
  bool spin_fit;    // a CEL at rotate's size; otherwise a plain PCX fitted into the page
};
constexpr Layout kLayouts[] = {{"CEL", true}, {"320x200", false}};

Size2 size_for(const Layout& layout, Size2 photo) {
  return layout.spin_fit ? fit_for_spin(photo.width, photo.height)
                         : into_box(photo, kPage, Shape::keep, Scaling::smooth).size;
}

std::string text_of(Size2 size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

struct Photo {
  std::string name;
  fs::path file;
  RgbImage image;
};

// The runs of one photo at one layout's size, each making a file of
// `stem`; ours with extra options for each dithering.
class Routes {
 public:
  Routes(const Photo& photo, const Layout& layout, const fs::path& folder)
      : photo_(photo),
        layout_(layout),
        size_(size_for(layout, {photo.image.width, photo.image.height})),
        stem_((folder / (photo.name + "-" + text_of(size_))).string()),
        log_(folder / "log.txt"),
        input_(photo.file.string()) {}

  Size2 size() const { return size_; }
  // The peers' colours are measured on the photo as we decoded it (upright,
  // laid over black like ours), their times on the file itself.
  void measure_colours(const fs::path& decoded) { input_ = decoded.string(); }
  std::string reference() const { return stem_ + "-reference.png"; }

  fs::path ours(const std::string& dither) const {
    return stem_ + "-ours-" + dither + (layout_.spin_fit ? ".cel" : ".pcx");
  }
  static fs::path ours_tool() {
    static const fs::path tool = fs::read_symlink("/proc/self/exe").parent_path() / "mode13-picture";
    return tool;
  }
  std::vector<std::string> ours_run(const std::string& dither) const {
    // No dithering named: the converter's default.
    std::vector<std::string> words = {ours_tool().string(), photo_.file.string(), ours(dither).string(), "--force"};
    if (!dither.empty()) words.insert(words.end(), {"--dither", dither});
    if (!layout_.spin_fit) words.insert(words.end(), {"--size", text_of(size_)});
    return words;
  }

  fs::path imagemagick() const { return stem_ + "-imagemagick-254.png"; }
  std::vector<std::string> imagemagick_run() const {
    return {kImageMagick, input_, "-resize", text_of(size_), "-colors", "254", imagemagick().string()};
  }

  // convert's resize alone, then pngquant on its file.
  fs::path resized() const { return stem_ + "-imagemagick-resized.png"; }
  fs::path pngquant() const { return stem_ + "-pngquant-254.png"; }
  std::vector<std::string> resize_run() const {
    return {kImageMagick, input_, "-resize", text_of(size_), "PNG24:" + resized().string()};
  }
  std::vector<std::string> pngquant_run() const {
    return {kPngquant, "--force", "--output", pngquant().string(), "254", resized().string()};
  }

  Cost run_logged(const std::vector<std::string>& words) const { return run(words, log_); }

 private:
  const Photo& photo_;
  const Layout& layout_;
  Size2 size_;
  std::string stem_;
  fs::path log_;
  std::string input_;
};

// The ditherings ours is measured with.
constexpr const char* kDitherings[] = {"diffusion", "ordered", "none"};

RgbImage picture_in(const fs::path& file) { return load_source(file, {0, 0, 0}).image; }

fs::path decoded_file(const Photo& photo, const fs::path& folder) { return folder / (photo.name + "-decoded.ppm"); }

// Pillow's resizes of the decoded photo at every layout's size, in one run.
void make_references(const Photo& photo, const fs::path& folder) {
  std::vector<std::string> words = {kPython, "-c", kPillowResize, decoded_file(photo, folder).string()};
  for (const Layout& layout : kLayouts) {
    const Routes routes(photo, layout, folder);
    words.insert(words.end(), {std::to_string(routes.size().width), std::to_string(routes.size().height),
                               routes.reference()});
  }
  run(words, folder / "log.txt");
}

// PSNR of ours by dithering (as kDitherings), for each layout.
using OursPsnr = std::vector<std::vector<double>>;

OursPsnr print_colours(const Photo& photo, const fs::path& folder) {
  OursPsnr ours(std::size(kLayouts));
  const fs::path decoded = decoded_file(photo, folder);
  save_ppm(decoded, photo.image);
  make_references(photo, folder);
  for (std::size_t at = 0; at < std::size(kLayouts); ++at) {
    Routes routes(photo, kLayouts[at], folder);
    routes.measure_colours(decoded);
    const RgbImage reference = picture_in(routes.reference());
    std::printf("%-12s %-9s", photo.name.c_str(), text_of(routes.size()).c_str());
    for (const char* dither : kDitherings) {
      routes.run_logged(routes.ours_run(dither));
      ours[at].push_back(psnr(reference, picture_in(routes.ours(dither))));
      std::printf(" %9.2f", ours[at].back());
    }
    routes.run_logged(routes.imagemagick_run());
    const RgbImage theirs = picture_in(routes.imagemagick());
    routes.run_logged(routes.resize_run());
    routes.run_logged(routes.pngquant_run());
    std::printf(" %9.2f %9.2f %9.2f\n", psnr(reference, theirs), psnr(reference, at_six_bits(theirs)),
                psnr(reference, at_six_bits(picture_in(routes.pngquant()))));
  }
  fs::remove(decoded);
  return ours;
}

void print_times(const Photo& photo, const fs::path& folder, int runs) {
  for (const Layout& layout : kLayouts) {
    const Routes routes(photo, layout, folder);
    enum { kOurs, kImageMagickRoute, kPngquantRoute, kWho };
    std::vector<double> wall[kWho], cpu[kWho];
    for (int round = 0; round < runs; ++round) {
      for (int who = 0; who < kWho; ++who) {
        Cost cost;
        if (who == kOurs) cost = routes.run_logged(routes.ours_run(""));
        if (who == kImageMagickRoute) cost = routes.run_logged(routes.imagemagick_run());
        if (who == kPngquantRoute) {
          cost = routes.run_logged(routes.resize_run());
          const Cost quantised = routes.run_logged(routes.pngquant_run());
          cost.wall_ms += quantised.wall_ms;
          cost.cpu_ms += quantised.cpu_ms;
        }
        wall[who].push_back(cost.wall_ms);
        cpu[who].push_back(cost.cpu_ms);
      }
    }
    std::printf("%-12s %5dx%-5d %-9s", photo.name.c_str(), photo.image.width, photo.image.height,
                text_of(routes.size()).c_str());
    const double wall_ours = median(wall[kOurs]), cpu_ours = median(cpu[kOurs]);
    std::printf(" %7.0f %7.0f", wall_ours, cpu_ours);
    for (const int who : {kImageMagickRoute, kPngquantRoute}) {
      const double wall_theirs = median(wall[who]), cpu_theirs = median(cpu[who]);
      std::printf(" %7.0f %7.0f %5.2f %5.2f", wall_theirs, cpu_theirs, wall_ours / wall_theirs,
                  cpu_ours / cpu_theirs);
    }
    std::printf("\n");
  }
}

// Shimmer: a picture that turns and zooms is sampled anew each frame, and
// a dithered picture's grain then sparkles. Each program is run headless
// on the picture made with each dithering, over frames of its own motion;
// the figure is how much a pixel changes from frame to frame (the mean
// difference of its components, 0 to 255) beyond what it changes with the
// undithered picture, whose changes are the motion's alone.
constexpr int kShimmerFrames = 180;

struct Program {
  const programs::Description& described;
  std::size_t layout;  // the still's layout in the colours' table
};
constexpr Program kPrograms[] = {{programs::rotate, 0}, {programs::torvex, 1}};

// The mean change between frames of `program` run on `picture`.
double frame_change(const Program& program, const fs::path& picture, const fs::path& folder) {
  const fs::path demo = folder / "demo";
  fs::remove_all(demo);
  fs::create_directories(demo);
  fs::copy_file(picture, demo / program.described.picture);
  const fs::path frames = demo / "frames";
  static const fs::path programs = fs::read_symlink("/proc/self/exe").parent_path();
  const std::string tool = (programs / program.described.name).string();
  // The settings go in by a shell-less env run: env NAME=VALUE... PROGRAM.
  run({"/usr/bin/env", "-C", demo.string(), "VGA_HEADLESS=1", "VGA_FRAMES=" + std::to_string(kShimmerFrames),
       "VGA_RECORD=" + frames.string() + "/", tool},
      folder / "log.txt");
  double change = 0;
  std::optional<RgbImage> before;
  for (int n = 1; n <= kShimmerFrames; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", n);
    RgbImage frame = picture_in(frames / name);
    if (before) {
      double sum = 0;
      for (std::size_t i = 0; i < frame.rgb.size(); ++i) sum += std::abs(frame.rgb[i] - before->rgb[i]);
      change += sum / static_cast<double>(frame.rgb.size());
    }
    before = std::move(frame);
  }
  fs::remove_all(demo);
  return change / (kShimmerFrames - 1);
}

// The still picture's PSNR (from the colours' table) and the shimmer of
// each dithering, for each program on the picture it takes by default.
void print_shimmer(const Photo& photo, const OursPsnr& still, const fs::path& folder) {
  for (const Program& program : kPrograms) {
    const fs::path base = folder / (photo.name + "-" + program.described.name);
    std::vector<double> changes;
    for (const char* dither : kDitherings) {
      const fs::path made = base.string() + "-" + dither + program.described.extension;
      run({Routes::ours_tool().string(), photo.file.string(), made.string(), "--force", "--dither", dither},
          folder / "log.txt");
      changes.push_back(frame_change(program, made, folder));
    }
    const double undithered = changes.back();  // kDitherings ends with "none"
    std::printf("%-12s %-7s %6.3f", photo.name.c_str(), program.described.name, undithered);
    for (std::size_t i = 0; i < changes.size(); ++i) {
      std::printf(" %7.2f %6.1f", still[program.layout][i], 100 * (changes[i] - undithered) / undithered);
    }
    std::printf("\n");
  }
}

// The sample photos as PNG files, then the photos given.
std::vector<Photo> photos_for(const Arguments& arguments, const fs::path& folder) {
  std::vector<Photo> photos;
  for (SamplePhoto& sample : drawn_photos(640, 480)) {
    const fs::path file = folder / (sample.name + ".png");
    save_file(file, encode_png(sample.image));
    photos.push_back({sample.name, file, std::move(sample.image)});
  }
  for (const fs::path& file : arguments.photos) {
    try {
      photos.push_back({file.stem().string().substr(0, 12), file, load_source(file, {0, 0, 0}).image});
    } catch (const std::exception& problem) {
      throw std::runtime_error(file.string() + ": " + problem.what());
    }
  }
  return photos;
}

void report(const Arguments& arguments, const fs::path& folder) {
  const std::vector<Photo> photos = photos_for(arguments, folder);
  std::printf("Colours, PSNR in dB against Pillow's Lanczos resize (higher is closer); ours by its\n"
              "dithering, the peers with 254 colours, shown: rounded to the display's 6 bits\n");
  std::printf("%-12s %-9s %9s %9s %9s %9s %9s %9s\n", "picture", "size", "diffusion", "ordered", "none",
              "IM 8-bit", "IM shown", "pngquant");
  std::vector<OursPsnr> still;
  for (const Photo& photo : photos) still.push_back(print_colours(photo, folder));
  std::printf("\nIn motion, over %d frames of each program: motion, the mean change of a pixel's components\n"
              "from frame to frame (0 to 255) with the undithered picture; for each dithering the still's PSNR\n"
              "(from above: the CEL for rotate, 320x200 for torvex) and its shimmer, the change beyond the\n"
              "motion's in %% of it (lower sparkles less)\n", kShimmerFrames);
  std::printf("%-12s %-7s %6s", "picture", "program", "motion");
  for (const char* dither : kDitherings) std::printf(" %14s", dither);
  std::printf("\n");
  for (std::size_t i = 0; i < photos.size(); ++i) print_shimmer(photos[i], still[i], folder);
  std::printf("\nTime of one conversion from the file, ms, median of %d; ratio: ours / theirs\n", arguments.runs);
  std::printf("%-12s %-11s %-9s %7s %7s %7s %7s %5s %5s %7s %7s %5s %5s\n", "picture", "photo", "size", "wall",
              "CPU", "IM wall", "IM CPU", "wall", "CPU", "pq wall", "pq CPU", "wall", "CPU");
  for (const Photo& photo : photos) print_times(photo, folder, arguments.runs);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  try {
    arguments = parse(argc, argv);
  } catch (const UsageError& problem) {
    std::fprintf(stderr, "picture_quality: %s\n%s", problem.what(), kUsage);
    return 2;
  }
  if (arguments.help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  take_breaks();
  std::string pattern = (fs::temp_directory_path() / "picture-quality-XXXXXX").string();
  if (!arguments.keep && mkdtemp(pattern.data()) == nullptr) {
    std::perror("picture_quality: cannot make a temporary folder");
    return 1;
  }
  const fs::path folder = arguments.keep ? *arguments.keep : fs::path(pattern);
  int status = 0;
  try {
    fs::create_directories(folder);
    report(arguments, folder);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "picture_quality: %s\n", failure.what());
    status = 1;
  } catch (const Broken& broken) {
    status = 128 + broken.signal;
  }
  if (status == 0 && g_break) status = 128 + g_break;  // after the last run
  std::error_code ignored;
  if (!arguments.keep) fs::remove_all(folder, ignored);
  return status;
}
