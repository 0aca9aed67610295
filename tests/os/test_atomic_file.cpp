// The one way files are written, both where the system has unnamed files
// and by the fallback: a file appears whole under its name or not at all,
// never through a link nor in place of anything already there, and leaves
// nothing behind when it is given up or cannot be written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "os/atomic_file.h"
#include "tests/support/temp_folder.h"

// A disk that fails to sync (an I/O error, a network filesystem refusing
// late) cannot be had on demand: while this is set, this program's own
// fdatasync, which the files' code links to in place of the system's,
// fails with it.
std::atomic<int> g_sync_error{0};

extern "C" int fdatasync(int fd) {
  if (const int error = g_sync_error.load()) {
    errno = error;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace {

namespace fs = std::filesystem;
using Way = os::AtomicFile::Way;

constexpr Way kWays[] = {Way::unnamed, Way::hidden};
const char* way_name(Way way) { return way == Way::unnamed ? "unnamed" : "hidden"; }

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file begun for `path` holding `text`.
os::AtomicFile begun(const fs::path& path, Way way, const std::string& text) {
  os::AtomicFile file;
  file.open(path.string(), way);
  std::fputs(text.c_str(), file.stream());
  return file;
}

std::string failure_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const os::Failure& failure) {
    return failure.what();
  }
  return "";
}

TEST(AtomicFile, TakesOnlyAFreeNameAndNeverWritesThroughALink) {
  enum class AtName { nothing, file, link_to_victim, dangling_link };
  const struct {
    const char* what;
    AtName at_name;
    bool named;
  } cases[] = {
      {"a free name", AtName::nothing, true},
      {"a file there", AtName::file, false},
      {"a link to someone's file", AtName::link_to_victim, false},
      {"a link to nothing", AtName::dangling_link, false},
  };
  for (const Way way : kWays) {
    for (const auto& c : cases) {
      TempFolder dir, elsewhere;
      const fs::path name = dir / "picture.png";
      const fs::path victim = elsewhere / "victim";
      { std::ofstream(victim) << "theirs"; }
      if (c.at_name == AtName::file) std::ofstream(name) << "mine";
      if (c.at_name == AtName::link_to_victim) fs::create_symlink(victim, name);
      if (c.at_name == AtName::dangling_link) fs::create_symlink(elsewhere / "none", name);

      os::AtomicFile file = begun(name, way, "picture");
      // Not there under its name while it is written (the fallback has a
      // hidden one).
      const int hidden = way == Way::hidden ? 1 : 0;
      EXPECT_EQ(count_files(dir.path()), (c.at_name == AtName::nothing ? 0 : 1) + hidden) << c.what << ", " << way_name(way);
      EXPECT_EQ(file.name(name.string()), c.named) << c.what << ", " << way_name(way);
      if (c.named) {
        EXPECT_EQ(contents(name), "picture") << c.what << ", " << way_name(way);
      } else {
        // The file is still ours to name elsewhere.
        EXPECT_TRUE(file.name((dir / "other.png").string())) << c.what << ", " << way_name(way);
        EXPECT_EQ(contents(dir / "other.png"), "picture") << c.what << ", " << way_name(way);
      }
      EXPECT_EQ(contents(victim), "theirs") << c.what << ", " << way_name(way);
      EXPECT_EQ(count_files(elsewhere.path()), 1) << c.what << ", " << way_name(way);
      EXPECT_EQ(count_files(dir.path()), c.named ? 1 : 2) << c.what << ", " << way_name(way);
      if (c.at_name == AtName::file) {
        EXPECT_EQ(contents(name), "mine");
      }
      if (c.at_name == AtName::link_to_victim || c.at_name == AtName::dangling_link) {
        EXPECT_TRUE(fs::is_symlink(name)) << c.what << ", " << way_name(way);
      }
    }
  }
}

TEST(AtomicFile, IsAnOrdinaryFileMadeAsAnyOtherWouldBe) {
  const mode_t mask = ::umask(022);
  for (const Way way : kWays) {
    TempFolder dir;
    os::AtomicFile file = begun(dir / "f", way, "x");
    ASSERT_TRUE(file.name((dir / "f").string()));
    struct stat status {};
    ASSERT_EQ(::lstat((dir / "f").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode)) << way_name(way);
    EXPECT_EQ(status.st_mode & 0777, 0644u) << way_name(way);
  }
  ::umask(mask);
}

TEST(AtomicFile, ReplacesOnlyWhenAskedAndThenTheLinkNotItsTarget) {
  for (const Way way : kWays) {
    TempFolder dir, elsewhere;
    const fs::path victim = elsewhere / "victim";
    { std::ofstream(victim) << "theirs"; }
    fs::create_symlink(victim, dir / "out.cel");
    os::AtomicFile file = begun(dir / "out.cel", way, "new");
    file.replace((dir / "out.cel").string());
    EXPECT_FALSE(fs::is_symlink(dir / "out.cel")) << way_name(way);
    EXPECT_EQ(contents(dir / "out.cel"), "new") << way_name(way);
    EXPECT_EQ(contents(victim), "theirs") << way_name(way);
    EXPECT_EQ(count_files(dir.path()), 1) << way_name(way);
  }
}

// What the process itself can end: a file given up, a folder that is not
// there, and a write past the file-size limit (as a full disk would).
TEST(AtomicFile, LeavesNothingWhenGivenUpOrWhenItCannotBeWritten) {
  for (const Way way : kWays) {
    TempFolder dir;
    { os::AtomicFile abandoned = begun(dir / "a.png", way, "half a picture"); }
    EXPECT_TRUE(fs::is_empty(dir.path())) << way_name(way);

    const std::string nowhere = (dir / "missing" / "a.png").string();
    os::AtomicFile file;
    EXPECT_EQ(failure_of([&] { file.open(nowhere, way); }), nowhere + ": " + std::strerror(ENOENT)) << way_name(way);
    EXPECT_TRUE(fs::is_empty(dir.path())) << way_name(way);

    // Past the limit a write fails with EFBIG once the signal is ignored,
    // as the programs ignore it.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    os::AtomicFile big = begun(dir / "big", way, std::string(5000, 'x'));
    const std::string failure = failure_of([&] { (void)big.name((dir / "big").string()); });
    big.discard();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_EQ(failure, (dir / "big").string() + ": " + std::strerror(EFBIG)) << way_name(way);
    EXPECT_TRUE(fs::is_empty(dir.path())) << way_name(way);
  }
}

// The bytes must be on the disk before the name: a sync that fails names
// nothing, and takes nothing's place.
TEST(AtomicFile, NamesNothingWhenItsBytesCannotBeSynced) {
  for (const Way way : kWays) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(way_name(way)) + (replacing ? ", replacing" : ""));
      TempFolder dir;
      const fs::path name = dir / "out.cel";
      if (replacing) std::ofstream(name) << "old";
      os::AtomicFile file = begun(name, way, "new");
      g_sync_error = EIO;
      const std::string failure = failure_of([&] {
        if (replacing) {
          file.replace(name.string());
        } else {
          (void)file.name(name.string());
        }
      });
      g_sync_error = 0;
      file.discard();
      EXPECT_EQ(failure, name.string() + ": " + std::strerror(EIO));
      EXPECT_EQ(count_files(dir.path()), replacing ? 1 : 0);
      if (replacing) {
        EXPECT_EQ(contents(name), "old");
      }
    }
  }
}

}  // namespace
