/*
 * Finds the recipe text a file carries and, for a PNG just written, puts one in. The first sixteen
 * bytes choose the reader, whatever the file is called. The PNG reader goes on with the stream
 * already open, while giflib and FFmpeg open the path again for themselves. A reader gives back
 * nothing when it meets no recipe, and throws Failure when the file breaks off or is damaged on
 * the way. The text found is not parsed here; parse_recipe does that.
 */
#include "pc/files/recipe_files.h"

#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "pc/core/failure.h"
#include "pc/files/recipe_text.h"

namespace pc {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t big_endian(const std::uint8_t* b) {
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

void put_big_endian(std::uint8_t* at, std::uint32_t n) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
}

// Its length, type, data and CRC, written into a chunk of its whole size
// at once (g++ 12 misreads the growing of an empty vector at -O2).
std::vector<std::uint8_t> png_chunk(const char type[4], const std::string& data) {
  std::vector<std::uint8_t> chunk(12 + data.size());
  put_big_endian(chunk.data(), static_cast<std::uint32_t>(data.size()));
  std::copy(type, type + 4, chunk.begin() + 4);
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  // The CRC covers the type and the data but not the length, so it starts at byte 4; for an empty
  // IEND it runs over the four type bytes alone.
  const auto crc = crc32(0, chunk.data() + 4, static_cast<uInt>(4 + data.size()));
  put_big_endian(chunk.data() + 8 + data.size(), static_cast<std::uint32_t>(crc));
  return chunk;
}

// Walks the chunks, skipping each but a text chunk of ours, whose CRC must hold.
std::optional<std::string> in_png(std::ifstream& in, const std::string& path) {
  // The zero byte that ends a tEXt keyword is part of the match, so a longer keyword that merely
  // begins with ours is passed over.
  const std::string keyword = std::string(kRecipeKey) + '\0';
  in.seekg(8);
  std::uint8_t head[8];
  while (in.read(reinterpret_cast<char*>(head), 8)) {
    const std::uint32_t length = big_endian(head);
    if (length > 0x7fffffffu) throw Failure(path + ": a damaged PNG (a chunk's length is too large)");
    if (std::memcmp(head + 4, "IEND", 4) == 0) return std::nullopt;
    // The length is checked before it sizes a buffer: a text too short for the keyword or longer
    // than the largest recipe is skipped unread, its four CRC bytes with it.
    if (std::memcmp(head + 4, "tEXt", 4) != 0 || length < keyword.size() || length > kLargestRecipe + keyword.size()) {
      in.seekg(std::streamoff{length} + 4, std::ios::cur);
      continue;
    }
    std::string data(length, '\0');
    std::uint8_t crc[4];
    if (!in.read(data.data(), length) || !in.read(reinterpret_cast<char*>(crc), 4)) break;
    if (data.compare(0, keyword.size(), keyword) != 0) continue;
    auto sum = crc32(0, head + 4, 4);
    sum = crc32(sum, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    if (sum != big_endian(crc)) throw DamagedRecipe(path + ": its recipe is damaged: the text chunk's CRC is wrong");
    return data.substr(keyword.size());
  }
  throw Failure(path + ": a PNG cut short");
}

// giflib's word for an error, which it has not for every code.
std::string gif_error(int code) {
  const char* said = GifErrorString(code);
  return said ? said : "a damaged GIF";
}

// The records in turn, images skipped undecoded, for a comment that is a recipe.
std::optional<std::string> in_gif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) throw Failure(path + ": " + gif_error(error));
  std::optional<std::string> found;
  std::string failure;
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  while (failure.empty() && !found && record != TERMINATE_RECORD_TYPE) {
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) break;
    GifByteType* block = nullptr;
    int code = 0;
    if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR || DGifGetCode(gif, &code, &block) == GIF_ERROR) break;
      while (block && DGifGetCodeNext(gif, &block) != GIF_ERROR) {
      }
      // A block still set means the walk stopped on an error, since giflib sets it to null at the
      // image's end.
      if (block) break;
    } else if (record == EXTENSION_RECORD_TYPE) {
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) break;
      std::string text;
      while (block) {
        // A block's first byte counts the bytes after it: 3, 'a', 'b', 'c' adds "abc". As the size
        // is tested before each append, the text passes kLargestRecipe by at most 255 bytes, and
        // parse_recipe then refuses it as too large.
        if (code == COMMENT_EXT_FUNC_CODE && text.size() <= kLargestRecipe) text.append(block + 1, block + 1 + block[0]);
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
          failure = "a damaged GIF";
          break;
        }
      }
      if (failure.empty() && text.compare(0, kRecipeMark.size(), kRecipeMark) == 0) found = std::move(text);
    }
  }
  // A break out of the loop on a giflib error leaves failure empty, so the error is fetched here,
  // before closing frees gif.
  if (!found && failure.empty() && record != TERMINATE_RECORD_TYPE) failure = gif_error(gif->Error);
  DGifCloseFile(gif, &error);
  if (!failure.empty()) throw Failure(path + ": " + failure);
  return found;
}

