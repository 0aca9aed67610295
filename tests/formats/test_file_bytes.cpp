// Files read whole, but never without end.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tests/support/temp_folder.h"
#include "formats/file_bytes.h"

namespace {

TEST(LoadFile, ReadsAWholeFileUpToItsBoundAndRefusesOneLonger) {
  const TempFolder dir;
  const std::vector<std::uint8_t> bytes(70000, 7);  // more than one read
  pictures::save_file(dir / "f", bytes);
  EXPECT_EQ(pictures::load_file(dir / "f", bytes.size()), bytes);
  // The bound is inclusive: 70000 bytes pass at 70000 and throw at 69999. /dev/zero never ends, so
  // its load can stop only by noticing that the bound has been passed.
  EXPECT_THROW(pictures::load_file(dir / "f", bytes.size() - 1), std::runtime_error);
  EXPECT_THROW(pictures::load_file("/dev/zero", 100000), std::runtime_error);
  EXPECT_EQ(pictures::load_file("/dev/null"), std::vector<std::uint8_t>{});
}

}  // namespace
