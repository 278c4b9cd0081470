/*
 * Tests the script file layer. SplitPlainScript and SplitScrambledScript turn file bytes into a
 * LineList, FileExtension and LookUpFile decide which file a script name means, and ReadScriptFile
 * and ReadKeywordList read a file of a game folder through a PathResolver. Failures are reported
 * through a code and text pair. Scrambled input is made with test::Scrambled and read back with
 * kGameScrambleKey, so both readers see the same content. The fixture builds a temporary game
 * folder with a murek subfolder and checks the lines, the line index and the error after each
 * read.
 */
#include "scriptfile/script_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "media/scramble.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/script_text.h"
#include "support/test_support.h"

namespace murek {
namespace {

using test::Scrambled;

// The two readers on the same text: they differ only at the edges.
struct ReaderCase {
  // The file content both readers are given.
  std::string_view text;
  // The lines the plain and scrambled readers must produce from text.
  LineList plain;
  LineList scrambled;
};

// The plain reader ends lines at CR or CRLF, keeps a lone LF inside the line, keeps byte 0, and
// stops at the first 0x1A. The scrambled reader also ends lines at a lone LF, treats 0x1A as text,
// and stops at the first byte 0. Neither adds an empty line after a final line end.
const ReaderCase kReaderCases[] = {
    {"A\r\nB\r\n", {"A", "B"}, {"A", "B"}},
    {"A\r\nB", {"A", "B"}, {"A", "B"}},
    {"A\nB\n", {"A\nB\n"}, {"A", "B"}},
    {"A\rB\r", {"A", "B"}, {"A", "B"}},
    {"A\r\rB", {"A", "", "B"}, {"A", "", "B"}},
    {"A\r\n\r\nB", {"A", "", "B"}, {"A", "", "B"}},
    {"A\n\r\nB", {"A\n", "B"}, {"A", "", "B"}},
    {"A\r\n\n", {"A", "\n"}, {"A", ""}},
    {"", {}, {}},
    {"\r\n", {""}, {""}},
    {"\n", {"\n"}, {""}},
    {"A\x1A"
     "B\r\nC",
     {"A"},
     {"A\x1A"
      "B",
      "C"}},
    {"A\r\n\x1A\r\nB", {"A"}, {"A", "\x1A", "B"}},
    {"\x1A", {}, {"\x1A"}},
    {std::string_view("A\0B\r\nC", 6), {std::string("A\0B", 3), "C"}, {"A"}},
    {std::string_view("\0", 1), {std::string("\0", 1)}, {}},
    {"\x83\x5C\x82\xA0\r\n#START", {"\x83\x5C\x82\xA0", "#START"}, {"\x83\x5C\x82\xA0", "#START"}},
};

TEST(ScriptReaders, LineEndsAndFileEnds) {
  for (const auto& c : kReaderCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(SplitPlainScript(std::string(c.text)), c.plain);
    EXPECT_EQ(SplitScrambledScript(Scrambled(std::string(c.text)), kGameScrambleKey), c.scrambled);
  }
}

// The scrambled reader takes its file sixteen bytes at a time: each case again with its line
// ends at every place in a block, alone and with more of the file after a 0.
TEST(ScriptReaders, ScrambledLineEndsAnywhereInALongerFile) {
  // afterZero begins with a byte 0 followed by line ends and filler. The scrambled reader stops at
  // the 0, so appending it must change nothing.
  const std::string afterZero = std::string("\0\r\n\n\r", 5) + std::string(40, 'q');
  for (const auto& c : kReaderCases) {
    // Pad lengths 0 to 33 put the first CR at every offset of a sixteen-byte block, across three
    // blocks.
    for (std::size_t pad = 0; pad < 34; ++pad) {
      const std::string first(pad, 'p');
      // The padding line always comes first, so pad 0 gives an empty first line.
      LineList expected{first};
      for (std::size_t i = 0; i < c.scrambled.size(); ++i) expected.push_back(c.scrambled[i]);
      const std::string text = first + "\r\n" + std::string(c.text);
      for (const std::string& file : {text, text + afterZero}) {
        SCOPED_TRACE(testing::PrintToString(file));
        EXPECT_EQ(SplitScrambledScript(Scrambled(file), kGameScrambleKey), expected);
      }
    }
  }
}

TEST(ScriptReaders, LongLinesHaveNoLimit) {
  const std::string line(100000, 'x');
  // Plain uses CRLF and scrambled a lone LF between two 100000-byte lines.
  EXPECT_EQ(SplitPlainScript(line + "\r\n" + line), (LineList{line, line}));
  EXPECT_EQ(SplitScrambledScript(Scrambled(line + "\n" + line), kGameScrambleKey),
            (LineList{line, line}));
}

// The extension runs from the last dot, but only if no backslash or colon comes after it. A trail
// byte 0x5C inside a double-byte character is not a backslash, and a final dot alone is the
// extension.
TEST(FileExtension, LastDotNotFollowedByAFolderOrDrive) {
  struct Case {
    std::string_view name, extension;
  };
  const Case cases[] = {
      {"START", ""},
      {"START.qsn", ".qsn"},
      {"a.b.QSX", ".QSX"},
      {"dir.v2\\START", ""},
      {"dir\\START.zdx", ".zdx"},
      {"x.qsx:1", ""},
      {"START.", "."},
      // 0x83 0x5C is "ソ": its second byte is no folder separator.
      {"a.\x83\x5C", ".\x83\x5C"},
      {"\x83\x5C.d\\x", ""},
      {"\x83\x5C\\a.qsn", ".qsn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(FileExtension(c.name), c.extension);
  }
}

TEST(LookUpFile, PlainBeforeScrambledAndNamesWithExtensionsUnchanged) {
  struct Case {
    std::string_view name;
    std::vector<std::string> files;  // what exists, as full paths
    std::string_view found;
    bool scrambled;
    std::vector<std::string> tested;
  };
  // base ends in a backslash, the separator game paths use.
  const std::string base = "/g/murek\\";
  // A name without an extension tries .qsn and then .qsx, stops at the first that exists, and
  // comes back bare if neither exists. A name that has an extension comes back unchanged, without
  // any check.
  const Case cases[] = {
      {"START", {base + "START.qsn", base + "START.qsx"}, "START.qsn", false, {base + "START.qsn"}},
      {"START", {base + "START.qsx"}, "START.qsx", true, {base + "START.qsn", base + "START.qsx"}},
      {"START", {}, "START", false, {base + "START.qsn", base + "START.qsx"}},
      {"START.QSX", {}, "START.QSX", true, {}},
      {"start.Qsx", {}, "start.Qsx", true, {}},
      {"START.qsn", {base + "START.qsx"}, "START.qsn", false, {}},
      {"START.txt", {}, "START.txt", false, {}},
      {"\x83\x5C\\A",
       {base + "\x83\x5C\\A.qsx"},
       "\x83\x5C\\A.qsx",
       true,
       {base + "\x83\x5C\\A.qsn", base + "\x83\x5C\\A.qsx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    std::vector<std::string> tested;
    const std::string found =
        LookUpFile(c.name, base, kKelmoExtensions, [&](const std::string& path) {
          tested.push_back(path);
          return std::find(c.files.begin(), c.files.end(), path) != c.files.end();
        });
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(IsScrambledName(found, kKelmoExtensions), c.scrambled);
    EXPECT_EQ(tested, c.tested);
  }
  // The answer depends on the extension set passed in, and on case only as far as that set
  // decides.
  EXPECT_TRUE(IsScrambledName("a.PNX", kPngExtensions));
  EXPECT_FALSE(IsScrambledName("a.pnx", kKelmoExtensions));
}

class ReadScriptFileTest : public testing::Test {
 protected:
  // dir_ is declared before files_, so the folder exists when the resolver is built on it.
  ReadScriptFileTest() : files_(platform::MakeProgramFolder(dir_.Path())) {}

  // Game paths put a backslash after murek, while Shown builds the real path with a slash.
  std::string DataDir() const { return dir_.Path() + "murek\\"; }
  // How an error names the file `name` of the game folder.
  std::string Shown(std::string_view name) const {
    return platform::ShownPath(dir_.Path() + "murek/" + std::string(name));
  }

  // lines_ and lineIndex_ receive the result, and code_ and text_ any error.
  void Read(const std::string& name, ScriptReader reader) {
    ReadScriptFile(files_, DataDir() + name, reader, kGameScrambleKey, {lines_, lineIndex_},
                   {code_, text_});
  }

  test::TempDir dir_;
  platform::PathResolver files_;
  // It starts stale, so each test can see that a read replaces the list.
  LineList lines_{"stale"};
  int lineIndex_ = 9;
  int code_ = 0;
  std::string text_;
};

TEST_F(ReadScriptFileTest, FindsAndReadsBothVariants) {
  // The file is stored as start.QSN yet is found as START.qsn, and Sub/talk.zdx as sub\TALK.zdx,
  // so the resolver matches names without regard to case.
  test::WriteFile(dir_ / "murek/start.QSN", "#START\r\nEND\r\n");
  test::WriteFile(dir_ / "murek/Sub/talk.zdx", Scrambled("#A\n}\n"));
  const auto exists = [&](const std::string& path) { return files_.FileExists(path); };

  const std::string start = LookUpFile("START", DataDir(), kKelmoExtensions, exists);
  EXPECT_EQ(start, "START.qsn");
  Read(start, ScriptReader::Plain);
  EXPECT_EQ(lines_, (LineList{"#START", "END"}));
  EXPECT_EQ(lineIndex_, 0);

  const std::string talk = LookUpFile("sub\\TALK", DataDir(), kPelorExtensions, exists);
  EXPECT_EQ(talk, "sub\\TALK.zdx");
  ASSERT_TRUE(IsScrambledName(talk, kPelorExtensions));
  Read(talk, ScriptReader::Scrambled);
  EXPECT_EQ(lines_, (LineList{"#A", "}"}));
  EXPECT_EQ(code_, 0);
}

TEST_F(ReadScriptFileTest, MissingFileIsErrorTwoWithEmptyList) {
  // A folder named START.qsn sits where the file would be, and it must count as missing.
  test::WriteFile(dir_ / "murek/START.qsn/inside", "a folder is no file");
  for (const auto reader : {ScriptReader::Plain, ScriptReader::Scrambled}) {
    // Both values are reset each round, so the empty list and index 0 come from this read.
    lines_ = {"stale"};
    lineIndex_ = 9;
    Read("START.qsn", reader);
    EXPECT_EQ(code_, 2);
    // The text is the shown path, a blank line, then the fixed message.
    EXPECT_EQ(text_, Shown("START.qsn") + "\n\nゲームスクリプトファイルが見つかりません.");
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(lineIndex_, 0);
  }
}

TEST_F(ReadScriptFileTest, KeywordListsMissingAreErrorOneWhenPlainTwoWhenScrambled) {
  test::WriteFile(dir_ / "murek/words.kwl", "KEY\r\n");
  // Only a missing plain keyword list gets code 1 and its own message. A missing scrambled one
  // gets code 2 and the same message as a missing script.
  const struct {
    const char* name;
    ScriptReader reader;
    int code;
    std::string text;
    LineList lines;
  } cases[] = {
      {"words.kwl", ScriptReader::Plain, 0, "", {"KEY"}},
      {"none.kwl",
       ScriptReader::Plain,
       1,
       Shown("none.kwl") + "\n\nファイルが見つかりません ( key_word_list ) .",
       {}},
      {"none.kwx",
       ScriptReader::Scrambled,
       2,
       Shown("none.kwx") + "\n\nゲームスクリプトファイルが見つかりません.",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lines_ = {"stale"};
    code_ = 0;
    text_.clear();
    ReadKeywordList(files_, DataDir() + c.name, c.reader, kGameScrambleKey, lines_, {code_, text_});
    EXPECT_EQ(code_, c.code);
    EXPECT_EQ(text_, c.text);
    EXPECT_EQ(lines_, c.lines);
  }
}

TEST_F(ReadScriptFileTest, UnreadableFileIsNamed) {
  // Reading /proc/self/mem from its start fails, whoever runs the test; a FIFO or a device
  // is no file to read at all.
  test::WriteFile(dir_ / "murek/keep", "");
  // Each maker creates a name that exists but cannot be read as a file: a link to the process's
  // own memory, a FIFO, or a link to the zero device.
  const struct {
    const char* name;
    std::function<int(const std::string&)> make;
  } cases[] = {
      {"MEM", [](const std::string& path) { return symlink("/proc/self/mem", path.c_str()); }},
      {"FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0600); }},
      {"ZERO", [](const std::string& path) { return symlink("/dev/zero", path.c_str()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plain = std::string(c.name) + ".qsn";
    const std::string scrambled = std::string(c.name) + ".qsx";
    ASSERT_EQ(c.make(dir_ / ("murek/" + plain)), 0);
    ASSERT_EQ(c.make(dir_ / ("murek/" + scrambled)), 0);

    lines_ = {"stale"};
    // A failed plain read writes the file's name to stderr, empties the list and sets no code.
    testing::internal::CaptureStderr();
    Read(plain, ScriptReader::Plain);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr(plain));
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(code_, 0) << "a plain file that cannot be read is no error";

    lines_ = {"stale"};
    // A failed scrambled read throws FileError naming the file instead. The list is still emptied
    // and no code is set.
    try {
      Read(scrambled, ScriptReader::Scrambled);
      ADD_FAILURE() << "no FileError";
    } catch (const platform::FileError& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr(scrambled));
    }
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(code_, 0);
  }
}

}  // namespace
}  // namespace murek
