/*
 * Gives FFmpeg a second, read-only AVIOContext over the FILE* its muxer writes through. Opening
 * allocates a ReadBack with that stream and an offset of its own; the read and seek callbacks work
 * on it, and closing frees it. The stream is only borrowed and stays open.
 */
#include "pc/files/av_read_back.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>

extern "C" {
#include <libavformat/avformat.h>
}

namespace pc {

namespace {

// Where the reading is in the file; the writing side's buffer is flushed
// before each read, so every byte written is there.
struct ReadBack {
  std::FILE* file;
  std::int64_t at = 0;
};

int read_bytes(void* opaque, std::uint8_t* data, int size) {
  auto* self = static_cast<ReadBack*>(opaque);
  if (std::fflush(self->file) != 0) return AVERROR(errno ? errno : EIO);
  // pread leaves the descriptor's own offset alone, so the writer's position is not disturbed.
  // Asked for 65536 bytes at a time, a 100000-byte file gives 65536, 34464, then end of file.
  const ssize_t got = ::pread(fileno(self->file), data, static_cast<std::size_t>(size), self->at);
  if (got < 0) return AVERROR(errno);
  if (got == 0) return AVERROR_EOF;
  self->at += got;
  return static_cast<int>(got);
}

std::int64_t seek_to(void* opaque, std::int64_t offset, int whence) {
  auto* self = static_cast<ReadBack*>(opaque);
  struct stat status {};
  if (std::fflush(self->file) != 0 || ::fstat(fileno(self->file), &status) != 0) return AVERROR(errno);
  // The force flag is masked off to leave the plain request; a size query returns without moving
  // `at`.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return status.st_size;
    case SEEK_SET:
      self->at = offset;
      break;
    case SEEK_CUR:
      self->at += offset;
      break;
    case SEEK_END:
      self->at = status.st_size + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  return self->at;
}

}  // namespace

int open_read_back(AVFormatContext* format, AVIOContext** io, const char*, int flags, AVDictionary**) {
  if ((flags & AVIO_FLAG_WRITE) || !format->pb) return AVERROR(EPERM);
  constexpr int kBufferBytes = 1 << 16;
  auto* self = new (std::nothrow) ReadBack{static_cast<std::FILE*>(format->pb->opaque)};
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferBytes));
  *io = self && buffer ? avio_alloc_context(buffer, kBufferBytes, 0, self, read_bytes, nullptr, seek_to) : nullptr;
  // Either allocation may have failed alone: both frees accept null.
  if (!*io) {
    av_free(buffer);
    delete self;
    return AVERROR(ENOMEM);
  }
  return 0;
}

int close_read_back(AVFormatContext*, AVIOContext* io) {
  delete static_cast<ReadBack*>(io->opaque);
  // FFmpeg may have replaced the buffer since opening, so it is freed through the context, which
  // does not free it itself.
  av_freep(&io->buffer);
  avio_context_free(&io);
  return 0;
}

}  // namespace pc
