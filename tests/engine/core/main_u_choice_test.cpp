// Choices played through the real main loop: the box opens, waits for the player's keys,
// typing or joystick, and closes over the ticks after the answer.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/sely_u.h"
#include "engine/display/jfm_u.h"
#include "platform/desktop/qt_text.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

using platform::InputState;
using test::Script;
using testing::ElementsAre;
using testing::IsEmpty;

QString Qt(std::string_view cp932) { return platform::Cp932ToQString(cp932); }

class ChoiceTest : public testing::Test {
 protected:
  // Starts the engine on a scenario that loads the keyword list, then runs `lines`, and
  // ticks until the first choice waits.
  // Each call starts a fresh engine.
  TMainform& Open(const std::vector<std::string_view>& lines, bool simple = false) {
    engine_.reset();
    engine_ = std::make_unique<test::EngineHarness>();
    std::vector<std::string_view> all{"#START", "KEYWORD_FILE words"};
    all.insert(all.end(), lines.begin(), lines.end());
    all.push_back("END");
    engine_->WriteProgramFile("murek/START.qsn", Script(all));
    engine_->WriteProgramFile("murek/words.kwl",
                              Script({"L", "Secret", "ひみつ", "}", "M", "言葉", "}"}));
    if (simple) engine_->WriteProgramFile("murek/save/game.ini", "[SYSTEM]\r\nDOTPAINT=1\r\n");
    TMainform& form = engine_->Start();
    form.activateWindow();
    test::WaitFor([&form] { return form.isActiveWindow(); });
    ticks_ = 0;
    while (SELECTY->State != TSELECTY::kStateWaiting && ticks_ < 20) Tick();
    engine_->waves.events.clear();
    EXPECT_EQ(form.ErrorCode, 0) << form.ErrorText;
    return form;
  }

  void Tick() {
    engine_->Tick();
    ++ticks_;
  }

