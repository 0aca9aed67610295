// The loaders read files by name, as the programs do: each input is written
// to one scratch file, kept open and rewritten in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The scratch file's path, made on the first call (in TMPDIR, else in
// /dev/shm or /tmp) and removed at exit.
const std::string& scratch_path();

// Replaces the scratch file's contents by `size` bytes at `data`.
void write_scratch(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
