/*
 * Tests that SplitListLines splits the update list into lines without altering them, and that
 * ReadUpdateSettings reads the four values of the "UPDATE" section from an IniFile.
 */
#include "update/update_list.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"
#include "support/test_support.h"

namespace murek::update {
namespace {

using Lines = std::vector<std::string>;

// CR, LF and CRLF each end one line, so "a\n\r" and "a\r\r\n" hold an empty middle line. A final
// line end adds no empty line, and blanks, quotes and NUL bytes stay in place.
TEST(UpdateListLines, SplitAtEveryLineEndAsTheyStand) {
  const struct {
    std::string_view bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a.txt", {"a.txt"}},
      {"a.txt\r\n", {"a.txt"}},
      {"a.txt\r\nmurek\\b.png\r\n", {"a.txt", "murek\\b.png"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\n", {"a", ""}},
      {" lead and trail \t\r\n", {" lead and trail \t"}},
      {"\"quoted\"", {"\"quoted\""}},
      {"ソ\\表.txt\r\n", {"ソ\\表.txt"}},
      {std::string_view("a\0b\r\nc", 6), {std::string("a\0b", 3), "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    EXPECT_EQ(SplitListLines(c.bytes), c.lines);
  }
}

// A missing key yields "***", while a key present but empty yields an empty value. Section and key
// names match without regard to case, spaces and quotes around a value are removed, and keys in
// other sections are ignored.
TEST(UpdateListSettings, FourValuesEachStarredWhenMissing) {
  const test::TempDir dir;
  const struct {
    std::string_view ini;
    UpdateSettings settings;
  } cases[] = {
      {"", {"***", "***", "***", "***"}},
      {"[UPDATE]\r\nTITLE=ゲーム\r\nVERSION=1.02\r\nREG=Software\\Maker\\Game\r\n"
       "SCRIPT=maker\r\n",
       {"ゲーム", "1.02", "Software\\Maker\\Game", "maker"}},
      {"[update]\r\ntitle = \"Two words\" \r\nreg=\r\n", {"Two words", "***", "", "***"}},
      {"[OTHER]\r\nTITLE=x\r\n[UPDATE]\r\nVERSION=2\r\n", {"***", "2", "***", "***"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ini));
    test::WriteFile(dir / "update.ini", c.ini);
    const UpdateSettings read = ReadUpdateSettings(platform::IniFile(dir / "update.ini"));
    EXPECT_EQ(read.UpdateTitle, c.settings.UpdateTitle);
    EXPECT_EQ(read.UpdateVersion, c.settings.UpdateVersion);
    EXPECT_EQ(read.UpdateRegKey, c.settings.UpdateRegKey);
    EXPECT_EQ(read.UpdateScript, c.settings.UpdateScript);
  }
  // A file that does not exist reads as if every key were missing.
  const UpdateSettings missing = ReadUpdateSettings(platform::IniFile(dir / "none.ini"));
  EXPECT_EQ(missing.UpdateRegKey, "***");
}

}  // namespace
}  // namespace murek::update
