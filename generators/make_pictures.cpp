// make_pictures OUTDIR: writes the two demo pictures, each under the name
// its program's description gives it, into OUTDIR (made if missing), in
// place of any there: the build makes them afresh each time.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "mode13_version.h"

#include "generators/designs.h"
#include "formats/cel_file.h"
#include "formats/pcx_file.h"
#include "os/command_line.h"
#include "programs/descriptions.h"

namespace {

constexpr const char* kUsage = "usage: make_pictures OUTDIR\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("make_pictures (mode13) %s\n", MODE13_VERSION);
    return 0;
  }
  const std::string_view first = argc > 1 ? argv[1] : "";
  const std::string help = std::string("Writes the two demo pictures, \"") + programs::rotate.picture + "\" and \"" +
                           programs::torvex.picture +
                           "\", into OUTDIR\n"
                           "(made if missing), in place of any there.\n"
                           "Status: 0 done, 1 a file could not be written, 2 wrong arguments.\n";
  if (os::answered_help(argc, argv, kUsage, help.c_str())) return 0;
  // A folder name that looks like an option is far more likely a mistyped one.
  if (argc != 2 || (first.size() > 1 && first[0] == '-')) {
    if (argc == 2) std::fprintf(stderr, "make_pictures: unknown option %s\n", argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "make_pictures: cannot create folder %s: %s\n", folder.c_str(),
                 error.message().c_str());
    return 1;
  }
  try {
    pictures::write_cel(folder / programs::rotate.picture, pictures::make_spinner_picture());
    pictures::write_pcx(folder / programs::torvex.picture, pictures::make_texture_picture());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_pictures: %s\n", failure.what());
    return 1;
  }
  return 0;
}