  // Key events as the window system sends them to the focused box.
  void Key(int key, const QString& text = {}, QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent event(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(engine_->Form().trueinp, &event);
  }
  void Type(const QString& text) {
    for (const QChar c : text) Key(Qt::Key_unknown, QString(c));
  }
  void Enter() { Key(Qt::Key_Return, "\r"); }

  // Pointer events on the frame, at its pixel (x, y).
  void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::NoButton) {
    QWidget* frame = engine_->Form().centralWidget();
    const QPointF at(x, y);
    QMouseEvent event(type, at, frame->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(frame, &event);
  }
  void Move(int x, int y) { Mouse(QEvent::MouseMove, x, y); }
  void Click(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(QEvent::MouseButtonPress, x, y, button);
    Mouse(QEvent::MouseButtonRelease, x, y, button);
  }
  // Where the pointer is confined, in the frame's pixels.
  std::string ConfinedTo(int x, int top, int height) const {
    const QPoint corner = engine_->Form().centralWidget()->mapToGlobal(QPoint(x, top));
    return "confine " + std::to_string(corner.x()) + " " + std::to_string(corner.y()) + " 1 " +
           std::to_string(height);
  }

  std::vector<std::string> Sounds() const {
    std::vector<std::string> sounds;
    for (const std::string& event : engine_->waves.events) {
      if (event.rfind("play ", 0) == 0) sounds.push_back(event.substr(5));
    }
    return sounds;
  }

  std::unique_ptr<test::EngineHarness> engine_;
  int ticks_ = 0;
};

const std::vector<std::string_view> kBlock = {"SELECT 1 x",    "# 10 はい",  "# 20 いいえ",
                                              "$ 30 秘密 5 L", "! 7 名前 5", "}"};

TEST_F(ChoiceTest, Answers) {
  struct Case {
    std::string typed;  // CP932
    std::vector<std::string> sounds;
    int state;   // after Enter
    int result;  // &1
    std::string flag7;
    int seen5;
  };
  const Case cases[] = {
      {"2", {"ok"}, TSELECTY::kStateChosenEntry, 20, "NASI", 0},
      {"２", {"ok"}, TSELECTY::kStateChosenEntry, 20, "NASI", 0},
      {"1", {"ok"}, TSELECTY::kStateChosenEntry, 10, "NASI", 0},
      {"Secret", {"true"}, TSELECTY::kStateChosenHidden, 30, "NASI", 1},
      {"ひみつ", {"true"}, TSELECTY::kStateChosenHidden, 30, "NASI", 1},
      {"secret", {"ng"}, TSELECTY::kStateWaiting, 0, "NASI", 0},
      {"NASI", {"ng"}, TSELECTY::kStateWaiting, 0, "NASI", 0},
      {"3", {"ng"}, TSELECTY::kStateWaiting, 0, "NASI", 0},
      {"ことわざ", {"true"}, TSELECTY::kStateChosenHidden, 0, "ことわざ", 0},
      {"ことわざだ", {"true"}, TSELECTY::kStateChosenHidden, 0, "ことわざだ", 0},
      {"ことわざです", {"ng"}, TSELECTY::kStateWaiting, 0, "NASI", 0},
      {"こと1", {"ng"}, TSELECTY::kStateWaiting, 0, "NASI", 0},
      {"", {}, TSELECTY::kStateWaiting, 0, "NASI", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TMainform& form = Open(kBlock);
    ASSERT_EQ(SELECTY->State, TSELECTY::kStateWaiting);
    ASSERT_TRUE(form.trueinp->isVisible());
    Type(Qt(c.typed));
    Enter();
    EXPECT_EQ(Sounds(), c.sounds);
    EXPECT_EQ(SELECTY->State, c.state);
    if (c.state == TSELECTY::kStateChosenHidden) {
      EXPECT_EQ(form.NumberFlags[1], c.result);
    }
    EXPECT_EQ(form.StringFlags[7], c.flag7);
    EXPECT_EQ(form.MessageFlags[5], c.seen5);
    EXPECT_EQ(form.trueinp->isVisible(), c.state == TSELECTY::kStateWaiting);
    if (c.state == TSELECTY::kStateWaiting) continue;
    Tick();  // the answer's first step stores a shown entry's value
    EXPECT_EQ(form.NumberFlags[1], c.result);
  }
}

// Alt+Enter is the display key wherever the keyboard is. In the entry box it switches the
// display, in the window and in full screen, and answers nothing: the choice waits on with what
// was typed, and the box keeps the keyboard. (It once answered what was typed, and with the box
// empty did nothing.)
TEST_F(ChoiceTest, AltEnterInTheEntryBoxSwitchesTheDisplayAndNeverAnswers) {
  for (const bool fullScreen : {false, true}) {
    for (const char* typed : {"", "1"}) {
      SCOPED_TRACE(std::string(fullScreen ? "full screen, " : "window, ") + "typed \"" + typed +
                   "\"");
      TMainform& form = Open(kBlock);
      if (fullScreen) form.MN_KAIZOUDO.Click();
      engine_->waves.events.clear();
      Type(Qt(typed));
      test::SystemKey(form, ::Qt::Key_Return, ::Qt::AltModifier);
      Tick();
      EXPECT_EQ(form.isFullScreen(), !fullScreen);
      EXPECT_THAT(Sounds(), ElementsAre("beep")) << "the switch's, and no answer's";
      EXPECT_EQ(SELECTY->State, TSELECTY::kStateWaiting);
      EXPECT_EQ(form.trueinp->text(), Qt(typed));
      EXPECT_EQ(QApplication::focusWidget(), form.trueinp);
      // Enter alone still answers.
      Enter();
      EXPECT_EQ(SELECTY->State,
                *typed == '\0' ? TSELECTY::kStateWaiting : TSELECTY::kStateChosenEntry);
    }
  }
}

TEST_F(ChoiceTest, FreeTextGoesToTheFirstEntryLongEnough) {
  for (const auto& [typed, flag] : {std::pair{"あいうえお", 4}, {"あい", 3}}) {
    TMainform& form = Open({"SELECT 1 x", "! 3 短い 3", "! 4 長い 10", "}"});
    Type(Qt(typed));
    Enter();
    EXPECT_EQ(form.StringFlags[static_cast<std::size_t>(flag)], typed);
    EXPECT_EQ(form.StringFlags[static_cast<std::size_t>(7 - flag)], "NASI");
  }
}

TEST_F(ChoiceTest, ARefusedTextIsSelectedAndTheNextEnterEmptiesTheBoxSilently) {
  TMainform& form = Open(kBlock);
  Type("ng");
  Enter();
  EXPECT_EQ(form.trueinp->selectedText(), "ng");
  Enter();
  EXPECT_EQ(form.trueinp->text(), "");
  EXPECT_THAT(Sounds(), ElementsAre("ng"));
  EXPECT_EQ(SELECTY->State, TSELECTY::kStateWaiting);
}

TEST_F(ChoiceTest, TheBoxTakesAtMost50Cp932Bytes) {
  TMainform& form = Open(kBlock);
  Type(QString(24, QChar(0x3042)) + "abc" + QChar(0x3044));
  EXPECT_EQ(form.trueinp->text().size(), 26);
  EXPECT_EQ(platform::QStringToCp932(form.trueinp->text()).bytes.size(), 50u);
}

TEST_F(ChoiceTest, CursorKeysWrapAndWriteTheDigit) {
  TMainform& form = Open(kBlock);
  const struct {
    int key;
    int cursor;
  } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 1},
               {Qt::Key_Up, 2},   {Qt::Key_Up, 1},   {Qt::Key_Up, 2}};
  for (const auto& step : steps) {
    form.ChoiceCursorStep = 30;
    Key(step.key);
    EXPECT_EQ(SELECTY->Cursor, step.cursor);
    EXPECT_EQ(form.ChoiceCursorStep, 0);
    EXPECT_EQ(form.trueinp->text(), Qt(ChoiceDigits[static_cast<std::size_t>(step.cursor)].second));
  }
  EXPECT_EQ(Sounds(), std::vector<std::string>(6, "beep"));
  Enter();
  Tick();
  EXPECT_EQ(form.NumberFlags[1], 20);
}

