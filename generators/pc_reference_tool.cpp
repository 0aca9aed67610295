// Writes the PC's keys and settings (pc_reference.h) where the build and the
// README keep them:
//   pc_reference man PROGRAM TEMPLATE PAGE   the manual page, its lines
//       @PC_KEYS@ and @PC_SETTINGS@ replaced by the entries
//   pc_reference readme README               the README's two tables (the
//       short forms), each between its marker lines, rewritten in place
//   pc_reference readme --check README       status 1, saying so, when the
//       README's tables are not the ones the table makes
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "os/failure.h"
#include "pc/desktop/pc_reference.h"
#include "os/atomic_file.h"

namespace {

using pc::Markup;

// The README shows the file names of rotate.
constexpr std::string_view kReadmeProgram = "rotate";

// Built by appends: g++ 12's -Wrestrict misreads "`" + std::string(...) at -O2.
std::string code(std::string_view syntax) {
  std::string quoted = "`";
  quoted += syntax;
  quoted += '`';
  return quoted;
}

template <typename Entry>
std::string roff_entries(std::span<const Entry> entries, std::string (*label)(const Entry&),
                         std::string_view program) {
  std::string out;
  for (const Entry& entry : entries) {
    out += ".TP\n" + pc::render(label(entry), Markup::roff, program) + "\n" +
           pc::render(entry.meaning, Markup::roff, program) + "\n";
  }
  if (!out.empty()) out.pop_back();
  return out;
}

template <typename Entry>
std::string markdown_table(std::string_view head, std::span<const Entry> entries,
                           std::string (*label)(const Entry&)) {
  std::string out = std::string(head) + "\n|---|---|\n";
  // The README is a front door: a line an entry, the short form --help
  // prints (its line breaks are only --help's column), the whole meaning
  // left to the manual pages.
  for (const Entry& entry : entries) {
    std::string brief = pc::render(entry.brief, Markup::markdown, kReadmeProgram);
    std::replace(brief.begin(), brief.end(), '\n', ' ');
    out += "| " + pc::render(label(entry), Markup::markdown, kReadmeProgram) + " | " + brief + " |\n";
  }
  return out;
}

std::string key_label(const pc::PcKey& key) { return std::string(key.keys); }
std::string setting_label(const pc::PcSetting& setting) { return code(setting.syntax); }
std::string status_label(const pc::PcStatus& status) { return code(status.status); }

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw os::Failure(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_all(const std::string& path, const std::string& text) {
  os::AtomicFile file;
  file.open(path);
  if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) {
    throw os::Failure(path + ": cannot be written");
  }
  file.replace(path);
}

void replace_line(std::string& text, std::string_view line, const std::string& with, const std::string& path) {
  const size_t at = text.find("\n" + std::string(line) + "\n");
  if (at == std::string::npos) throw os::Failure(path + ": no line " + std::string(line));
  text.replace(at + 1, line.size(), with);
}

// The text between the line that begins `<!-- NAME:` and the line
// `<!-- end of NAME -->`, made anew.
void replace_between_markers(std::string& text, std::string_view name, const std::string& with,
                             const std::string& path) {
  const std::string begin = "<!-- " + std::string(name) + ":", end = "<!-- end of " + std::string(name) + " -->\n";
  const size_t begin_at = text.find(begin);
  const size_t body = begin_at == std::string::npos ? begin_at : text.find('\n', begin_at);
  const size_t end_at = body == std::string::npos ? body : text.find(end, body);
  if (end_at == std::string::npos) throw os::Failure(path + ": no lines " + begin + " ... and " + end.substr(0, end.size() - 1));
  text.replace(body + 1, end_at - body - 1, with);
}

std::string readme_tables(std::string text, const std::string& path) {
  replace_between_markers(text, "pc_keys", markdown_table("| key | does |", pc::pc_keys(), key_label), path);
  replace_between_markers(text, "pc_settings",
                          markdown_table("| setting | meaning |", pc::pc_settings(), setting_label), path);
  return text;
}

int run(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  constexpr std::string_view kFailure = "--failure=";
  if (mode == "man" && (argc == 5 || (argc == 6 && std::string_view(argv[5]).starts_with(kFailure)))) {
    std::string page = read_all(argv[3]);
    replace_line(page, "@PC_KEYS@", roff_entries(pc::pc_keys(), key_label, argv[2]), argv[3]);
    replace_line(page, "@PC_SETTINGS@", roff_entries(pc::pc_settings(), setting_label, argv[2]), argv[3]);
    std::string statuses = roff_entries(pc::pc_statuses(), status_label, argv[2]);
    const std::string failure = argc == 6 ? std::string(argv[5] + kFailure.size()) : "";
    for (size_t at; (at = statuses.find("{failure}")) != std::string::npos;) statuses.replace(at, 9, failure);
    replace_line(page, "@PC_STATUSES@", statuses, argv[3]);
    write_all(argv[4], page);
    return 0;
  }
  if (mode == "readme" && argc == 3) {
    write_all(argv[2], readme_tables(read_all(argv[2]), argv[2]));
    return 0;
  }
  if (mode == "readme" && argc == 4 && std::string_view(argv[2]) == "--check") {
    const std::string now = read_all(argv[3]);
    if (readme_tables(now, argv[3]) == now) return 0;
    std::fprintf(stderr,
                 "pc_reference: %s: the tables of the PC's keys and settings are not the table's; "
                 "make them with: cmake --build build --target readme_tables\n",
                 argv[3]);
    return 1;
  }
  constexpr const char* kUsage =
      "usage: pc_reference man PROGRAM TEMPLATE PAGE [--failure=ROFF] | readme [--check] README\n";
  if (mode == "--help" && argc == 2) {
    std::printf("%s%s", kUsage,
                "Writes the PC's keys, settings and exit statuses from their one table: into a manual\n"
                "page, its lines @PC_KEYS@, @PC_SETTINGS@ and @PC_STATUSES@ replaced (--failure: the\n"
                "program's own failure, in roff, for status 1); or the README's two tables, between\n"
                "their marker lines (--check: status 1 when the README's are not the table's).\n");
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "pc_reference: %s\n", failure.what());
    return 1;
  }
}
