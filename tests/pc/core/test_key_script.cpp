/*
 * Parses short key scripts, comma-separated items of the form look:action:key, and compares what
 * each item yields: its look number, the scan-code bytes and the console codes. Scripts that break
 * the form must throw a pc::Failure whose text contains the word item.
 */
#include <gtest/gtest.h>

#include "pc/core/failure.h"
#include "pc/core/key_script.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(KeyScript, ItemsGiveScanCodesAndConsoleCodes) {
  struct Case {
    const char* script;
    long look;
    Bytes scan;
    Bytes console;
  };
  // A release byte is the press byte with 0x80 added, so 0x01 becomes 0x81, and it gives the
  // console nothing. A type item gives press and release for each character in turn.
  const Case cases[] = {
      {"3:press:esc", 3, {0x01}, {27}},
      {"3:release:esc", 3, {0x81}, {}},
      {"1:type:q", 1, {0x10, 0x90}, {'q'}},
      {"2:type:Qq", 2, {0x10, 0x90, 0x10, 0x90}, {'Q', 'q'}},  // case reaches the console only
      {"7:type:a1", 7, {0x1E, 0x9E, 0x02, 0x82}, {'a', '1'}},
      {"4:type:space", 4, {0x39, 0xB9}, {32}},
      {"5:press:f1", 5, {0x3B}, {0, 0x3B}},  // no character: 0 and the scan code
      {"5:press:up", 5, {0x48}, {0, 0x48}},
      {"6:press:enter", 6, {0x1C}, {13}},
  };
  for (const Case& c : cases) {
    const std::vector<pc::ScriptItem> items = pc::parse_key_script(c.script);
    // Stops the test here on a wrong count, since items[0] would be read out of bounds if the list
    // were empty.
    ASSERT_EQ(items.size(), 1u) << c.script;
    EXPECT_EQ(items[0].look, c.look) << c.script;
    EXPECT_EQ(items[0].scan_codes, c.scan) << c.script;
    EXPECT_EQ(items[0].console_codes, c.console) << c.script;
  }
}

TEST(KeyScript, ItemsKeepTheirWrittenOrder) {
  const std::vector<pc::ScriptItem> items = pc::parse_key_script("5:press:a,2:press:b,5:release:a");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].look, 5);
  EXPECT_EQ(items[1].look, 2);
  EXPECT_EQ(items[2].scan_codes, Bytes{0x9E});
}

TEST(KeyScript, MalformedItemsAreRefusedWithTheItemNamed) {
  // A comma at the end leaves an empty last item, which is refused.
  const char* cases[] = {"",        "3",          "3:press",      "x:press:esc", "0:press:esc",
                         "-1:press:a", "3:hold:esc", "3:press:ESC", "3:press:q!", "3:type:a-b",
                         "3:type:",  "1:press:a,", "1:press:a:b", "3:release:Qq"};
  for (const char* script : cases) {
    try {
      pc::parse_key_script(script);
      ADD_FAILURE() << script << " was taken";
    } catch (const pc::Failure& refused) {
      const std::string error = refused.what();
      EXPECT_NE(error.find("item"), std::string::npos) << script << ": " << error;
    }
  }
}

}  // namespace