TEST_F(ChoiceTest, WithoutNumberedEntriesTheKeysOnlyBeep) {
  TMainform& form = Open({"SELECT 1 x", "! 3 名前 5", "}"});
  Key(Qt::Key_Up);
  Key(Qt::Key_Down);
  EXPECT_EQ(SELECTY->Cursor, 0);
  EXPECT_EQ(form.trueinp->text(), "");
  EXPECT_THAT(Sounds(), ElementsAre("beep", "beep"));
}

TEST_F(ChoiceTest, TheJoystickActsOnceATickAndOnlyOnItsPresses) {
  TMainform& form = Open(kBlock);
  platform::JoystickReading& stick = engine_->joystick.reading;
  stick.y = 30000;
  stick.button2 = true;
  Tick();  // down and button 2 pressed together: only down acts
  EXPECT_EQ(SELECTY->Cursor, 1);
  EXPECT_EQ(SELECTY->State, TSELECTY::kStateWaiting);
  stick.button2 = false;
  Tick();  // button 2 was let go before it acted: it is out of the set now
  EXPECT_EQ(SELECTY->State, TSELECTY::kStateWaiting);
  Tick();  // down held: no second move
  EXPECT_EQ(SELECTY->Cursor, 1);
  stick.y = 0;
  Tick();
  stick.y = -30000;
  Tick();
  EXPECT_EQ(SELECTY->Cursor, 2);
  // A key of the keyboard is no joystick: its state is taken, nothing is sent.
  stick.y = 0;
  Key(Qt::Key_K);
  Tick();
  Key(Qt::Key_K, {}, QEvent::KeyRelease);
  EXPECT_EQ(SELECTY->Cursor, 2);
  EXPECT_THAT(Sounds(), ElementsAre("beep", "beep"));
  stick.button1 = true;
  Tick();  // Enter on "２"
  EXPECT_EQ(form.NumberFlags[1], 20);
  EXPECT_THAT(Sounds(), ElementsAre("beep", "beep", "ok"));
}

