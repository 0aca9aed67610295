// picture_quality [--keep FOLDER] [--runs N] [PHOTO...]: mode13-picture
// beside ImageMagick, on our sample photos and on any photo files given.
//
// Colours: how close each comes to the scaled source, as PSNR in dB
// (higher is closer). Ours is measured as the display shows it: 6-bit
// colours, entry 0 the background, 254 colours left for a CEL and 255 for
// a PCX. ImageMagick's "-colors 256" on the same scaled source is measured
// twice: at 8 bits, as its file holds them, and at 6, as the display would
// show them.
//
// Time: one whole run from the photo file to the picture, as a user runs
// it: mode13-picture (beside this program in build/bin/) against
// "convert PHOTO -resize WxH -colors 254 OUT.png" at the same size, wall
// and CPU time (the child's user + system) in ms, the median of N rounds
// taking turns (5 unless told), so a machine busy with other work weighs
// on both alike.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/command_line/command_line.h"
#include "tools/converter/convert.h"
#include "tools/converter/quantise.h"
#include "tools/converter/resample.h"
#include "tools/converter/sample_photos.h"
#include "tools/converter/six_bit_colour.h"
#include "tools/formats/file_bytes.h"
#include "tools/formats/png_picture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace pictures;

constexpr const char* kImageMagick = "/usr/bin/convert";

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
    "Compares mode13-picture with ImageMagick on the sample photos and on each\n"
    "PHOTO: the colours (PSNR in dB, higher is closer) and the time of one whole\n"
    "conversion from the file (wall and CPU ms, median of N rounds, default 5).\n"
    "  --keep FOLDER  keep the pictures made in FOLDER (made if missing)\n"
    "  --runs N       rounds for each time (1 to 99)\n"
    "  --help, -h     this text\n";

using tools::UsageError;

struct Arguments {
  std::optional<fs::path> keep;
  int runs = 5;
  std::vector<fs::path> photos;
  bool help = false;
};

Arguments parse(int argc, char** argv) {
  Arguments arguments;
  for (tools::CommandLine words(argc, argv); words.next();) {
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

RgbImage shown(IndexedPicture picture) {
  for (Rgb& entry : picture.palette) entry = widen6(entry);
  return to_rgb(picture);
}

RgbImage at_six_bits(RgbImage image) {
  for (std::uint8_t& c : image.rgb) c = shown8(c);
  return image;
}

struct Cost {
  double wall_ms = 0;
  double cpu_ms = 0;
};

// Runs `words` (no shell), its output and errors into `log`; throws with
// the log's first line when it fails.
Cost run(const std::vector<std::string>& words, const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> copies = words;
  std::vector<char*> argv;
  for (std::string& word : copies) argv.push_back(word.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + words[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("lost " + words[0]);
  const auto end = std::chrono::steady_clock::now();
  if (g_break) throw Broken{g_break};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::vector<std::uint8_t> said = load_file(log);
    const std::string text(said.begin(), std::find(said.begin(), said.end(), '\n'));
    throw std::runtime_error(words[0] + " failed on " + words[1] + ": " + text);
  }
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return {std::chrono::duration<double, std::milli>(end - start).count(), ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Layout {
  const char* name;
  bool spin_fit;    // a CEL at rotate's size; otherwise a plain PCX fitted into the page
  int last_usable;
};
constexpr Layout kLayouts[] = {{"CEL", true, 254}, {"320x200", false, 255}};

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

void print_colours(const Photo& photo, const fs::path& folder) {
  for (const Layout& layout : kLayouts) {
    const Size2 size = size_for(layout, {photo.image.width, photo.image.height});
    const RgbImage scaled = resample(photo.image, size.width, size.height);
    const std::string stem = photo.name + "-" + text_of(size);
    const fs::path source = folder / (stem + ".png");
    save_file(source, encode_png(scaled));
    const double ours = psnr(scaled, shown(quantise(scaled, {{0, 0, 0}, layout.last_usable, true})));
    const double plain = psnr(scaled, shown(quantise(scaled, {{0, 0, 0}, layout.last_usable, false})));
    const fs::path result = folder / (stem + "-imagemagick.png");
    run({kImageMagick, source.string(), "-colors", "256", "PNG8:" + result.string()}, folder / "log.txt");
    const RgbImage theirs = load_source(result, {0, 0, 0}).image;
    std::printf("%-12s %-9s %7.2f %10.2f %9.2f %9.2f\n", photo.name.c_str(), text_of(size).c_str(), ours, plain,
                psnr(scaled, theirs), psnr(scaled, at_six_bits(theirs)));
  }
}

void print_times(const Photo& photo, const fs::path& folder, int runs) {
  const fs::path ours_tool = fs::read_symlink("/proc/self/exe").parent_path() / "mode13-picture";
  for (const Layout& layout : kLayouts) {
    const Size2 size = size_for(layout, {photo.image.width, photo.image.height});
    const std::string stem = (folder / (photo.name + "-" + text_of(size))).string();
    std::vector<std::string> ours = {ours_tool.string(), photo.file.string(), stem + "-ours.cel", "--force"};
    if (!layout.spin_fit) ours = {ours_tool.string(), photo.file.string(), stem + "-ours.pcx", "--force", "--size",
                                  text_of(size)};
    const std::vector<std::string> theirs = {kImageMagick, photo.file.string(), "-resize", text_of(size), "-colors",
                                             "254", stem + "-imagemagick-254.png"};
    std::vector<double> wall[2], cpu[2];
    for (int round = 0; round < runs; ++round) {
      for (int who = 0; who < 2; ++who) {
        const Cost cost = run(who == 0 ? ours : theirs, folder / "log.txt");
        wall[who].push_back(cost.wall_ms);
        cpu[who].push_back(cost.cpu_ms);
      }
    }
    const double wall_ours = median(wall[0]), wall_theirs = median(wall[1]);
    const double cpu_ours = median(cpu[0]), cpu_theirs = median(cpu[1]);
    std::printf("%-12s %5dx%-5d %-9s %8.0f %8.0f %6.2f %8.0f %8.0f %6.2f\n", photo.name.c_str(),
                photo.image.width, photo.image.height, text_of(size).c_str(), wall_ours, wall_theirs,
                wall_ours / wall_theirs, cpu_ours, cpu_theirs, cpu_ours / cpu_theirs);
  }
}

// The sample photos as PNG files, then the photos given.
std::vector<Photo> photos_for(const Arguments& arguments, const fs::path& folder) {
  std::vector<Photo> photos;
  for (SamplePhoto& sample : sample_photos(640, 480)) {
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
  std::printf("Colours, PSNR in dB against the scaled picture (higher is closer)\n");
  std::printf("%-12s %-9s %7s %10s %9s %9s\n", "picture", "size", "ours", "ours plain", "IM 8-bit", "IM shown");
  for (const Photo& photo : photos) print_colours(photo, folder);
  std::printf("\nTime of one conversion from the file, ms, median of %d (ratio: ours / ImageMagick's)\n",
              arguments.runs);
  std::printf("%-12s %-11s %-9s %8s %8s %6s %8s %8s %6s\n", "picture", "photo", "size", "wall", "IM wall", "ratio",
              "CPU", "IM CPU", "ratio");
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
