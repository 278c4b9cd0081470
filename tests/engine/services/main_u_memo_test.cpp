/*
 * Tests the main window's memo box and the history ring that feeds it, through the engine harness.
 * HistoryLines is a ring whose newest slot is HistoryIndex. FillHistoryList shows it oldest first
 * in histlist, and the smart response quotes the ring's last six lines into UMEMO under a heading
 * and a byte-count rule. Other cases cover when opening the memo stops the game loop and when
 * closing restarts it, where the keyboard goes afterwards, the input-method switch, and the
 * pop-up's open, close and move items. Box contents are compared as CP932 byte strings, one per
 * line.
 */
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/main_u.h"
#include "engine/core/sely_u.h"
#include "platform/desktop/qt_text.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Splits the box's text on newlines and converts each piece to CP932 bytes, so lines compare with
// the byte literals here; an empty box yields one empty line, not none.
std::vector<std::string> Lines(const QPlainTextEdit& box) {
  std::vector<std::string> lines;
  for (const QString& line : box.toPlainText().split('\n')) {
    lines.push_back(platform::QStringToCp932(line).bytes);
  }
  return lines;
}

class MemoTest : public testing::Test {
 protected:
  // Each test starts in kPhaseKelmo, with no sound events left from startup and the clock at a
  // fixed 9000 ms.
  MemoTest() : form_(engine_.StartInGameFolder()) {
    form_.Phase = TMainform::kPhaseKelmo;
    engine_.waves.events.clear();
    engine_.clock.Set(9000);
  }

  // Sets the newest slot and writes the given text into the given slots; slots not named keep
  // their old text, so a caller that needs a clean ring fills it with empty strings first.
  void History(int index, std::initializer_list<std::pair<int, const char*>> lines) {
    form_.HistoryIndex = index;
    for (const auto& [n, text] : lines) form_.HistoryLines[static_cast<std::size_t>(n)] = text;
  }

  // Declared before form_ so it is built first, since form_ is initialised from
  // engine_.StartInGameFolder().
  test::EngineHarness engine_;
  TMainform& form_;
};

TEST_F(MemoTest, TheHistoryListShowsAllHundredLinesOldestFirst) {
  const struct {
    int index;
    std::size_t first;  // where line 1 of the ring stands in the list
  } cases[] = {{3, 97}, {100, 0}, {1, 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    form_.HistoryLines.fill("");
    for (int n = 1; n <= TMainform::kHistoryCount; ++n) {
      form_.HistoryLines[static_cast<std::size_t>(n)] = "line " + std::to_string(n);
    }
    form_.HistoryIndex = c.index;
    form_.FillHistoryList();
    const std::vector<std::string> lines = Lines(*form_.histlist);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[c.first], "line 1");
    EXPECT_EQ(lines.back(), "line " + std::to_string(c.index));
    EXPECT_EQ(lines.front(), "line " + std::to_string(c.index % 100 + 1));
  }
}

TEST_F(MemoTest, NewLinesWrapRoundTheRingAndStartEmpty) {
  History(100, {{1, "oldest"}, {100, "current"}});
  // Index 100 wraps to 1, and the slot that held the oldest line is emptied before new text is
  // appended to it.
  form_.NewHistoryLine();
  EXPECT_EQ(form_.HistoryIndex, 1);
  EXPECT_EQ(form_.HistoryLines[1], "");
  form_.AppendHistory("あ");
  form_.AppendHistory("い");
  EXPECT_EQ(form_.HistoryLines[1], "あい");
  form_.FillHistoryList();
  const std::vector<std::string> lines = Lines(*form_.histlist);
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[98], "current");
  EXPECT_EQ(lines[99], "あい");
}

