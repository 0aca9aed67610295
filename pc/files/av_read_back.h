// The MP4 muxer's second pass, which moves its index in front of the
// frames (movflags faststart), reads back the file it has written. Ours is
// written through a FILE* of our own (os/atomic_file.h), never by name:
// these, as the AVFormatContext's io_open and io_close2, open that one file
// for reading, from its descriptor, and nothing else.
#pragma once

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;

namespace pc {

// Opens the file the context's own AVIOContext writes (its opaque, the
// FILE*) for reading; refuses any other opening (AVERROR(EPERM)).
int open_read_back(AVFormatContext* format, AVIOContext** io, const char* url, int flags, AVDictionary** options);
int close_read_back(AVFormatContext* format, AVIOContext* io);

}  // namespace pc
