/*
 * Tests LineList, a list of lines held as offset and length spans into a shared buffer, for
 * comparison, in-place replacement and 200000 rewrites.
 */
#include "scriptfile/line_list.h"

#include <gtest/gtest.h>

namespace murek {
namespace {

TEST(LineList, LinesAreSpansOfTheBufferTheyCameFrom) {
  // Spans are (offset, length) pairs into the moved-in buffer. {8, 0} is an empty line at the very
  // end of the 8-byte text.
  const LineList lines(std::string("ab\r\ncd\r\n"), {{0, 2}, {4, 2}, {8, 0}});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ab");
  EXPECT_EQ(lines[1], "cd");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines, (LineList{"ab", "cd", ""}));
  EXPECT_NE(lines, (LineList{"ab", "cd"}));
  EXPECT_NE(lines, (LineList{"ab", "cx", ""}));
}

TEST(LineList, ReplacedLinesKeepTheirNeighbours) {
  LineList lines{"#A", "@EX_$_OUT 1", "}"};
  lines.Replace(1, "@WAIT 10");
  EXPECT_EQ(lines, (LineList{"#A", "@WAIT 10", "}"}));
  // A line may be replaced by (part of) a line of the same list.
  lines.Replace(2, lines[1].substr(0, 5));
  // push_back also takes its text from the list itself.
  lines.push_back(lines[0]);
  EXPECT_EQ(lines, (LineList{"#A", "@WAIT 10", "@WAIT", "#A"}));
  lines.clear();
  EXPECT_TRUE(lines.empty());
}

TEST(LineList, ManyRewritesSurviveCompaction) {
  LineList lines{"first", "second"};
  std::string text;
  // The loop alternates slots, so the last writes are i = 199998 to slot 0 and i = 199999 to slot
  // 1. Only those must remain, however the list handles the text it replaced.
  for (int i = 0; i < 200000; ++i) {
    text = "line " + std::to_string(i);
    lines.Replace(static_cast<std::size_t>(i % 2), text);
  }
  EXPECT_EQ(lines, (LineList{"line 199998", "line 199999"}));
}

}  // namespace
}  // namespace murek
