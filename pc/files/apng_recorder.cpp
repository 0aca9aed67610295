#include "pc/files/apng_recorder.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/core/failure.h"
#include "pc/files/changed_area.h"
#include "pc/files/png_chunk.h"
#include "pc/files/recipe_text.h"

namespace pc {

namespace {

constexpr std::uint16_t kDelayNumerator = 500;   // 500/35043 s: one present at 70.086 Hz
constexpr std::uint16_t kDelayDenominator = 35043;
constexpr int kMostHeld = 65535 / kDelayNumerator;  // a delay's numerator is 16 bits
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

std::string big_endian(std::uint32_t n) {
  std::string bytes(4, '\0');
  put_big_endian(reinterpret_cast<std::uint8_t*>(bytes.data()), n);
  return bytes;
}

std::string big_endian16(std::uint16_t n) { return {static_cast<char>(n >> 8), static_cast<char>(n & 0xff)}; }

// The rows of `area`, each blown up and led by its filter byte: a row
// repeated down is filtered Up, all zeros, which costs zlib next to nothing.
std::string image_data(const std::uint8_t* pixels, Rectangle area, Scale scale) {
  const std::size_t row = 1 + static_cast<std::size_t>(area.width) * scale.across;
  std::string rows(row * area.height * scale.down, '\0');
  char* at = rows.data();
  for (int y = area.top; y < area.top + area.height; ++y) {
    ++at;  // filter None
    const std::uint8_t* from = pixels + y * kScreenWidth + area.left;
    for (int x = 0; x < area.width; ++x) at = std::fill_n(at, scale.across, static_cast<char>(from[x]));
    for (int copy = 1; copy < scale.down; ++copy) {
      *at = 2;  // filter Up: the rest of the row stays zero
      at += row;
    }
  }
  // zlib's run-length matching is enough for the blown-up rows, and far faster.
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, scale == Scale{} ? Z_DEFAULT_STRATEGY : Z_RLE) != Z_OK) {
    throw Failure("out of memory");
  }
  std::string packed(deflateBound(&z, static_cast<uLong>(rows.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(rows.data());
  z.avail_in = static_cast<uInt>(rows.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw Failure("the frame could not be compressed");
  return packed;
}

}  // namespace

ApngRecorder::ApngRecorder(std::string path, std::function<std::string()> another_name, Scale scale)
    : path_(std::move(path)), another_name_(std::move(another_name)), scale_(scale) {
  struct stat status {};
  if (::lstat(path_.c_str(), &status) == 0) throw Failure("'" + path_ + "' already exists; remove it or name another");
  file_.open(path_);
}

ApngRecorder::~ApngRecorder() = default;

void ApngRecorder::fail(const std::string& what) {
  given_up_ = true;
  file_.discard();
  throw Failure(path_ + ": " + what);
}

void ApngRecorder::write(const std::vector<std::uint8_t>& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_.stream()) != bytes.size()) {
    fail(errno ? std::strerror(errno) : "cannot be written");
  }
}

// The header: the screen, its one colour table, and the animation's frame
// count, written again at the end.
void ApngRecorder::start(const Frame& frame) {
  colours_ = frame.colours;
  started_ = true;
  if (std::fwrite(kSignature, 1, 8, file_.stream()) != 8) fail(errno ? std::strerror(errno) : "cannot be written");
  const std::string header = big_endian(kScreenWidth * scale_.across) + big_endian(kScreenHeight * scale_.down) +
                             std::string{8, 3, 0, 0, 0};  // 8 bits, indexed
  write(png_chunk("IHDR", header));
  // 6 pixels a unit across, 5 down: each pixel 5 wide to 6 tall, as a screenshot's.
  if (scale_ == Scale{}) write(png_chunk("pHYs", big_endian(6) + big_endian(5) + std::string(1, '\0')));
  std::string table;
  for (const Rgb& c : colours_) table += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
  write(png_chunk("PLTE", table));
  animation_control_at_ = std::ftell(file_.stream());
  write(png_chunk("acTL", big_endian(0) + big_endian(0)));  // plays forever
}

void ApngRecorder::show(const Frame& frame) {
  if (given_up_) return;
  if (first_ == 0) first_ = frame.number;
  if (!started_) start(frame);
  auto next = std::make_unique<Held>();
  if (frame.colours == colours_) {
    next->pixels = frame.pixels;
  } else {
    std::array<int, 256> index_of{};
    index_of.fill(-1);
    for (int i = 0; i < 256; ++i) {
      for (int j = 0; j < 256 && index_of[i] < 0; ++j) {
        if (colours_[j] == frame.colours[i]) index_of[i] = j;
      }
    }
    for (std::size_t n = 0; n < kFrameBytes; ++n) {
      const int mapped = index_of[frame.pixels[n]];
      if (mapped < 0) {
        fail("frame " + std::to_string(frame.number) +
             " shows a colour the first frame's table has not, and an APNG holds one colour table: capture a GIF");
      }
      next->pixels[n] = static_cast<std::uint8_t>(mapped);
    }
  }
  if (held_ && held_->pixels == next->pixels && held_->frames < kMostHeld) {
    ++held_->frames;
    return;
  }
  if (held_) write_held();
  next->frames = 1;
  held_ = std::move(next);
}

// The frame held, now its delay is known: the whole screen first, then the
// rectangle around what changed, drawn over what was there.
void ApngRecorder::write_held() {
  Rectangle area{0, 0, kScreenWidth, kScreenHeight};
  if (screen_) {
    area = changed_area(screen_->pixels.data(), held_->pixels.data());
    if (area.width == 0) area = {0, 0, 1, 1};  // a frame held past the longest delay
  }
  const std::string control = big_endian(sequence_++) + big_endian(area.width * scale_.across) +
                              big_endian(area.height * scale_.down) + big_endian(area.left * scale_.across) +
                              big_endian(area.top * scale_.down) +
                              big_endian16(static_cast<std::uint16_t>(kDelayNumerator * held_->frames)) +
                              big_endian16(kDelayDenominator) + std::string(2, '\0');  // keep it, drawn over
  write(png_chunk("fcTL", control));
  const std::string data = image_data(held_->pixels.data(), area, scale_);
  write(screen_ ? png_chunk("fdAT", big_endian(sequence_++) + data) : png_chunk("IDAT", data));
  ++written_;
  std::swap(screen_, held_);
  held_.reset();
}

void ApngRecorder::finish() {
  if (given_up_) return;
  try {
    if (!started_) {
      // Not one frame: still a picture, one black frame long.
      const std::array<std::uint8_t, kFrameBytes> black{};
      const std::array<Rgb, 256> none{};
      show(Frame{black, none, 0});
    }
    if (held_) write_held();
    if (recipe_ && first_ > 0) {
      write(png_chunk("tEXt", std::string(kRecipeKey) + '\0' + recipe_text(starting_at(*recipe_, first_))));
    }
    write(png_chunk("IEND", ""));
    if (std::fseek(file_.stream(), animation_control_at_, SEEK_SET) != 0) fail(std::strerror(errno));
    write(png_chunk("acTL", big_endian(written_) + big_endian(0)));
    while (!file_.name(path_)) {
      if (!another_name_) fail("already exists (made during the recording, and not replaced)");
      path_ = another_name_();
    }
  } catch (const Failure&) {
    given_up_ = true;
    file_.discard();
    throw;
  }
}

}  // namespace pc
