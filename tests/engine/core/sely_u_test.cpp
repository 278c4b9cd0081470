// The choice block's reader and the keyword lists its hidden entries take their words from,
// on a running engine's scenario lines.
#include "engine/core/sely_u.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "support/engine_harness.h"
#include "support/script_text.h"

namespace murek {
namespace {

using test::Repeat;

using test::LinePlace;

// This is also set as QSN->FileName, so LinePlace builds the same prefix the engine does.
constexpr std::string_view kScript = "/g/murek/START.qsn";
constexpr std::string_view kList = "/g/murek/words.kwl";
// The same end-of-file text is used when the block runs out and when a keyword label runs off the
// end of the list.
constexpr std::string_view kEndOfFile =
    "解析がファイルの末端まで達しました. ( SELECT ) .\n"
    "ラベルのあと文を書いていないか、} を定義し忘れています.";

// A block line's error: place, an empty line, its first token, an empty line, the message.
std::string LineError(int line, std::string_view token, std::string_view message) {
  return LinePlace(kScript, line) + "\n" + std::string(token) + "\n\n" + std::string(message);
}

// The keyword list's lines: the label, `count` keywords, "}".
std::vector<std::string> Label(std::string_view label, int count) {
  std::vector<std::string> lines{std::string(label)};
  for (int i = 1; i <= count; ++i) lines.push_back("w" + std::to_string(i));
  lines.push_back("}");
  return lines;
}

class ChoiceBlockTest : public testing::Test {
 protected:
  // The engine is started once per test so that Mainform, QSN and SELECTY exist before Parse fills
  // them.
  ChoiceBlockTest() { engine_.Start(); }

  // Parses the block of `lines`, which follows a SELECT line, with the keyword list `list`.
  int Parse(const std::vector<std::string>& lines, const std::vector<std::string>& list = {}) {
    QSN->FileName = kScript;
    QSN->Lines.clear();
    // "SELECT 1" sits at index 0, where LineIndex starts, so block lines begin at index 1. That is
    // the index the expected errors name.
    QSN->Lines.push_back("SELECT 1");
    for (const std::string& line : lines) QSN->Lines.push_back(line);
    QSN->LineIndex = 0;
    SELECTY->KeywordFile = kList;
    SELECTY->KeywordLines.clear();
    for (const std::string& line : list) SELECTY->KeywordLines.push_back(line);
    // Reset runs after the list is filled. It empties the entries but keeps KeywordLines (see
    // ResetEmptiesTheEntriesButKeepsTheList).
    SELECTY->Reset();
    return SELECTY->ParseBlock();
  }

  // Entries are read from index 1. Entry(1) is the first entry of the block.
  const TChoiceEntry& Entry(int n) const { return SELECTY->Entries[static_cast<std::size_t>(n)]; }

