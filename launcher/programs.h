// The programs the launcher runs, and where an install or a build tree
// keeps them and their pictures.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "programs/descriptions.h"

namespace launcher {

// Each as its description has it.
using Program = ::programs::Description;

std::span<const Program> programs();
const Program* find_program(std::string_view name);

// The folder the launcher runs from, links resolved: the programs and the
// pictures are found from it, so an install under any prefix, or in a
// DESTDIR, works as it stands.
std::filesystem::path own_folder();

// The program itself: installed, with the package's private programs
// (the command of its name is the launcher); in a build tree, beside the
// launcher.
std::filesystem::path program_executable(const std::filesystem::path& own, const Program& program);

// The picture installed with it, else the one a build tree makes.
std::filesystem::path our_picture(const std::filesystem::path& own, const Program& program);

}  // namespace launcher