// Only the two containers we write, told by their first bytes, reach
// FFmpeg's demuxer for them: a photo never does.
const char* our_container(std::string_view head) {
  if (head.size() >= 8 && head.substr(4, 4) == "ftyp") return "mov,mp4,m4a,3gp,3g2,mj2";
  if (head.substr(0, 4) == "\x1a\x45\xdf\xa3") return "matroska,webm";
  return nullptr;
}

// Naming the demuxer keeps FFmpeg from probing for others. The log level set here holds for the
// whole process. A failed open frees the context itself, so that path has nothing to close.
std::optional<std::string> in_video(const std::string& path, const char* container) {
  const AVInputFormat* demuxer = av_find_input_format(container);
  AVFormatContext* format = nullptr;
  av_log_set_level(AV_LOG_QUIET);
  if (!demuxer || avformat_open_input(&format, path.c_str(), demuxer, nullptr) < 0) {
    throw Failure(path + ": a damaged video");
  }
  std::optional<std::string> found;
  if (const AVDictionaryEntry* entry = av_dict_get(format->metadata, "comment", nullptr, 0)) {
    const std::string_view text = entry->value;
    if (text.substr(0, kRecipeMark.size()) == kRecipeMark) found = std::string(text);
  }
  avformat_close_input(&format);
  return found;
}

}  // namespace

std::optional<std::string> recipe_text_in(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(path + ": " + std::strerror(errno));
  std::array<char, 16> start{};
  in.read(start.data(), start.size());
  const std::string_view head(start.data(), static_cast<std::size_t>(in.gcount()));
  // A file under sixteen bytes leaves the stream failed at its end, and the seeks and reads that
  // follow need it cleared.
  in.clear();
  if (head.size() >= 8 && std::memcmp(head.data(), kPngSignature.data(), 8) == 0) return in_png(in, path);
  if (head.substr(0, 4) == "GIF8") return in_gif(path);
  if (head == kRecipeMark) {
    // One byte over the limit is asked for, so that a text too large reaches parse_recipe as too
    // large and not cut to fit.
    std::string text(kLargestRecipe + 1, '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
  }
  if (const char* container = our_container(head)) return in_video(path, container);
  return std::nullopt;
}

// The smallest file taken is 20 bytes, the signature and IEND. The text chunk overwrites IEND, so
// a write that fails part way can leave the PNG without its end: after false the file must not be
// kept as whole.
bool add_recipe_before_png_end(std::FILE* file, const std::string& text) {
  // The file is open for writing only: its end is taken on trust, as the
  // PNG writers all end, with the one empty IEND chunk.
  const auto end = png_chunk("IEND", "");
  if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_END) != 0 || std::ftell(file) < 8 + 12 ||
      std::fseek(file, -12, SEEK_END) != 0) {
    return false;
  }
  const auto chunk = png_chunk("tEXt", std::string(kRecipeKey) + '\0' + text);
  return std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size() &&
         std::fwrite(end.data(), 1, end.size(), file) == end.size() && std::fflush(file) == 0;
}

}  // namespace pc
