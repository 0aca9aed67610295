// Readers we cannot harden (SDL2_image's BMP, TGA and TIFF; libheif's
// codecs) run in a child process, mode13-picture-decode, with limits on
// its address space, processor time and wall-clock time, and confined to
// its own file (confine.h), so that a crash, a runaway allocation, an
// endless loop or a take-over by the file in them becomes one line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "converter/readers/decoded_photo.h"

namespace readers {

struct ChildLimits {
  std::size_t address_space = 0;  // bytes; 0 for none (sanitizer builds cannot have one)
  int processor_seconds = 0;
  int wall_seconds = 0;  // a child blocked or asleep uses no processor time
};

// The limits the converter's readers run under in this build.
ChildLimits reader_limits();

// A child that crashed (a signal other than its limits', a confinement
// breach) or, in a sanitizer build, ended with a sanitizer's report: to the
// converter a refusal like any other, to a fuzzer a finding. `report` is
// the start of what the child wrote to its standard error.
struct ChildCrashed : PhotoError {
  ChildCrashed(const std::string& message, std::string what_it_said)
      : PhotoError(message), report(std::move(what_it_said)) {}
  std::string report;
};

// Runs `program` with `arguments`, `input` as its standard input, and gives
// back its standard output, at most `most_output` bytes; its standard error
// is kept only for a crash. Throws PhotoError saying how it ended unless it
// exited with status 0: crashed (ChildCrashed, by what signal), out of
// time, or a status of its own, naming it `who` ("the TIFF reader").
std::vector<std::uint8_t> run_limited(const std::string& program, const std::vector<std::string>& arguments,
                                      std::vector<std::uint8_t> input, std::size_t most_output,
                                      const ChildLimits& limits, const std::string& who);

// Decodes `file` with the child's reader `reader` ("heif", "bmp", "tga",
// "tif", "pcx"); `format` names the format in messages. Throws PhotoError.
DecodedPhoto decode_in_child(const std::string& reader, std::vector<std::uint8_t> file, const std::string& format);

// The child's side: the photo, or the one-line reason, written to `fd` as
// decode_in_child reads it back; false when the writing fails.
bool write_result(int fd, const DecodedPhoto& photo);
bool write_failure(int fd, const std::string& reason);

// The program that runs the readers: beside the running program (in the
// build), or where the install puts it.
std::string decoder_program();

}  // namespace readers
