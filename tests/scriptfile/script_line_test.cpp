/*
 * Tests the script line parser. SplitScriptLine and FirstScriptToken break a line into tokens,
 * KeywordEquals compares tokens with ASCII case folding, and FindKeyword numbers a token's row in
 * a command table. FindScriptLabel and FindLabelLine locate the line whose first token equals a
 * label. FindScriptLabel reports a missing label through an ErrorChannel, with a code and a
 * message naming the file and the label, and sets the line index to -1.
 */
#include "scriptfile/script_line.h"

#include <gtest/gtest.h>

namespace murek {
namespace {

struct SplitCase {
  std::string_view line;
  TokenList tokens;
};

// Commas separate tokens and the blanks around them are dropped, and a run of blanks alone also
// separates. A trailing comma adds no token, and a blank line gives the single token //. Inside
// quotes a doubled quote is one quote. A closing quote ends the token without a separator, and an
// unclosed quote runs to the line's end. A quote inside an unquoted token stays as text.
const SplitCase kSplitCases[] = {
    {"A,,B", {"A", "", "B"}},
    {"A , B", {"A", "B"}},
    {"A,", {"A"}},
    {",A", {"", "A"}},
    {",", {""}},
    {" \t ", {"//"}},
    {"", {"//"}},
    {"\"a b\",c", {"a b", "c"}},
    {"\"ab\"cd", {"ab", "cd"}},
    {"\"a\"\"b\"", {"a\"b"}},
    {"ab\"cd", {"ab\"cd"}},
    {"\"abc", {"abc"}},
    // Blanks are every byte from 1 to 32; they separate like spaces.
    {"\x01@WAIT\x1F 10\t,\x02 20", {"@WAIT", "10", "20"}},
    {"A  ,  ,B", {"A", "", "B"}},
    {"A B,C", {"A", "B", "C"}},
    {"A,B,", {"A", "B"}},
    {"A,,", {"A", ""}},
    // A byte 0 ends the line for the tokenizer.
    {std::string_view("A B\0C", 5), {"A", "B"}},
    {std::string_view("\0A", 2), {"//"}},
    {std::string_view("\"a\0b\"", 5), {"a"}},
    // Bytes from 0x80 up never split, nor does the second byte of a double-byte character.
    {"\x83\x5C\x83\x74\x83\x67,\xB1\xB2", {"\x83\x5C\x83\x74\x83\x67", "\xB1\xB2"}},
    {"\"\x83\x5C\"\"x\"", {"\x83\x5C\"x"}},
    {"\x81\x40 x", {"\x81\x40", "x"}},
    // Quoted tokens may be empty and may be followed by another token directly.
    {"\"\",\"\"", {"", ""}},
    {"\"\"\"\"", {"\""}},
    {"\"a\"\"b", {"a\"b"}},
    {"$1,\"NASI\"", {"$1", "NASI"}},
    {"#START extra", {"#START", "extra"}},
};

TEST(SplitScriptLine, TokensAsTheTableGivesThem) {
  // tokens starts stale and is reused across cases, so SplitScriptLine must replace its contents.
  TokenList tokens{"stale"};
  for (const auto& c : kSplitCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
    SplitScriptLine(c.line, tokens);
    EXPECT_EQ(tokens, c.tokens);
    std::string first = "stale";
    // FirstScriptToken must agree with the first token of the full split, including // for a blank
    // line.
    FirstScriptToken(c.line, first);
    EXPECT_EQ(first, c.tokens.front());
  }
}

TEST(KeywordEquals, FoldsOnlyLowerCaseAsciiBytes) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"#START", "#start", true},
      {"@win_open", "@WIN_OPEN", true},
      {"ABC", "ABCD", false},
      {"", "", true},
      {"A", "B", false},
      // Only 0x61-0x7A fold: '{' (0x7B) and '[' (0x5B) differ, and so do 0x60 and 0x40.
      {"{", "[", false},
      {"`", "@", false},
      // Trail bytes fold too: 0x83 0x61 (ャ) matches 0x83 0x41 (ァ).
      {"\x83\x61", "\x83\x41", true},
      {"\x83\x61", "\x83\x42", false},
      // Bytes 0x80 and up compare unchanged.
      {"\xE0", "\xC0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + std::string(c.b));
    EXPECT_EQ(KeywordEquals(c.a, c.b), c.equal);
    // Each case is also checked with the arguments swapped, so the comparison must not depend on
    // their order.
    EXPECT_EQ(KeywordEquals(c.b, c.a), c.equal);
  }
}

