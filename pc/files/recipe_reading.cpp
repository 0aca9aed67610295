// Reading a recipe's text back: the other half of recipe_text.h, which a
// build that only writes recipes (the page's) leaves out.
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <optional>

#include "pc/core/failure.h"
#include "pc/core/key_script.h"
#include "pc/files/recipe_text.h"

namespace pc {

namespace {

constexpr std::size_t kMostKeyCodes = 64;   // bytes of one key line's scan or console codes
constexpr std::size_t kLongestValue = 4096; // a setting's value, escaped
constexpr std::size_t kLongestScript = 1 << 16;

int base64_value(char c) {
  const char* at = std::find(kRecipeBase64, kRecipeBase64 + 64, c);
  return at == kRecipeBase64 + 64 ? -1 : static_cast<int>(at - kRecipeBase64);
}

// Four characters carry 24 bits, six each, and give three bytes: values 19, 22, 5 and 46 make
// 0x4d616e, the bytes 4d, 61 and 6e. Empty text gives an empty result.
std::optional<std::vector<std::uint8_t>> unbase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding counts in the last group alone, where one '=' leaves two bytes and two leave one. An
    // '=' in third place counts only when the fourth is '=' too; otherwise it is looked up like
    // any other character.
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    std::uint32_t n = 0;
    for (int k = 0; k < 4; ++k) {
      const int v = k >= 4 - pad ? 0 : base64_value(text[i + k]);
      if (v < 0) return std::nullopt;
      n = n << 6 | static_cast<std::uint32_t>(v);
    }
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%41" becomes 4 << 4 | 1, the letter A. A '%' without two hex digits after it refuses the whole
// text. The bytes made can have any value, line breaks and zero included.
std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_digit(text[i + 1]);
    const int low = hex_digit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high << 4 | low);
    i += 2;
  }
  return out;
}

// A lone '-' stands for no codes; an empty text is refused. With commas between them, n pairs take
// 3n - 1 characters, so the length must leave 2 when divided by 3: "1e,9e" is 5 long and gives 2
// codes. That check also keeps text[i + 1] within the text.
std::optional<std::vector<std::uint8_t>> parse_codes(std::string_view text) {
  std::vector<std::uint8_t> out;
  if (text == "-") return out;
  if (text.size() % 3 != 2 || text.size() / 3 + 1 > kMostKeyCodes) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); i += 3) {
    const int high = hex_digit(text[i]);
    const int low = hex_digit(text[i + 1]);
    if (high < 0 || low < 0 || (i + 2 < text.size() && text[i + 2] != ',')) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return out;
}

// from_chars stops at the first character it cannot use, so end must be the end of the text, and a
// number too large for long is an error, not a wrapped value. A leading zero is refused too: "0"
// passes, "07" does not.
std::optional<long> parse_number(std::string_view text, long least, long most) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || text[0] == '+' ||
      (text.size() > 1 && text[0] == '0') || value < least || value > most) {
    return std::nullopt;
  }
  return value;
}

bool is_kept_setting(std::string_view name) {
  return std::any_of(std::begin(kept_settings), std::end(kept_settings), [&](const char* kept) { return name == kept; });
}

bool valid_program(std::string_view name) {
  return !name.empty() && name.size() <= 32 &&
         std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

// With no slash allowed and no dot in front, the name cannot be a path, ".." or a hidden file.
bool valid_picture_file(std::string_view name) {
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-' || c == '\'';
  };
  return !name.empty() && name.size() <= 64 && name[0] != '.' && std::all_of(name.begin(), name.end(), allowed);
}

// Two spaces together give an empty word, and one at the end an empty last word, so "end " is two
// words and no line that take knows. Even an empty line gives one word, which is why take may read
// words[0]. The words are views into the line.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at <= line.size()) {
    const std::size_t space = line.find(' ', at);
    words.push_back(line.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at));
    if (space == std::string_view::npos) break;
    at = space + 1;
  }
  return words;
}

// Reads the lines in turn; a fault names the line.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  Recipe read();

 private:
  [[noreturn]] void refuse(const std::string& why) const {
    throw Failure("recipe line " + std::to_string(line_number_) + ": " + why);
  }
  void take(std::string_view line);
  void take_picture(const std::vector<std::string_view>& words);
  void take_key(const std::vector<std::string_view>& words);
  void once(std::string_view keyword);

  // A view, as are the entries of seen_: the caller's text must last until read returns.
  std::string_view text_;
  long line_number_ = 0;
  Recipe recipe_;
  std::vector<std::string_view> seen_;
  bool ended_ = false;
};

// Keywords and the names of settings share this one list; key lines do not come here, so they may
// repeat.
void Reader::once(std::string_view keyword) {
  if (std::find(seen_.begin(), seen_.end(), keyword) != seen_.end()) refuse(std::string(keyword) + " given twice");
  seen_.push_back(keyword);
}