TEST_F(ChoiceTest, TheBoxOpensOverEightTicksAndIsGoneOnThe25thAfterTheAnswer) {
  for (const bool simple : {false, true}) {
    SCOPED_TRACE(simple ? "simple drawing" : "animated");
    TMainform& form = Open(kBlock, simple);
    EXPECT_EQ(ticks_, simple ? 1 : 8);
    EXPECT_EQ(QSN->LineIndex, 8);  // after the block's "}"
    EXPECT_EQ(SELECTY->NumberedCount, 2);
    EXPECT_FALSE(form.nmtugisentaku.Enabled());
    // Held through the answer, Z is no press for what follows.
    Key(Qt::Key_Z);
    Type("1");
    Enter();
    const int last = simple ? 1 : 25;
    for (int tick = 1; tick <= last; ++tick) {
      Tick();
      EXPECT_EQ(SELECTY->State, tick == last ? TSELECTY::kStateIdle : TSELECTY::kStateClosing)
          << tick;
      EXPECT_EQ(JFM->ChoiceFade, tick == last ? 0 : tick + 1) << tick;
      EXPECT_EQ(form.ErrorCode, 0) << tick;
    }
    EXPECT_FALSE(form.DXInput.Has(InputState::Button1));
    Tick();  // the line after the block
    EXPECT_EQ(form.ErrorCode, 204);
    Key(Qt::Key_Z, {}, QEvent::KeyRelease);
  }
}

TEST_F(ChoiceTest, AHiddenEntryFoundIsShownNumberedTheNextTime) {
  TMainform& form = Open({"SELECT 1 x", "$ 30 秘密 5 L", "# 10 はい", "}", "SELECT 2 x",
                          "$ 30 秘密 5 L", "# 10 はい", "}"},
                         true);
  EXPECT_EQ(SELECTY->NumberedCount, 1);
  Type("Secret");
  Enter();
  EXPECT_EQ(form.NumberFlags[1], 30);
  while (SELECTY->State != TSELECTY::kStateWaiting || SELECTY->ResultFlag != 2) Tick();
  EXPECT_EQ(SELECTY->Entries[1].Caption, "１◇秘密");
  EXPECT_EQ(SELECTY->NumberedCount, 2);
  Type("Secret");
  Enter();
  EXPECT_THAT(Sounds(), ElementsAre("true", "select", "ok"));
  Tick();
  EXPECT_EQ(form.NumberFlags[2], 30);
}

// Two numbered entries, drawn at y 244 and 268.
const std::vector<std::string_view> kTwo = {"SELECT 1 x", "# 10 はい", "# 20 いいえ", "}"};