  test::EngineHarness engine_;
};

TEST_F(ChoiceBlockTest, ErrorsNameTheirLineByteForByte) {
  // Twenty-one "あ" make 42 bytes, the longest caption accepted. The added "x" makes 43 bytes.
  const std::string tooLong = Repeat("あ", 21) + "x";
  std::vector<std::string> tenEntries;
  // Nine numbered lines fill every entry, so the tenth line fails even though it is of no kind.
  for (int i = 0; i < 9; ++i) tenEntries.push_back("# " + std::to_string(i) + " a");
  tenEntries.push_back("other");
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::vector<std::string> list;
    int index;  // where TQSN::LineIndex stays
    std::string text;
  };
  const std::vector<Case> cases = {
      {"no closing line",
       {"# 1 a", "// x"},
       {},
       3,
       LinePlace(kScript, 3) + "\n" + kEndOfFile.data()},
      {"a tenth entry line, even one of no kind",
       tenEntries,
       {},
       10,
       LineError(10, "other", "選択定義出来る数(9)をこえています( SELECT ) .")},
      {"a numbered line with only a value",
       {"# 1"},
       {},
       1,
       LineError(1, "#", "引数が足りません( SELECT ) .")},
      {"a free-text line of three tokens",
       {"!x 1 a"},
       {},
       1,
       LineError(1, "!x", "引数が足りません( SELECT ) .")},
      {"a keyword line of four tokens",
       {"# 1 a", "$ 1 a 5"},
       {},
       2,
       LineError(2, "$", "引数が足りません( SELECT ) .")},
      {"a caption of 43 bytes",
       {"# 1 " + tooLong},
       {},
       1,
       LineError(1, "#", "表示選択文字が長すぎます .")},
      {"a long third token on a line of no kind",
       {"x 1 " + tooLong},
       {},
       1,
       LineError(1, "x", "表示選択文字が長すぎます .")},
      {"string flag 0",
       {"! 0 a 5"},
       {},
       1,
       LineError(1, "!", "代入先文字フラグが範囲を超えています( SELECT ).")},
      {"string flag 257",
       {"! 257 a 5"},
       {},
       1,
       LineError(1, "!", "代入先文字フラグが範囲を超えています( SELECT ).")},
      {"a string flag that is no number",
       {"! x a 5"},
       {},
       1,
       LineError(1, "!", "代入先文字フラグが範囲を超えています( SELECT ).")},
      {"a free-text maximum of 0",
       {"! 1 a 0"},
       {},
       1,
       LineError(1, "!", "代入文字数の範囲を超えています( SELECT ).")},
      {"a free-text maximum of 31",
       {"! 1 a 31"},
       {},
       1,
       LineError(1, "!", "代入文字数の範囲を超えています( SELECT ).")},
      {"message flag 0",
       {"$ 1 a 0 L"},
       {"L", "w", "}"},
       1,
       LineError(1, "$", "代入先数字フラグが範囲を超えています( SELECT ).")},
      {"message flag 10001",
       {"$ 1 a 10001 L"},
       {"L", "w", "}"},
       1,
       LineError(1, "$", "代入先数字フラグが範囲を超えています( SELECT ).")},
      {"a label the list lacks",
       {"$ 1 a 5 L"},
       {"M", "w", "}"},
       1,
       std::string(kList) + "\nL\n\nTrue Keyword List のラベルが見つかりません( SELECT ) ."},
      {"a keyword line with no list loaded",
       {"$ 1 a 5 L"},
       {},
       1,
       std::string(kList) + "\nL\n\nTrue Keyword List のラベルが見つかりません( SELECT ) ."},
      {"a label without its closing line",
       {"$ 1 a 5 L"},
       {"x", "L", "w"},
       1,
       LinePlace(kList, 3) + "\n" + kEndOfFile.data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ParseBlock returns -1 on every error and 1 on success.
    EXPECT_EQ(Parse(c.lines, c.list), -1);
    EXPECT_EQ(SELECTY->ErrorText, c.text);
    EXPECT_EQ(QSN->LineIndex, c.index);
  }
}

TEST_F(ChoiceBlockTest, EntriesTakeTheirCaptionsKeywordsAndNumbers) {
  // Message flag 7 marks the "見つけた" entry as found, so it gets a number and the "◇" mark. Entry 2
  // uses flag 6, which is unset, so it stays hidden as "MADA".
  Mainform->MessageFlags[7] = 1;
  // The label compares without regard to case; the keywords keep theirs.
  const std::string longest = Repeat("あ", 21);
  ASSERT_EQ(
      Parse({"// a comment", "", "# 10 はい", "x ignored line", "$ 30 秘密 6 L", "! 12 名前 5",
             "$ 40 見つけた 7 L", "#\t-5\t" + longest, "# x 値なし", "} rest", "END"},
            {"// list", "K", "w", "l", "// skipped", "", "Word \"second token\"", "言葉", "}"}),
      1);
  // Index 11 is "END", the line after "} rest". Text after "}" on the closing line is ignored.
  EXPECT_EQ(QSN->LineIndex, 11);  // the line after the "}" line
  // The counts are 7 for six entries here and 10 for nine entries in the next test.
  EXPECT_EQ(SELECTY->EntryCount, 7);
  EXPECT_EQ(SELECTY->NumberCount, 5);
  EXPECT_EQ(SELECTY->WantIme, 1);
  struct Expected {
    std::string caption;
    std::vector<std::string> keywords;
    int value, seen, longest;
  };
  // Numbers go only to shown numbered entries: はい is 1, the found entry is 2, -5 is 3 and 値なし is
  // 4. The hidden entry and the free-text entry take none. A value that is not a number becomes 0.
  const Expected expected[] = {
      {"１：はい", {"1", "１"}, 10, -1, -1},
      {"MADA", {"Word", "言葉"}, 30, 6, -1},
      {"◆：名前", {}, 12, -1, 5},
      {"２◇見つけた", {"2", "２", "Word", "言葉"}, 40, 7, -1},
      {"３：" + longest, {"3", "３"}, -5, -1, -1},
      {"４：値なし", {"4", "４"}, 0, -1, -1},
      {"NASI", {}, -1, -1, -1},
  };
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    const Expected& e = expected[n - 1];
    const TChoiceEntry& entry = Entry(n);
    EXPECT_EQ(entry.Caption, e.caption);
    EXPECT_EQ(entry.Value, e.value);
    EXPECT_EQ(entry.SeenFlag, e.seen);
    EXPECT_EQ(entry.MaxChars, e.longest);
    for (std::size_t slot = 1; slot <= TChoiceEntry::kKeywordSlots; ++slot) {
      EXPECT_EQ(entry.Keywords[slot], slot <= e.keywords.size() ? e.keywords[slot - 1] : "NASI")
          << slot;
    }
  }
}

TEST_F(ChoiceBlockTest, NineEntriesFitAndFreeTextOpensTheInputMethodOnlyWhenAsked) {
  // With this menu item unchecked, WantIme stays 0 even though the block has a free-text entry.
  Mainform->nm_resIMEON.SetChecked(false);
  std::vector<std::string> lines;
  for (int i = 1; i <= 8; ++i) lines.push_back("# " + std::to_string(i) + " a");
  // A maximum of 30 is the top of the accepted range 1 to 30.
  lines.push_back("! 2 b 30");
  lines.push_back("}");
  EXPECT_EQ(Parse(lines), 1);
  EXPECT_EQ(SELECTY->EntryCount, 10);
  EXPECT_EQ(SELECTY->WantIme, 0);
  EXPECT_EQ(Entry(8).Caption, "８：a");
  EXPECT_EQ(Entry(9).MaxChars, 30);
}

// Slot 32 always stays "NASI": 31 keywords fit a hidden entry and 29 one already found.
TEST_F(ChoiceBlockTest, KeywordSlotsEndAt31) {
  // Flag 9 makes the second entry a found one. Its "1" and "１" take two slots, which leaves 29
  // slots for list words, against 31 for a hidden entry.
  Mainform->MessageFlags[9] = 1;
  const struct {
    std::string line;
    int keywords;
    bool fits;
  } cases[] = {
      {"$ 1 a 8 L", 31, true},
      {"$ 1 a 8 L", 32, false},
      {"$ 1 a 9 L", 29, true},
      {"$ 1 a 9 L", 30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " with " + std::to_string(c.keywords));
    // The list starts "// list" (0), "L" (1), then w1 at 2, so the keyword that overflows, w32 or
    // w30, sits at index 1 + keywords.
    std::vector<std::string> list = Label("L", c.keywords);
    list.insert(list.begin(), "// list");
    if (!c.fits) {
      EXPECT_EQ(Parse({c.line, "}"}, list), -1);
      // The offending keyword is on the list's line 1 + keywords.
      EXPECT_EQ(SELECTY->ErrorText, LinePlace(kList, 1 + c.keywords) + "\n" +
                                        "キーワードに定義できる数の上限をこえています.");
      continue;
    }
    EXPECT_EQ(Parse({c.line, "}"}, list), 1);
    // In the fitting cases the last word lands exactly in slot 31.
    EXPECT_EQ(Entry(1).Keywords[31], "w" + std::to_string(c.keywords));
    EXPECT_EQ(Entry(1).Keywords[32], "NASI");
  }
}

TEST_F(ChoiceBlockTest, ResetEmptiesTheEntriesButKeepsTheList) {
  ASSERT_EQ(Parse({"! 1 a 5", "}"}, {"L", "}"}), 1);
  SELECTY->State = TSELECTY::kStateWaiting;
  SELECTY->Chosen = 1;
  SELECTY->Reset();
  // Reset returns the state, WantIme and Chosen to their idle values and entries to "NASI" and -1.
  // The keyword list and its file name stay.
  EXPECT_EQ(SELECTY->State, TSELECTY::kStateIdle);
  EXPECT_EQ(SELECTY->WantIme, 0);
  EXPECT_EQ(SELECTY->Chosen, 0);
  EXPECT_EQ(Entry(1).Caption, "NASI");
  EXPECT_EQ(Entry(1).Value, -1);
  EXPECT_EQ(Entry(1).MaxChars, -1);
  EXPECT_EQ(SELECTY->KeywordLines.size(), 2u);
  EXPECT_EQ(SELECTY->KeywordFile, kList);
}

TEST(ChoiceTextTest, AllDoubleByte) {
  const struct {
    std::string text;
    bool all;
  } cases[] = {
      {"", true},          {"ことわざ", true}, {"こと1", false},   {"1こと", false},
      {"こと\x82", false}, {"ｱ", false},       {"\xE0\x40", true},
  };
  // A lead byte left without its second byte, a plain digit or a half-width kana makes the result
  // false. The empty string counts as all double-byte.
  for (const auto& c : cases) EXPECT_EQ(TSELECTY::IsAllDoubleByte(c.text), c.all) << c.text;
}

// Which 20-pixel cells of row 100 a caption changed on a black screen.
TEST_F(ChoiceBlockTest, CaptionsDrawOnlyTheirDoubleByteCharactersAlongThePen) {
  // Each double-byte character takes a 20-pixel cell, while a single byte moves the pen 10 pixels
  // and draws nothing. For "a b あ", four single bytes move the pen from 100 to 140.
  const struct {
    std::string caption;
    std::vector<int> cells;  // left edges
  } cases[] = {
      {"１：はい", {100, 120, 140, 160}},
      {"a b あ", {140}},
      // A lead byte that ends the caption is a single byte; any other takes the next byte.
      {"あ\x82", {100}},
      {"\x82"
       "a",
       {100}},
      // Cells beyond the font sheet draw nothing.
      {"\x81\x30あ", {120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    Picture24& screen = *Mainform->ScreenBitmap;
    // The screen is cleared to black first, so any nonzero byte shows a drawn pixel.
    for (int y = 0; y < screen.Height(); ++y) std::fill_n(screen.Row(y), screen.Stride(), 0);
    SELECTY->DrawCaption(100, 100, c.caption);
    std::vector<int> cells;
    for (int x = 0; x < kScreenWidth; x += 20) {
      bool changed = false;
      for (int y = 100; y < 120 && !changed; ++y) {
        // A 20-pixel cell is 60 bytes of the row, at 3 bytes per pixel.
        for (int i = 0; i < 60 && !changed; ++i) changed = screen.Row(y)[x * 3 + i] != 0;
      }
      if (changed) cells.push_back(x);
    }
    EXPECT_EQ(cells, c.cells);
  }
}

}  // namespace
}  // namespace murek
