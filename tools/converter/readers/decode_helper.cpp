// mode13-picture-decode READER < FILE > RESULT: runs one of the readers we
// cannot harden on the file it is given, in the process that
// mode13-picture (sandbox.cpp) starts for it under limits, and writes the
// photo or the reason it failed in the form sandbox.cpp reads back.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "tools/command_line/standard_streams.h"
#include "tools/converter/readers/bounded_read.h"
#include "tools/converter/readers/format_readers.h"
#include "tools/converter/readers/photo_limits.h"
#include "tools/converter/readers/sandbox.h"

namespace {

bool known_reader(const std::string& reader) {
  return reader == "heif" || reader == "bmp" || reader == "tga" || reader == "tif" || reader == "pcx";
}

readers::DecodedPhoto decode(const std::string& reader, const std::vector<std::uint8_t>& file) {
  if (reader == "heif") return readers::read_heif(file);
  return readers::read_with_sdl(file, reader);
}

}  // namespace

int main(int argc, char** argv) {
  if (!tools::open_missing_standard_streams()) return 1;
  // Started by hand (--help, or on a terminal): it says what it is, and its
  // result, binary, never reaches a terminal.
  if (argc != 2 || !known_reader(argv[1]) || ::isatty(0) || ::isatty(1)) {
    std::fputs("mode13-picture-decode: mode13-picture's child process, which reads HEIC, AVIF, BMP, TGA, TIFF and "
               "true-colour PCX under limits; mode13-picture runs it, not a user\n",
               stderr);
    return 2;
  }
  bool written = false;
  try {
    readers::DecodedPhoto photo;
    {
      const std::vector<std::uint8_t> file = readers::read_bounded(0, readers::kMostFileBytes);
      photo = decode(argv[1], file);
    }  // the file is let go before the picture is sent: the address space is limited
    written = readers::write_result(1, photo);
  } catch (const std::bad_alloc&) {
    written = readers::write_failure(1, "not enough memory to read it");
  } catch (const std::exception& problem) {
    written = readers::write_failure(1, problem.what());
  }
  // Straight out: the libraries' exit handlers have nothing to say.
  ::_exit(written ? 0 : 1);
}
