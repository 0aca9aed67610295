/*
 * Builds a recipe's text by appending line after line to one string, the mark first and "end"
 * last. Free text passes through the percent escaping, key bytes through the hex lists, and the
 * picture through zlib and then base64. The packing can be done ahead: a picture that already
 * carries its packed form is written from that, otherwise it is compressed during the call, and a
 * Failure from there ends the whole text.
 */
#include "pc/files/recipe_text.h"

#include <zlib.h>

#include <initializer_list>
#include <string_view>

#include "pc/core/failure.h"

namespace pc {

namespace {


std::string base64(const std::uint8_t* data, std::size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (std::size_t i = 0; i < size; i += 3) {
    // Bytes missing from the last group count as zero bits and their digits become '='. The single
    // byte 4Dh gives n = 4D0000h, digits 19 and 16, so "TQ==".
    const std::uint32_t n = std::uint32_t{data[i]} << 16 | (i + 1 < size ? std::uint32_t{data[i + 1]} << 8 : 0) |
                            (i + 2 < size ? data[i + 2] : 0);
    out += kRecipeBase64[n >> 18 & 63];
    out += kRecipeBase64[n >> 12 & 63];
    out += i + 1 < size ? kRecipeBase64[n >> 6 & 63] : '=';
    out += i + 2 < size ? kRecipeBase64[n & 63] : '=';
  }
  return out;
}

std::string escaped(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : value) {
    // Where char is signed, a byte such as E9h would be negative and index before kHex.
    const auto b = static_cast<unsigned char>(c);
    if (b > ' ' && b < 0x7f && c != '%') {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string codes(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (bytes.empty()) return "-";
  std::string out;
  for (const std::uint8_t b : bytes) {
    if (!out.empty()) out += ',';
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace

std::string pack_picture(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() > kLargestRecipePicture) throw Failure("the picture is too large for a recipe");
  // Goes in as the room available and comes back as the length used, so only that much is encoded.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<std::uint8_t> packed(size);
  const Bytef spare = 0;
  if (compress2(packed.data(), &size, bytes.empty() ? &spare : bytes.data(), static_cast<uLong>(bytes.size()), 9) !=
      Z_OK) {
    throw Failure("the picture could not be compressed");
  }
  return base64(packed.data(), size);
}

std::string recipe_text(const Recipe& recipe) {
  std::string text(kRecipeMark);
  // One line of words, each appended in place: the text is made for every
  // frame of a folder, and the page carries this code unused.
  const auto line = [&text](std::initializer_list<std::string_view> words) {
    const char* between = "";
    for (const std::string_view word : words) {
      text += between;
      text += word;
      between = " ";
    }
    text += '\n';
  };
  line({"program", recipe.program});
  line({"start", std::to_string(recipe.start)});
  if (recipe.paused) line({"paused", "yes"});
  for (const std::string& setting : recipe.settings) {
    const std::size_t equals = setting.find('=');
    // Only the first '=' splits, and the name stays unescaped: in VGA_LOOK=crt it is at 8, leaving
    // "crt" to escape.
    line({"setting", setting.substr(0, equals + 1) + escaped(setting.substr(equals + 1))});
  }
  if (const RecipePicture* picture = recipe.picture.get()) {
    line({"picture", picture->file, std::to_string(picture->bytes.size()),
          picture->packed.empty() ? pack_picture(picture->bytes) : picture->packed});
  }
  if (!recipe.key_script.empty()) line({"keys-script", escaped(recipe.key_script)});
  for (const LoggedKeys& keys : recipe.keys) {
    line({"key", std::to_string(keys.moment), codes(keys.scan_codes), codes(keys.console_codes)});
  }
  text += "end\n";
  return text;
}

}  // namespace pc
