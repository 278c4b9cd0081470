#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/files.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// `text` with its only occurrence of `from` replaced by `to`.
std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

IniFile IniWith(const TempDir& dir, const std::string& bytes) {
  WriteFile(dir / "test.ini", bytes);
  return IniFile(dir / "test.ini");
}

TEST(IniFileParseIntegerTest, FollowsTheIntegerRule) {
  const struct {
    const char* text;
    std::optional<std::int32_t> expected;
  } cases[] = {
      {"0", 0},
      {"12", 12},
      {" 12", 12},
      {"   -7", -7},
      {"+5", 5},
      {"-5", -5},
      {"007", 7},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$1F", 31},
      {"0x1f", 31},
      {"0X1F", 31},
      {"x10", 16},
      {"X10", 16},
      {" $10", 16},
      {"$FFFFFFFF", -1},
      {"0xffffffff", -1},
      {"xFFFFFFFF", -1},
      {"$80000000", INT_MIN},
      {"$7FFFFFFF", INT_MAX},
      {"$00000001", 1},
      {"$123456789", std::nullopt},
      {"FFFFFFFF", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"-$1", std::nullopt},
      {"+0x1", std::nullopt},
      {"0x-1", std::nullopt},
      {"$1G", std::nullopt},
      {"12a", std::nullopt},
      {"1 ", std::nullopt},
      {"1.5", std::nullopt},
      {"\t1", std::nullopt},
      {"+-1", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {" ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(ParseInteger(c.text), c.expected);
  }
}

TEST(IniFileReadTest, ValuesLoseBlanksAndOnePairOfQuotes) {
  const TempDir dir;
  const IniFile ini = IniWith(dir,
                              "[Values]\r\n"
                              "plain=abc\r\n"
                              "quoted=\"a\"\r\n"
                              "open=\"a\r\n"
                              "closeOnly=a\"\r\n"
                              "emptyQuotes=\"\"\r\n"
                              "oneQuote=\"\r\n"
                              "inner=\"a\"b\"c\"\r\n"
                              "innerOnly=a\"b\"c\r\n"
                              "twoPairs=\"\"a\"\"\r\n"
                              "blanks =   a b   \r\n"
                              "tabs=\t a \t\r\n"
                              "quotedBlanks=  \" a \"  \r\n"
                              "equals=a=b\r\n"
                              "empty=\r\n"
                              "japanese=\"ゲーム表示\"\r\n"
                              "lf=x\n"
                              "last=y");
  const struct {
    const char* key;
    const char* expected;
  } cases[] = {
      {"plain", "abc"},
      {"quoted", "a"},
      {"open", "\"a"},
      {"closeOnly", "a\""},
      {"emptyQuotes", ""},
      {"oneQuote", "\""},
      {"inner", "a\"b\"c"},
      {"innerOnly", "a\"b\"c"},
      {"twoPairs", "\"a\""},
      {"blanks", "a b"},
      {"tabs", "a"},
      {"quotedBlanks", " a "},
      {"equals", "a=b"},
      {"empty", ""},
      {"japanese", "ゲーム表示"},
      {"lf", "x"},
      {"last", "y"},
      {"missing", "default"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ini.ReadString("Values", c.key, "default"), c.expected);
  }
}

TEST(IniFileReadTest, NamesCompareWithoutAsciiCaseAndSurroundingBlanks) {
  const TempDir dir;
  const IniFile ini = IniWith(dir,
                              "orphan=before any section\r\n"
                              "  [ Game Options ]  \r\n"
                              " \tSpaced Key\t = found\r\n"
                              "Mode=1\r\n"
                              "Mode=second\r\n"
                              "just a line\r\n"
                              "[ア]\r\n"
                              "表=0x5C trail\r\n"
                              "[a‐\r\n"
                              "x=trail ] is no header end\r\n"
                              "[game options]\r\n"
                              "Later=hidden by the first section\r\n");
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Game Options", "Mode", "1"},
      {"GAME OPTIONS", "mode", "1"},
      {" \tgame options\t ", " MODE\t", "1"},
      {"game options", "spaced key", "found"},
      {"game options", "spacedkey", "-"},
      {"gameoptions", "mode", "-"},
      {"game options", "later", "-"},
      {"game options", "just a line", "-"},
      {"ア", "表", "0x5C trail"},
      {"ヂ", "表", "-"},  // 0x83 0x41 and 0x83 0x61 differ only in a trail byte
      {"ア", "x", "trail ] is no header end"},
      {"", "orphan", "-"},
      {"missing", "mode", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), c.expected);
    EXPECT_EQ(ini.ValueExists(c.section, c.key), std::string(c.expected) != "-");
  }
}