TEST_F(MemoTest, TheSmartResponseQuotesTheLastSixLinesUnderADatedHeading) {
  const struct {
    const char* name;
    int index;
    std::initializer_list<std::pair<int, const char*>> lines;
    std::vector<std::string> quoted;
  } cases[] = {
      {"fewer than six lines",
       3,
       {{1, "一"}, {2, "二"}, {3, "三"}},
       {"> ", "> ", "> ", "> 一", "> 二", "> 三"}},
      {"wrapping round",
       2,
       {{97, "a"}, {98, "b"}, {99, "c"}, {100, "d"}, {1, "e"}, {2, "f"}},
       {"> b", "> c", "> d", "> e", "> f"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form_.HistoryLines.fill("");
    // Each case starts from an all-empty ring, so lines of the previous case cannot be quoted.
    History(c.index, c.lines);
    form_.UMEMO->setPlainText(platform::Cp932ToQString("メモ"));
    form_.AppendSmartResponse();
    std::vector<std::string> want = {"メモ", "", "▼2026/12/14 9:05:07"};
    // The wrapping case quotes slots 97 to 100, then 1 and 2: six lines ending at the newest. Its
    // expected list therefore gets "> a" ahead of the five in the table.
    if (c.quoted.size() == 5) want.push_back("> a");
    want.insert(want.end(), c.quoted.begin(), c.quoted.end());
    // Bytes in the file before the rule: CP932 text, CR LF between lines.
    std::size_t bytes = 0;
    // Each line counts its CP932 bytes plus two for CR LF, and the rule shows 32767 less that
    // total without the last CR LF. For nine lines whose text totals 42 bytes, bytes is 60 and the
    // rule reads 32767 - 58 = 32709.
    for (const std::string& line : want) bytes += line.size() + 2;
    want.push_back("――――――――― [ " + std::to_string(32767 - (bytes - 2)) + " Byte.]");
    EXPECT_THAT(Lines(*form_.UMEMO), ElementsAreArray(want));
  }
}

TEST_F(MemoTest, TheSmartResponseGoesInWholePastTheTypingLimit) {
  // A stored memo of 32760 bytes, so the quote appended after it takes the text beyond 32767
  // bytes.
  engine_.WriteProgramFile("murek/save/usermemo.txt", std::string(32760, 'a'));
  form_.LoadSettings();
  History(1, {{1, "最後の行"}});
  form_.AppendSmartResponse();
  const std::vector<std::string> lines = Lines(*form_.UMEMO);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[2], "▼2026/12/14 9:05:07");
  EXPECT_EQ(lines[8], "> 最後の行");
  EXPECT_EQ(lines[0], std::string(32760, 'a'));
  std::size_t bytes = 0;
  for (std::size_t n = 0; n < 9; ++n) bytes += lines[n].size() + 2;
  // The memo line alone brings bytes to 32762 and the rest takes it well past 32769, so the count
  // shown is below zero; the int cast keeps the difference signed.
  EXPECT_EQ(lines[9],
            "――――――――― [ " + std::to_string(32767 - static_cast<int>(bytes - 2)) + " Byte.]");
}

TEST_F(MemoTest, OpeningStopsTheLoopOnlyWithoutAChoiceAndClosingRestartsIt) {
  const struct {
    int choiceState;
    bool opens;
    bool stopsLoop;
  } cases[] = {{TSELECTY::kStateIdle, true, true},
               {TSELECTY::kStateWaiting, true, false},
               {TSELECTY::kStateOpening, false, false},
               {TSELECTY::kStateClosing, false, false}};
  // Both the open command and the smart response are tried in each choice state. The memo opens
  // only with the choice idle or waiting, and it stops the loop only when the choice is idle.
  for (platform::MenuItem* command : {&form_.mn_memoopen, &form_.mn_smart}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.choiceState);
      SELECTY->State = c.choiceState;
      form_.Running = true;
      engine_.waves.events.clear();
      command->Click();
      EXPECT_EQ(form_.UMEMO->isVisible(), c.opens);
      EXPECT_EQ(form_.histlist->isVisible(), c.opens);
      EXPECT_EQ(form_.Running, !c.stopsLoop);
      if (c.opens && c.choiceState == TSELECTY::kStateIdle) {
        EXPECT_EQ(form_.focusWidget(), static_cast<QWidget*>(form_.UMEMO));
      }
      // Asked again while open: refused.
      command->Click();
      // One sound for the open. The refused second click adds none, and nothing sounds when the
      // memo never opened.
      EXPECT_EQ(engine_.waves.events.size(), c.opens ? 1u : 0u);
      // Moves the clock so that a LastTick set on close is told apart from one left over from
      // before.
      engine_.clock.Advance(100);
      form_.mn_memoclose.Click();
      EXPECT_FALSE(form_.UMEMO->isVisible());
      EXPECT_FALSE(form_.histlist->isVisible());
      EXPECT_TRUE(form_.Running);
      EXPECT_EQ(form_.LastTick == engine_.clock.Milliseconds(), c.stopsLoop);
      EXPECT_EQ(engine_.waves.events.size(), c.opens ? 2u : 0u);
    }
  }
  // Puts the choice state back to idle, as each test that changes it does.
  SELECTY->State = TSELECTY::kStateIdle;
}