TEST(FindKeyword, NumbersTheFirstEqualRowFromOne) {
  struct Interpreter {
    void Run() {}
  };
  // Row 0 is the empty entry, so found rows are numbered from 1 and 0 means not found. The number
  // fields in the rows play no part: @Win_Open finds row 2 although its field is 0.
  const ScriptCommand<Interpreter> table[] = {
      {},  // unused: an empty token finds nothing
      {"@WIN", 1, &Interpreter::Run},
      {"@WIN_OPEN", 0, &Interpreter::Run},
      {"@win", 2, &Interpreter::Run},  // equal to row 1, so never found
  };
  const struct {
    std::string_view token;
    int number;
  } cases[] = {{"@WIN", 1}, {"@win", 1},       {"@Win_Open", 2}, {"@WIN_OPEN_A", 0},
               {"@WI", 0},  {"@WIN_OPEN ", 0}, {"", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(FindKeyword<Interpreter>(table, c.token), c.number) << '"' << c.token << '"';
  }
}

class FindScriptLabelTest : public testing::Test {
 protected:
  // Every call passes the same file name, so each error text begins with it.
  void Find(const LineList& lines, std::string_view label, ScriptLanguage language) {
    FindScriptLabel(lines, label, "C:/game/murek\\START.qsn", language, lineIndex_,
                    ErrorChannel{code_, text_});
  }

  // A successful search must overwrite lineIndex_ and leave code_ and text_ as they were.
  int lineIndex_ = 7;
  int code_ = 0;
  std::string text_ = "untouched";
};

TEST_F(FindScriptLabelTest, RunStartsAfterTheFirstMatchingLine) {
  // Only first tokens are compared, so "#START, extra" at index 1 matches and the run starts at
  // index 2. The quoted #start and the later #START are never reached.
  const LineList lines{"// head", "#START, extra", "  \"#start\"", "#START", "END"};
  Find(lines, "#start", ScriptLanguage::Kelmo);
  EXPECT_EQ(lineIndex_, 2);
  EXPECT_EQ(code_, 0);
  EXPECT_EQ(text_, "untouched");
}

TEST_F(FindScriptLabelTest, AnyFirstTokenCountsAsLabel) {
  // SELECT&1 is the first token at index 1, so the run starts at 2.
  Find({"SET&1,2", "SELECT&1", "x"}, "select&1", ScriptLanguage::Kelmo);
  EXPECT_EQ(lineIndex_, 2);
  // The empty line and the blank line both read as //. The first, at index 0, matches and gives 1.
  Find({"", "  ", "x"}, "//", ScriptLanguage::Pelor);
  EXPECT_EQ(lineIndex_, 1) << "an empty line reads as \"//\"";
}

TEST_F(FindScriptLabelTest, LabelOnTheLastLineGivesTheLineCount) {
  // A match on the last of three lines gives 3, one past the end.
  Find({"a", "b", "#END"}, "#END", ScriptLanguage::Pelor);
  EXPECT_EQ(lineIndex_, 3);
  EXPECT_EQ(code_, 0);
}

TEST_F(FindScriptLabelTest, MissingLabelSetsTheInterpretersError) {
  // A longer token, a shorter token and a label that is not the first token all fail to match.
  Find({"#STARTX", "#STAR", "x #START"}, "#START", ScriptLanguage::Kelmo);
  EXPECT_EQ(lineIndex_, -1);
  // The code depends on the language: 202 for Kelmo here and 103 for Pelor below. The message
  // names the file, the label and the language.
  EXPECT_EQ(code_, 202);
  EXPECT_EQ(text_, "C:/game/murek\\START.qsn\n#START\n\nKELMO : ラベルが見つかりません . ");

  Find({}, "#TALK", ScriptLanguage::Pelor);
  EXPECT_EQ(lineIndex_, -1);
  EXPECT_EQ(code_, 103);
  EXPECT_EQ(text_, "C:/game/murek\\START.qsn\n#TALK\n\nPELOR : ラベルが見つかりません . ");
}

// FindLabelLine returns the matching line's own index, not the one after it, and -1 when nothing
// matches. A quoted first token may contain a blank, and "#a,b" has the first token #a, so "#A,b"
// finds nothing.
TEST(FindLabelLine, ComparesTheFirstTokenWhole) {
  const LineList lines{"\"#A B\" x", "#A", "#a,b"};
  EXPECT_EQ(FindLabelLine(lines, "#A B"), 0);
  EXPECT_EQ(FindLabelLine(lines, "#a"), 1);
  EXPECT_EQ(FindLabelLine(lines, "#A,b"), -1);
}

}  // namespace
}  // namespace murek