TEST(IniFileReadTest, ValuesStopAt2047Bytes) {
  const std::string limit(2047, 'v');
  const struct {
    std::string stored;
    std::string expected;
  } cases[] = {
      {limit, limit},
      {limit + "w", limit},
      {"\"" + limit + "\"", limit},
      {"\"" + limit + "w\"", limit},
      {"  " + std::string(2046, 'v') + "  ", std::string(2046, 'v')},
  };
  const TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.size());
    const IniFile ini = IniWith(dir, "[S]\r\nk=" + c.stored + "\r\n");
    EXPECT_EQ(ini.ReadString("S", "k", ""), c.expected);
  }
}

TEST(IniFileReadTest, IntegersUseTheRuleOrTheDefault) {
  const TempDir dir;
  const IniFile ini = IniWith(dir,
                              "[N]\r\n"
                              "plain=12\r\n"
                              "trailingBlank=1 \r\n"
                              "tabs=\t-3\t\r\n"
                              "quoted=\"12\"\r\n"
                              "quotedBlank=\" 12\"\r\n"
                              "hex=$FFFFFFFF\r\n"
                              "bad=12a\r\n"
                              "tooBig=2147483648\r\n"
                              "empty=\r\n");
  const struct {
    const char* key;
    int expected;
  } cases[] = {
      {"plain", 12}, {"trailingBlank", 1}, {"tabs", -3},   {"quoted", 12}, {"quotedBlank", 12},
      {"hex", -1},   {"bad", 99},          {"tooBig", 99}, {"empty", 99},  {"missing", 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ini.ReadInteger("N", c.key, 99), c.expected);
  }
}

TEST(IniFileReadTest, ListsSectionsAndKeysOnceInFileOrder) {
  const TempDir dir;
  const IniFile ini = IniWith(dir,
                              "lost=1\r\n"
                              "[Alpha]\r\n"
                              "x=1\r\n"
                              "no key here\r\n"
                              "X=2\r\n"
                              "y=3\r\n"
                              "[beta]\r\n"
                              "[ALPHA]\r\n"
                              "z=4\r\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Alpha", "beta"}));
  EXPECT_EQ(ini.ReadSectionKeys("alpha"), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(ini.ReadSectionKeys("Beta").empty());
  EXPECT_TRUE(ini.ReadSectionKeys("gamma").empty());
  EXPECT_TRUE(ini.SectionExists("BETA"));
  EXPECT_FALSE(ini.SectionExists("gamma"));
}

TEST(IniFileReadTest, MissingFileIsEmpty) {
  const TempDir dir;
  const IniFile ini(dir / "missing.ini");
  EXPECT_TRUE(ini.ReadSections().empty());
  EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
  EXPECT_EQ(ini.ReadInteger("S", "k", 7), 7);
  EXPECT_EQ(ini.ReadError(), "");
  EXPECT_NO_THROW(ini.ThrowIfUnreadable());
}

// A file with everything an edit must leave alone: comments, odd spacing, blank lines,
// mixed line ends, Japanese text and a last line without a line end.
const std::string kOriginal =
    "; written by hand\r\n"
    "loose=1\n"
    "\r\n"
    "[Game]\r\n"
    "  Name = \"ゲーム\"  \r\n"
    "; a comment\n"
    "Mode=2\r\n"
    "\r\n"
    "\n"
    "[Empty]\r\n"
    "; nothing yet\r\n"
    "\r\n"
    "[表示]\n"
    "Width\t=640\n"
    "Height=480";

