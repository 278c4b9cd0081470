#include "config/config_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace murek::config {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

TEST(CommentParts, SplitAsScriptTokensWithNoPartForABlankValue) {
  const struct {
    const char* value;
    std::vector<std::string> parts;
  } cases[] = {
      {"▼2024/01/02 03:04:05 : 宝箱", {"▼2024/01/02", "03:04:05", ":", "宝箱"}},
      {"▼****/**/** **:**:** : コメント なし",
       {"▼****/**/**", "**:**:**", ":", "コメント", "なし"}},
      {"▼2024/01/02 03:04:05 : ", {"▼2024/01/02", "03:04:05", ":"}},
      {"a,b , c", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {"\"two words\" x", {"two words", "x"}},
      {"\x83\x5C,\x83\x41", {"\x83\x5C", "\x83\x41"}},  // trail bytes split nothing
      {"", {}},
      {" \t ", {}},
      {",", {""}},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(SplitCommentParts(c.value), ElementsAreArray(c.parts)) << c.value;
  }
}

TEST(QuotedText, DropsWhatAProfileLineCannotHold) {
  EXPECT_EQ(Quoted("標準"), "\"標準\"");
  EXPECT_EQ(Quoted(std::string("a\rb\nc\0d", 7)), "\"abcd\"");
  EXPECT_EQ(CommentEntry("▼2024/01/01 10:00:01", "x\ry"), "\"▼2024/01/01 10:00:01 : xy\"");
}

TEST(MbcsCopyTest, CutsWholeCharactersAndPassesBackTheRangeUsed) {
  const std::string seventy(70, 'a');
  const std::string dbcsAt64 = std::string(63, 'a') + "あい";  // byte 64 leads "あ"
  const std::string dbcsEndsAt64 = std::string(62, 'a') + "あい";
  const struct {
    std::string text;
    int start, count;
    std::string result;
    int startAfter, countAfter;
  } cases[] = {
      {seventy, 1, 64, std::string(64, 'a'), 1, 64},
      {dbcsAt64, 1, 64, std::string(63, 'a'), 1, 63},
      {dbcsEndsAt64, 1, 64, std::string(62, 'a') + "あ", 1, 64},
      {"abc", 1, 64, "abc", 1, 3},
      {"あいう", 2, 4, "い", 3, 2},  // a start on a trail byte moves on
      {"あいう", 3, 1, "", 3, 0},    // the only byte is a lead byte
      {"abc", 2, 1, "b", 2, 1},
      {"あ", 2, 5, "", 3, 0},  // nothing begins from the start up to the end
      // Outside the text: empty, start and count as given.
      {"abc", 0, 2, "", 0, 2},
      {"abc", 4, 1, "", 4, 1},
      {"abc", 1, 0, "", 1, 0},
      {"", 1, 64, "", 1, 64},
      {"abc", 2, 2147483647, "bc", 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.start) + " " + std::to_string(c.count));
    int start = c.start;
    int count = c.count;
    EXPECT_EQ(MbcsCopy(c.text, start, count), c.result);
    EXPECT_EQ(start, c.startAfter);
    EXPECT_EQ(count, c.countAfter);
  }
}

TEST(FileNameText, ComparisonsFoldOnlySingleByteAsciiLetters) {
  EXPECT_TRUE(SameTextIgnoringAsciiCase("Round", "rOUND"));
  EXPECT_FALSE(SameTextIgnoringAsciiCase("\x83\x61", "\x83\x41"));  // two different characters
  EXPECT_FALSE(SameTextIgnoringAsciiCase("ab", "abc"));
  EXPECT_TRUE(TextLess("001", "002"));
  EXPECT_TRUE(TextLess("a1", "B0"));
  EXPECT_TRUE(TextLess("A", "a"));  // alike when folded: by the bytes
  EXPECT_FALSE(TextLess("a", "A"));
  EXPECT_TRUE(TextLess("10", "9"));

  const struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"001.sav", "*.sav", true},      {"001.SAV", "*.sav", true}, {".sav", "*.sav", true},
      {"001.sav.bak", "*.sav", false}, {"sav", "*.sav", false},    {"x", "*", true},
      {"a.mft", "A.MFT", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
  }
  EXPECT_EQ(FileNameOf("C:\\save\\x.sav\\001.sav"), "001.sav");
  EXPECT_EQ(FileNameOf("/a/\x83\x5C.sav"), "\x83\x5C.sav");
  EXPECT_EQ(FileNameOf("plain"), "plain");
}

// A box shows each control character of a name as "?", and a double-byte character whole.
TEST(FileNameText, ControlCharactersShowAsQuestionMarks) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"0\r9", "0?9"},
      {std::string("a\0b\n\x7F", 5), "a?b??"},
      {"\x83\x5C\t", "\x83\x5C?"},
      {"001", "001"},
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace murek::config
