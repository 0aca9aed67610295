/*
 * Turns the command line's words into a Request in two steps: a loop sets the options and gathers
 * the other words, then those are sorted into a program and a photo by their number and by what
 * find_program knows. Words that do not fit throw UsageError.
 */
#include "launcher/request.h"

#include <filesystem>
#include <system_error>

namespace launcher {

namespace {

// A mistyped program is said as such, not looked for as a photo.
bool looks_like_a_photo(std::string_view word) {
  std::error_code error;
  // The link itself is looked at, not its target, so a dangling link still counts as a photo and
  // is not reported as a mistyped program.
  return word.find_first_of("./") != std::string_view::npos ||
         std::filesystem::symlink_status(std::string(word), error).type() != std::filesystem::file_type::not_found;
}

}  // namespace

Request parse(const std::vector<std::string_view>& words) {
  Request request;
  std::vector<std::string_view> names;
  bool only_names = false;
  for (std::string_view word : words) {
    if (only_names) {
      names.push_back(word);
    } else if (word == "--") {
      only_names = true;
    } else if (word == "--captures-to-pictures") {
      request.captures_to_pictures = true;
    } else if (word == "--from-menu") {
    } else if (word == "--help" || word == "-h") {
      request.asked = Asked::help;
    } else if (word == "--version") {
      // Help outranks version, and version outranks list, in whatever order they come: `--version
      // --list` stays version.
      if (request.asked != Asked::help) request.asked = Asked::version;
    } else if (word == "--list") {
      if (request.asked == Asked::run) request.asked = Asked::list;
    } else if (word.size() > 1 && word[0] == '-') {
      throw UsageError("unknown option " + std::string(word));
    } else {
      names.push_back(word);
    }
  }
  if (names.size() > 2) throw UsageError("give at most a program and a photo");
  // A program's name wins over a file of the same name in the current folder; a path such as
  // `./rotate` means the file.
  if (!names.empty()) request.program = find_program(names[0]);
  if (names.size() == 2 && request.program == nullptr) {
    // A photo first is the order turned round, or a second photo.
    if (looks_like_a_photo(names[0]) && find_program(names[1]) != nullptr) {
      throw UsageError("the program comes before the photo: " + std::string(names[1]) + " " + std::string(names[0]));
    }
    if (looks_like_a_photo(names[0])) throw UsageError("one photo at a time: " + std::string(names[0]) + " is not a program");
    throw UsageError("no program " + std::string(names[0]) + " (mode13 --list names them)");
  }
  if (names.size() == 1 && request.program == nullptr) {
    if (!looks_like_a_photo(names[0])) {
      throw UsageError("no program " + std::string(names[0]) +
                       " (mode13 --list names them), nor a photo (no such file)");
    }
    request.photo = std::string(names[0]);
  }
  if (names.size() == 2) request.photo = std::string(names[1]);
  // Catches an empty second word, as in `rotate ""`, which the checks above let through.
  if (request.photo && request.photo->empty()) throw UsageError("the photo is an empty word");
  return request;
}

}  // namespace launcher