TEST(IniFileWriteTest, EditsChangeOnlyTheirLines) {
  const struct {
    const char* name;
    std::function<void(IniFile&)> edit;
    std::string expected;
  } cases[] = {
      {"new key after the last key", [](IniFile& ini) { ini.WriteString("game", "Added", "1"); },
       ReplaceOnce(kOriginal, "Mode=2\r\n", "Mode=2\r\nAdded=1\r\n")},
      {"existing key keeps its line end",
       [](IniFile& ini) { ini.WriteString("GAME", "MODE", "3"); },
       ReplaceOnce(kOriginal, "Mode=2\r\n", "MODE=3\r\n")},
      {"existing key with an LF line end",
       [](IniFile& ini) { ini.WriteString("表示", "width", "800"); },
       ReplaceOnce(kOriginal, "Width\t=640\n", "width=800\n")},
      {"key before any section is not reached",
       [](IniFile& ini) { ini.WriteString("", "loose", "2"); },
       kOriginal + "\r\n[]\r\nloose=2\r\n"},
      {"integer", [](IniFile& ini) { ini.WriteInteger("Game", "Mode", -5); },
       ReplaceOnce(kOriginal, "Mode=2\r\n", "Mode=-5\r\n")},
      {"value written as given",
       [](IniFile& ini) { ini.WriteString("Game", "Name", " \"新しい\" "); },
       ReplaceOnce(kOriginal, "  Name = \"ゲーム\"  \r\n", "Name= \"新しい\" \r\n")},
      {"first key of a section without keys",
       [](IniFile& ini) { ini.WriteString("Empty", "k", "v"); },
       ReplaceOnce(kOriginal, "[Empty]\r\n", "[Empty]\r\nk=v\r\n")},
      {"new key after an unterminated last line",
       [](IniFile& ini) { ini.WriteString("表示", "Depth", "24"); },
       kOriginal + "\r\nDepth=24\r\n"},
      {"new section", [](IniFile& ini) { ini.WriteString("New", "k", "v"); },
       kOriginal + "\r\n[New]\r\nk=v\r\n"},
      {"delete key", [](IniFile& ini) { ini.DeleteKey(" game ", "NAME"); },
       ReplaceOnce(kOriginal, "  Name = \"ゲーム\"  \r\n", "")},
      {"delete missing key", [](IniFile& ini) { ini.DeleteKey("Game", "Missing"); }, kOriginal},
      {"erase section", [](IniFile& ini) { ini.EraseSection("game"); },
       ReplaceOnce(kOriginal, "[Game]\r\n  Name = \"ゲーム\"  \r\n; a comment\nMode=2\r\n\r\n\n",
                   "")},
      {"erase last section", [](IniFile& ini) { ini.EraseSection("表示"); },
       ReplaceOnce(kOriginal, "[表示]\nWidth\t=640\nHeight=480", "")},
  };
  const TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile ini = IniWith(dir, kOriginal);
    c.edit(ini);
    ini.Save();
    EXPECT_EQ(ReadFile(dir / "test.ini"), c.expected);
  }
}

TEST(IniFileWriteTest, NewSectionStartsOnItsOwnLine) {
  const struct {
    const char* name;
    std::optional<std::string> before;
    std::string expected;
  } cases[] = {
      {"missing file", std::nullopt, "[S]\r\nk=v\r\n"},
      {"empty file", "", "[S]\r\nk=v\r\n"},
      {"unterminated line", "a=1", "a=1\r\n[S]\r\nk=v\r\n"},
      {"LF line end", "[T]\nx=1\n", "[T]\nx=1\n[S]\r\nk=v\r\n"},
      {"blank line at the end", "[T]\r\n\r\n", "[T]\r\n\r\n[S]\r\nk=v\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    if (c.before) WriteFile(dir / "test.ini", *c.before);
    IniFile ini(dir / "test.ini");
    ini.WriteString("S", "k", "v");
    ini.Save();
    EXPECT_EQ(ReadFile(dir / "test.ini"), c.expected);
  }
}

TEST(IniFileWriteTest, NewKeyGoesBeforeTrailingBlankLinesAndOtherLines) {
  const TempDir dir;
  IniFile ini = IniWith(dir, "[S]\r\na=1\r\n; note\r\n\r\n\r\n[T]\r\n");
  ini.WriteString("s", "b", "2");
  ini.WriteString("S", "c", "3");
  ini.Save();
  EXPECT_EQ(ReadFile(dir / "test.ini"), "[S]\r\na=1\r\nb=2\r\nc=3\r\n; note\r\n\r\n\r\n[T]\r\n");
}

TEST(IniFileWriteTest, DeleteAndEraseReachEveryDuplicate) {
  const TempDir dir;
  IniFile ini = IniWith(dir,
                        "top=0\r\n"
                        "[S]\r\nk=1\r\nother=2\r\nK=3\r\n"
                        "[T]\r\nk=4\r\n"
                        "[s]\r\nk=5\r\n");
  ini.DeleteKey("S", "k");
  EXPECT_EQ(ini.ReadString("S", "k", "none"), "none");
  EXPECT_EQ(ini.ReadString("T", "k", "none"), "4");
  ini.EraseSection("S");
  EXPECT_FALSE(ini.SectionExists("s"));
  ini.Save();
  EXPECT_EQ(ReadFile(dir / "test.ini"), "top=0\r\n[T]\r\nk=4\r\n");
}

TEST(IniFileWriteTest, LineBreaksAndNulAreRefused) {
  const std::string original = "[S]\r\nk=v\r\n";
  const std::string bad[] = {"a\rb", "a\nb", std::string("a\0b", 3)};
  const TempDir dir;
  IniFile ini = IniWith(dir, original);
  for (const std::string& text : bad) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_THROW(ini.WriteString(text, "k", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S", text, "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S", "k", text), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("S", "new", text), std::invalid_argument);
    EXPECT_THROW(ini.WriteInteger(text, "k", 1), std::invalid_argument);
    EXPECT_THROW(ini.WriteInteger("S", text, 1), std::invalid_argument);
    EXPECT_THROW(ini.DeleteKey(text, "k"), std::invalid_argument);
    EXPECT_THROW(ini.DeleteKey("S", text), std::invalid_argument);
    EXPECT_THROW(ini.EraseSection(text), std::invalid_argument);
  }
  EXPECT_EQ(ini.ReadString("S", "k", ""), "v");
  EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"S"});
  std::filesystem::remove(dir / "test.ini");
  ini.Save();
  EXPECT_FALSE(std::filesystem::exists(dir / "test.ini")) << "refused edits counted as changes";
}

