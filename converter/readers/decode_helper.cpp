// mode13-picture-decode READER < FILE > RESULT: runs one of the readers we
// cannot harden on the file it is given, in the process that
// mode13-picture (sandbox.cpp) starts for it under limits, and writes the
// photo or the reason it failed in the form sandbox.cpp reads back. The
// file comes open, as standard input; once it and the libraries are ready,
// the process is confined (confine.h): the reader can reach nothing else.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "os/standard_streams.h"
#include "converter/readers/confine.h"
#include "converter/readers/format_readers.h"
#include "converter/readers/photo_limits.h"
#include "converter/readers/sandbox.h"

namespace {

bool known_reader(const std::string& reader) {
  return reader == "heif" || reader == "bmp" || reader == "tga" || reader == "tif" || reader == "pcx";
}

// The input mapped whole, for libheif, which reads from memory. SDL2_image
// reads through the descriptor instead: a large TIFF then costs its
// address space nothing.
struct MappedInput {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;

  explicit MappedInput(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) throw readers::PhotoError("the reader's input is no file");
    size = static_cast<std::size_t>(info.st_size);
    if (size == 0 || size > readers::kMostFileBytes) throw readers::PhotoError("the reader's input has no picture's size");
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    bytes = static_cast<const std::uint8_t*>(mapped);
  }
  ~MappedInput() {
    if (bytes != nullptr) ::munmap(const_cast<std::uint8_t*>(bytes), size);
  }
  MappedInput(const MappedInput&) = delete;
  MappedInput& operator=(const MappedInput&) = delete;
};

readers::DecodedPhoto decode(const std::string& reader) {
  if (reader == "heif") {
    readers::ready_heif();
    const MappedInput input(STDIN_FILENO);
    readers::confine_to_decoding();
    return readers::read_heif({input.bytes, input.size});
  }
  readers::SdlInput input = readers::sdl_input(STDIN_FILENO);
  readers::confine_to_decoding();
  return readers::read_with_sdl(std::move(input), reader);
}

}  // namespace

int main(int argc, char** argv) {
  if (!os::open_missing_standard_streams()) return 1;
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
    const readers::DecodedPhoto photo = decode(argv[1]);
    written = readers::write_result(1, photo);
  } catch (const std::bad_alloc&) {
    written = readers::write_failure(1, "not enough memory to read it");
  } catch (const std::exception& problem) {
    written = readers::write_failure(1, problem.what());
  }
  // Straight out: the libraries' exit handlers have nothing to say.
  ::_exit(written ? 0 : 1);
}