// Rows of two numbered entries at y 244 and 268: x 160-480, 20 pixels high, edges included.
TEST_F(ChoiceTest, ClicksChooseTheNumberedRowUnderThePointer) {
  const struct {
    int x, y, number;
  } cases[] = {
      {160, 244, 1}, {480, 263, 1}, {159, 250, 0}, {481, 250, 0}, {300, 243, 0},
      {300, 264, 0}, {300, 268, 2}, {300, 287, 2}, {300, 288, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    TMainform& form = Open(kTwo);
    form.mn_Mousehover.SetChecked(false);
    Click(c.x, c.y);
    EXPECT_EQ(SELECTY->Cursor, c.number);
    EXPECT_EQ(Sounds(),
              c.number == 0 ? std::vector<std::string>{} : std::vector<std::string>{"beep"});
    EXPECT_TRUE(form.trueinp->hasFocus());
    Click(c.x, c.y);
    EXPECT_EQ(SELECTY->State,
              c.number == 0 ? TSELECTY::kStateWaiting : TSELECTY::kStateChosenEntry);
    if (c.number == 0) continue;
    Tick();
    EXPECT_EQ(form.NumberFlags[1], c.number * 10);
  }
}

TEST_F(ChoiceTest, HoverSelectsSoThatOneClickChooses) {
  TMainform& form = Open(kTwo);
  ASSERT_TRUE(form.mn_Mousehover.Checked());
  Move(300, 270);
  Move(310, 280);
  EXPECT_EQ(form.trueinp->text(), Qt("２"));
  EXPECT_EQ(SELECTY->Cursor, 2);
  EXPECT_EQ(form.centralWidget()->cursor().shape(), Qt::PointingHandCursor);
  Move(300, 100);
  EXPECT_EQ(form.centralWidget()->cursor().shape(), Qt::ArrowCursor);
  Click(300, 270);
  EXPECT_THAT(Sounds(), ElementsAre("beep", "ok"));
  EXPECT_EQ(SELECTY->State, TSELECTY::kStateChosenEntry);
}

// A free-text entry drawn between numbered ones: the rows are those drawn.
TEST_F(ChoiceTest, PointerRowsAreTheDrawnRows) {
  TMainform& form = Open({"SELECT 1 x", "# 10 a", "! 3 b 5", "# 20 c", "}"});
  form.mn_Mousehover.SetChecked(false);
  Click(300, 250);  // the free-text entry's row
  EXPECT_EQ(SELECTY->Cursor, 0);
  Click(300, 225);
  EXPECT_EQ(SELECTY->Cursor, 1);
  Click(300, 270);
  Click(300, 270);
  Tick();
  EXPECT_EQ(form.NumberFlags[1], 20);
}

TEST_F(ChoiceTest, MouseAutoConfinesThePointerWhileTheChoiceWaits) {
  TMainform& form = Open(kTwo);
  form.mn_MouseLook.SetChecked(true);
  std::vector<std::string>& pointer = engine_->pointer.events;
  Move(300, 100);
  EXPECT_THAT(pointer, ElementsAre(ConfinedTo(200, 244, 43)));
  // A right click switches the option off and frees the pointer.
  Click(300, 270, Qt::RightButton);
  EXPECT_FALSE(form.mn_MouseLook.Checked());
  EXPECT_THAT(pointer, ElementsAre(ConfinedTo(200, 244, 43), "release"));
  EXPECT_THAT(Sounds(), ElementsAre("beep"));
  Click(300, 270, Qt::RightButton);  // off, it does nothing
  Move(300, 270);
  EXPECT_EQ(pointer.size(), 2u);
  form.mn_MouseLook.SetChecked(true);
  Move(300, 270);
  EXPECT_EQ(pointer.size(), 3u);
  // Losing the focus frees it; the next move sets it again.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(test::WaitFor([&form] { return !form.isActiveWindow(); }));
  EXPECT_EQ(pointer.back(), "release");
  Move(300, 270);
  EXPECT_EQ(pointer.back(), "release");
  form.activateWindow();
  ASSERT_TRUE(test::WaitFor([&form] { return form.isActiveWindow(); }));
  Move(300, 270);
  EXPECT_EQ(pointer.back(), ConfinedTo(200, 244, 43));
  // The answer frees it.
  Enter();
  Tick();
  EXPECT_EQ(pointer.back(), "release");
  EXPECT_EQ(pointer.size(), 6u);
}

TEST_F(ChoiceTest, TheResetFreesThePointerAndNoNumberedEntryNeverConfinesIt) {
  TMainform& form = Open(kTwo);
  form.mn_MouseLook.SetChecked(true);
  Move(300, 250);
  form.ResetGame();
  EXPECT_THAT(engine_->pointer.events, ElementsAre(ConfinedTo(200, 244, 43), "release"));
  TMainform& other = Open({"SELECT 1 x", "! 3 b 5", "}"});
  other.mn_MouseLook.SetChecked(true);
  Move(300, 268);
  EXPECT_THAT(engine_->pointer.events, IsEmpty());
}

}  // namespace
}  // namespace murek