TEST(IniFileSaveTest, WritesOnlyWhenTheBytesChanged) {
  const TempDir dir;
  const std::string path = dir / "test.ini";
  IniFile ini = IniWith(dir, "[S]\r\nk=v\r\n");
  std::filesystem::remove(path);

  ini.Save();
  ini.WriteString("S", "k", "v");
  ini.DeleteKey("S", "missing");
  ini.EraseSection("missing");
  ini.Save();
  EXPECT_FALSE(std::filesystem::exists(path));

  ini.WriteString("s", "K", "v");  // same value, other spelling: the line changes
  ini.Save();
  EXPECT_EQ(ReadFile(path), "[S]\r\nK=v\r\n");

  std::filesystem::remove(path);
  ini.Save();
  EXPECT_FALSE(std::filesystem::exists(path)) << "saved twice";
}

TEST(IniFileSaveTest, MissingFileIsNotCreatedWithoutChanges) {
  const TempDir dir;
  IniFile ini(dir / "missing.ini");
  ini.Save();
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.ini"));
}

TEST(IniFileSaveTest, UnreadableFileIsNeverOverwritten) {
  const TempDir dir;
  // Reading /proc/self/mem at offset 0 fails with EIO, even for root; a device or a FIFO is
  // no file to read at all.
  const struct {
    std::string path;
    const char* linkTo;  // none: a FIFO
    const char* reason;  // in the player's words
  } cases[] = {
      {dir / "mem.ini", "/proc/self/mem", "ディスクの読み書きに失敗しました。"},
      {dir / "zero.ini", "/dev/zero", "通常のファイルではありません。"},
      {dir / "fifo.ini", nullptr, "通常のファイルではありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.linkTo != nullptr) {
      std::filesystem::create_symlink(c.linkTo, c.path);
    } else {
      ASSERT_EQ(mkfifo(c.path.c_str(), 0600), 0);
    }
    IniFile ini(c.path);
    EXPECT_EQ(ini.ReadString("S", "k", "default"), "default");
    EXPECT_NE(ini.ReadError().find(c.path), std::string::npos) << ini.ReadError();
    try {
      ini.ThrowIfUnreadable();
      ADD_FAILURE() << "read as though it were a file";
    } catch (const FileError& e) {
      EXPECT_EQ(e.what(), ini.ReadError());
      EXPECT_EQ(PlayerText(e),
                "ファイルを読み込めませんでした。\n\r" + c.path + "\n\r理由 : " + c.reason);
    }

    ini.Save();  // nothing changed, nothing to write
    ini.WriteString("S", "k", "v");
    try {
      ini.Save();
      FAIL() << "saved over an unreadable file";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
    if (c.linkTo != nullptr) {
      EXPECT_TRUE(std::filesystem::is_symlink(c.path));
      EXPECT_EQ(std::filesystem::read_symlink(c.path), c.linkTo);
    } else {
      EXPECT_TRUE(std::filesystem::is_fifo(c.path));
    }
  }
}

TEST(IniFileSaveTest, FailedSaveKeepsTheChangesForAnotherTry) {
  const TempDir dir;
  const std::string path = dir / "sub/test.ini";
  IniFile ini(path);
  ini.WriteString("S", "k", "v");
  EXPECT_THROW(ini.Save(), FileError);
  std::filesystem::create_directory(dir / "sub");
  ini.Save();
  EXPECT_EQ(ReadFile(path), "[S]\r\nk=v\r\n");
}

}  // namespace
}  // namespace murek::platform