Recipe Reader::read() {
  if (text_.size() > kLargestRecipe) throw Failure("recipe: larger than " + std::to_string(kLargestRecipe) + " bytes");
  if (text_.substr(0, kRecipeMark.size()) != kRecipeMark) {
    throw Failure("recipe: does not begin \"mode13 recipe 1\" (not a recipe, or of a later version)");
  }
  std::size_t at = kRecipeMark.size();
  line_number_ = 1;
  while (at < text_.size()) {
    ++line_number_;
    if (ended_) refuse("text after the end");
    const std::size_t end = text_.find('\n', at);
    if (end == std::string_view::npos) refuse("no line break at its end");
    const std::string_view line = text_.substr(at, end - at);
    for (const char c : line) {
      if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') refuse("not printable text");
    }
    take(line);
    at = end + 1;
  }
  // Without the end line, a text cut exactly at a line break could pass as a shorter recipe. take
  // stores no empty program and no start below 1, so either one found below means its line was
  // absent.
  if (!ended_) throw Failure("recipe: cut short (no end line)");
  if (recipe_.program.empty()) throw Failure("recipe: no program");
  if (recipe_.start == 0) throw Failure("recipe: no start");
  return std::move(recipe_);
}

void Reader::take(std::string_view line) {
  const std::vector<std::string_view> words = words_of(line);
  const std::string_view keyword = words[0];
  // The count of words is part of each match, so "end now" falls through to the refusal at the
  // bottom.
  if (keyword == "end" && words.size() == 1) {
    ended_ = true;
  } else if (keyword == "program" && words.size() == 2) {
    once(keyword);
    if (!valid_program(words[1])) refuse("not a program's name");
    recipe_.program = words[1];
  } else if (keyword == "start" && words.size() == 2) {
    once(keyword);
    const auto start = parse_number(words[1], 1, kLatestRecipeFrame);
    if (!start) refuse("start is not a frame from 1 to " + std::to_string(kLatestRecipeFrame));
    recipe_.start = *start;
  } else if (keyword == "paused" && words.size() == 2) {
    once(keyword);
    if (words[1] != "yes" && words[1] != "no") refuse("paused is yes or no");
    recipe_.paused = words[1] == "yes";
  } else if (keyword == "setting" && words.size() == 2) {
    const std::size_t equals = words[1].find('=');
    const std::string_view name = words[1].substr(0, equals);
    if (equals == std::string_view::npos || !is_kept_setting(name)) refuse("not a setting a recipe keeps");
    // Marked by the setting's name and not by the keyword, so different settings can follow one
    // another but none comes twice.
    once(name);
    const auto value = unescaped(words[1].substr(equals + 1));
    if (!value || words[1].size() - equals > kLongestValue) refuse("a malformed or overlong value");
    recipe_.settings.push_back(std::string(name) + "=" + *value);
  } else if (keyword == "picture" && words.size() == 4) {
    take_picture(words);
  } else if (keyword == "keys-script" && words.size() == 2) {
    once(keyword);
    const auto script = unescaped(words[1]);
    if (!script || words[1].size() > kLongestScript) refuse("a malformed or overlong key script");
    // Parsed just to find its faults, which then carry the line number; the text itself is what
    // the recipe keeps.
    try {
      parse_key_script(*script);
    } catch (const Failure& failure) {
      refuse(failure.what());
    }
    recipe_.key_script = *script;
  } else if (keyword == "key" && words.size() == 4) {
    take_key(words);
  } else {
    refuse("not a line a recipe has");
  }
}

void Reader::take_picture(const std::vector<std::string_view>& words) {
  once(words[0]);
  auto picture = std::make_shared<RecipePicture>();
  if (!valid_picture_file(words[1])) refuse("not a picture file's name");
  picture->file = words[1];
  const auto size = parse_number(words[2], 0, static_cast<long>(kLargestRecipePicture));
  if (!size) refuse("the picture's size is not 0 to " + std::to_string(kLargestRecipePicture) + " bytes");
  const auto packed = unbase64(words[3]);
  if (!packed) refuse("the picture is not base64");
  picture->bytes.resize(static_cast<std::size_t>(*size));
  // made goes in as the room there is and comes back as the bytes written. Data that unpacks to
  // more than the stated size makes uncompress fail, and less shows in made: 90 bytes under a
  // stated 100 are refused.
  uLongf made = static_cast<uLongf>(picture->bytes.size());
  // A zero-sized buffer still needs somewhere to point.
  Bytef spare = 0;
  const int result = uncompress(picture->bytes.empty() ? &spare : picture->bytes.data(), &made, packed->data(),
                                static_cast<uLong>(packed->size()));
  if (result != Z_OK || made != picture->bytes.size()) refuse("the picture's bytes are damaged or not its size");
  picture->packed = words[3];
  recipe_.picture = std::move(picture);
}

void Reader::take_key(const std::vector<std::string_view>& words) {
  if (recipe_.keys.size() >= kMostRecipeKeys) refuse("more than " + std::to_string(kMostRecipeKeys) + " keys");
  // Moments may repeat but not go back: after a key at 70, 70 passes and 69 does not. The upper
  // bound is half the largest long, so two moments can be added without overflow.
  const long earliest = recipe_.keys.empty() ? 1 : recipe_.keys.back().moment;
  const auto moment = parse_number(words[1], 1, std::numeric_limits<long>::max() / 2);
  if (!moment || *moment < earliest) refuse("a key's moment is not a number from the one before");
  auto scans = parse_codes(words[2]);
  auto console = parse_codes(words[3]);
  if (!scans || !console) refuse("a key's codes are not hex pairs (at most 64) or -");
  if (scans->empty() && console->empty()) refuse("a key line with no codes");
  recipe_.keys.push_back({*moment, std::move(*scans), std::move(*console)});
}

}  // namespace

// A Reader serves one text: read moves the recipe out and leaves the line count and ended_ as they
// stand.
Recipe parse_recipe(std::string_view text) { return Reader(text).read(); }

}  // namespace pc