TEST_F(MemoTest, ClosingWithAChoiceWaitingGivesItsEntryBoxTheKeyboard) {
  form_.OpenChoiceInput(false);
  SELECTY->State = TSELECTY::kStateWaiting;
  form_.mn_memoopen.Click();
  EXPECT_NE(form_.focusWidget(), static_cast<QWidget*>(form_.UMEMO));
  form_.mn_memoclose.Click();
  EXPECT_EQ(form_.focusWidget(), static_cast<QWidget*>(form_.trueinp));
  SELECTY->State = TSELECTY::kStateIdle;
}

// A hidden box that kept the focus would take every key the player typed afterwards, and the
// window's own keys (the pop-up, the display switch) would stop.
TEST_F(MemoTest, NoHiddenBoxKeepsTheKeyboard) {
  const auto windowHasIt = [this] {
    EXPECT_EQ(form_.focusWidget(), static_cast<QWidget*>(&form_));
  };
  for (platform::MenuItem* command : {&form_.mn_memoopen, &form_.mn_smart}) {
    command->Click();
    ASSERT_EQ(form_.focusWidget(), static_cast<QWidget*>(form_.UMEMO));
    form_.mn_memoclose.Click();
    windowHasIt();
  }
  // The entry box, when the choice ends.
  form_.OpenChoiceInput(false);
  ASSERT_EQ(form_.focusWidget(), static_cast<QWidget*>(form_.trueinp));
  form_.CloseChoiceInput();
  windowHasIt();
  // A dialog that closes gives the keyboard back to the window.
  form_.mn_memoopen.Click();
  form_.mn_memoclose.Click();
  form_.about1.Click();
  windowHasIt();
}

TEST_F(MemoTest, TheSmartResponseSwitchesTheInputMethodOnOnlyWhenAsked) {
  for (const bool asked : {true, false}) {
    SCOPED_TRACE(asked);
    form_.nm_resIMEON.SetChecked(asked);
    // The attribute starts opposite to the check, so the result shows whether the smart response
    // changed it.
    form_.UMEMO->setAttribute(Qt::WA_InputMethodEnabled, !asked);
    form_.mn_smart.Click();
    EXPECT_TRUE(form_.UMEMO->testAttribute(Qt::WA_InputMethodEnabled))
        << (asked ? "switched on" : "left as the player had it");
    form_.mn_memoclose.Click();
  }
}

TEST_F(MemoTest, ThePopupOpensOrClosesTheMemoAndMovesIt) {
  form_.pop_memo.Click();
  EXPECT_TRUE(form_.UMEMO->isVisible());
  form_.pop_smart.Click();
  EXPECT_FALSE(form_.UMEMO->isVisible());
  form_.pop_smart.Click();
  EXPECT_TRUE(form_.UMEMO->isVisible());
  EXPECT_THAT(Lines(*form_.UMEMO), testing::Contains("▼2026/12/14 9:05:07"));
  form_.pop_memo.Click();
  EXPECT_FALSE(form_.UMEMO->isVisible());

  const struct {
    bool up;
    int y;
  } moves[] = {{true, 68}, {false, 368}, {true, 68}};
  for (const auto& move : moves) {
    form_.pop_Memomove.Click();
    EXPECT_EQ(form_.nm_Memo_Up.Checked(), move.up);
    EXPECT_EQ(form_.nm_Memo_Doun.Checked(), !move.up);
    EXPECT_EQ(form_.UMEMO->geometry(), QRect(328, move.y, 217, 81));
    EXPECT_EQ(form_.histlist->geometry(), QRect(96, move.y, 217, 81));
  }
  engine_.waves.events.clear();
  // Choosing the place already set plays nothing and leaves the memo where it is.
  form_.nm_Memo_Up.Click();
  EXPECT_THAT(engine_.waves.events, IsEmpty()) << "already up";
  EXPECT_EQ(form_.UMEMO->y(), 68);
}

}  // namespace
}  // namespace murek
