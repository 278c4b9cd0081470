// The player's keys and joystick as the main loop polls them: advancing, skipping, the
// window toggle and IN_KEY.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "engine/display/kotodama_u.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

using platform::InputState;
using testing::ElementsAre;
using testing::IsEmpty;

class InputTest : public testing::Test {
 protected:
  InputTest() : form_(engine_.Start()) {
    form_.Phase = TMainform::kPhaseTitleReturn;
    form_.activateWindow();
    test::WaitFor([this] { return form_.isActiveWindow(); });
    engine_.waves.events.clear();
  }

  // A key event as the window system sends it to the main window.
  void Send(int key, QEvent::Type type, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
            bool autoRepeat = false) {
    QKeyEvent event(type, key, modifiers, {}, autoRepeat);
    QApplication::sendEvent(&form_, &event);
  }
  void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(key, QEvent::KeyPress, modifiers);
  }
  void Release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(key, QEvent::KeyRelease, modifiers);
  }

  std::vector<std::string> Sounds() const {
    std::vector<std::string> sounds;
    for (const std::string& event : engine_.waves.events) {
      if (event.rfind("play ", 0) == 0) sounds.push_back(event.substr(5));
    }
    return sounds;
  }

  test::EngineHarness engine_;
  TMainform& form_;
};

TEST_F(InputTest, CheckAdvanceAnswersByKeysSectionAndWait) {
  enum Layout { kMurek, kMirsk };
  struct Case {
    const char* name;
    std::vector<int> keys;  // held, pressed in this order
    bool seen;
    Layout layout;
    int waitFrames;
    int timerWait;
    int skipToChoice;
    bool advance;
    int skipActive;
    int hideMode;
    bool leftAndButtonsKept;
  };
  const Case cases[] = {
      {"nothing", {}, true, kMurek, 0, 0, 0, false, 0, 0, false},
      {"Z", {Qt::Key_Z}, false, kMurek, 0, 0, 0, true, 0, 0, false},
      {"Space", {Qt::Key_Space}, false, kMurek, 0, 0, 0, true, 0, 0, false},
      {"X", {Qt::Key_X}, false, kMurek, 0, 0, 0, true, 0, 0, false},
      {"Return", {Qt::Key_Return}, false, kMurek, 0, 0, 0, true, 0, 0, false},
      {"L unseen", {Qt::Key_L}, false, kMurek, 0, 0, 0, false, 0, 0, false},
      {"L seen", {Qt::Key_L}, true, kMurek, 0, 0, 0, true, 1, 0, false},
      {"cursor right seen", {Qt::Key_Right}, true, kMirsk, 0, 0, 0, true, 1, 0, false},
      {"Ctrl seen, DOS layout", {Qt::Key_Control}, true, kMirsk, 0, 0, 0, true, 1, 0, false},
      {"Ctrl seen, first layout", {Qt::Key_Control}, true, kMurek, 0, 0, 0, false, 0, 0, false},
      {"Ctrl unseen, DOS layout", {Qt::Key_Control}, false, kMirsk, 0, 0, 0, false, 0, 0, false},
      {"skip to choice", {}, false, kMurek, 0, 0, 1, true, 0, 0, false},
      {"H hides and Z still advances",
       {Qt::Key_H, Qt::Key_Z},
       false,
       kMurek,
       0,
       0,
       0,
       true,
       0,
       1,
       false},
      {"H and Z in a wait", {Qt::Key_H, Qt::Key_Z}, false, kMurek, 5, 0, 0, false, 0, 0, true},
      {"H and Z in a timer wait",
       {Qt::Key_H, Qt::Key_Z},
       false,
       kMurek,
       0,
       1,
       0,
       false,
       0,
       0,
       true},
      {"H and Z, skip to choice",
       {Qt::Key_H, Qt::Key_Z},
       false,
       kMurek,
       0,
       0,
       1,
       false,
       0,
       0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QSN->SeenState = c.seen ? 1 : -1;
    (c.layout == kMirsk ? form_.mn_keyMIRSK : form_.mn_keymurek).SetChecked(true);
    (c.layout == kMirsk ? form_.mn_keymurek : form_.mn_keyMIRSK).SetChecked(false);
    form_.nm_fast.SetChecked(false);
    form_.pop_seenfast.SetChecked(false);
    ZDR->WaitFrames = c.waitFrames;
    ZDR->TimerWaitActive = c.timerWait;
    form_.nmtugisentaku.Tag = c.skipToChoice;
    form_.WindowHideMode = 0;
    form_.SkipActive = 7;
    engine_.waves.events.clear();
    for (const int key : c.keys) Press(key);

    EXPECT_EQ(form_.CheckAdvance(), c.advance);
    EXPECT_EQ(form_.SkipActive, c.skipActive);
    EXPECT_EQ(form_.WindowHideMode, c.hideMode);
    EXPECT_EQ(Sounds(),
              c.hideMode == 1 ? std::vector<std::string>{"beep"} : std::vector<std::string>{});
    EXPECT_EQ(form_.DXInput.Has(InputState::Left), c.leftAndButtonsKept);
    EXPECT_EQ(form_.DXInput.Has(InputState::Button1), c.leftAndButtonsKept);
    // Ctrl in the DOS layout turns fast display of seen scenes on for good.
    const bool fast = c.layout == kMirsk && c.seen && c.keys == std::vector<int>{Qt::Key_Control};
    EXPECT_EQ(form_.nm_fast.Checked(), fast);
    EXPECT_EQ(form_.pop_seenfast.Checked(), fast);

    for (const int key : c.keys) Release(key);
    form_.DXInput.Update();
    form_.DXInput.Consume(InputState::Left);
    form_.DXInput.Consume(InputState::Button1);
  }
}

TEST_F(InputTest, WhatEndsEachWaitOfTheMainLoop) {
  struct Case {
    const char* name;
    int key;  // 0 none
    int messageWait;
    int waitFrames;
    int waitMode;
    int timerWait;
    int clickable;
    int skipFlag;
    bool simple;
    // after the tick
    int messageWaitAfter;
    int waitFramesAfter;
    int timerWaitAfter;
    int flagAfter;
  };
  const Case cases[] = {
      {"message wait, nothing", 0, 1, 0, 0, 0, 0, 0, false, 1, 0, 0, 0},
      {"message wait, Z", Qt::Key_Z, 1, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
      {"page wait, X", Qt::Key_X, 2, 0, 0, 0, 0, 0, false, 0, 0, 0, 0},
      {"timed wait, Z", Qt::Key_Z, 0, 5, 0, 0, 0, 0, false, 0, 4, 0, 0},
      {"wait for advance, nothing", 0, 0, 5, 1, 0, 0, 0, false, 0, 1, 0, 0},
      {"wait for advance, Z", Qt::Key_Z, 0, 5, 1, 0, 0, 0, false, 0, 0, 0, 0},
      {"timed wait or advance, nothing", 0, 0, 5, 2, 0, 0, 0, false, 0, 4, 0, 0},
      {"timed wait or advance, Space", Qt::Key_Space, 0, 5, 2, 0, 0, 0, false, 0, 0, 0, 0},
      {"timer wait, Z", Qt::Key_Z, 0, 0, 0, 1, 0, 0, false, 0, 0, 1, 0},
      {"timer wait with a skip flag, Z", Qt::Key_Z, 0, 0, 0, 1, 0, 9, false, 0, 0, 0, 1},
      {"timer wait with a skip flag, J", Qt::Key_J, 0, 0, 0, 1, 0, 9, false, 0, 0, 1, 0},
      {"timer wait, simple drawing, J", Qt::Key_J, 0, 0, 0, 1, 0, 0, true, 0, 0, 0, 0},
      {"timer wait, simple drawing, Z", Qt::Key_Z, 0, 0, 0, 1, 0, 0, true, 0, 0, 1, 0},
      {"clickable timer wait, Z", Qt::Key_Z, 0, 0, 0, 1, 1, 0, false, 0, 0, 0, 0},
      {"clickable timer wait, J", Qt::Key_J, 0, 0, 0, 1, 1, 0, false, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KOTO->WaitState = c.messageWait;
    ZDR->WaitFrames = c.waitFrames;
    ZDR->WaitMode = c.waitMode;
    ZDR->TimerWaitActive = c.timerWait;
    ZDR->TimerWaitClickable = c.clickable;
    ZDR->TimerWaitStart = engine_.clock.Milliseconds();
    ZDR->TimerWaitLength = 100000;
    form_.SkipFlagNumber = c.skipFlag;
    form_.NumberFlags[9] = 0;
    form_.mn_DrawDot.SetChecked(c.simple);
    if (c.key != 0) Press(c.key);
    engine_.Tick();
    EXPECT_EQ(KOTO->WaitState, c.messageWaitAfter);
    EXPECT_EQ(ZDR->WaitFrames, c.waitFramesAfter);
    EXPECT_EQ(ZDR->TimerWaitActive, c.timerWaitAfter);
    EXPECT_EQ(form_.NumberFlags[9], c.flagAfter);
    if (c.key != 0) Release(c.key);
    form_.FlushInput();
    form_.DXInput.Consume(InputState::Down);
  }
}

TEST_F(InputTest, PressesCountOnceAndHeldSkipsCountAtEveryPoll) {
  QSN->SeenState = 1;
  // A held button advances one message only, auto-repeat or not.
  Press(Qt::Key_Z);
  EXPECT_TRUE(form_.CheckAdvance());
  EXPECT_FALSE(form_.CheckAdvance());
  Send(Qt::Key_Z, QEvent::KeyRelease, Qt::NoModifier, true);
  Send(Qt::Key_Z, QEvent::KeyPress, Qt::NoModifier, true);
  EXPECT_FALSE(form_.CheckAdvance());
  // A second key of the same state held meanwhile is no new press.
  Press(Qt::Key_Space);
  EXPECT_FALSE(form_.CheckAdvance());
  Release(Qt::Key_Z);
  EXPECT_FALSE(form_.CheckAdvance());
  Release(Qt::Key_Space);
  EXPECT_FALSE(form_.CheckAdvance());
  Press(Qt::Key_Space);
  EXPECT_TRUE(form_.CheckAdvance());
  Release(Qt::Key_Space);
  // The keypad's Enter is Return; its digits count whatever Num Lock says.
  Press(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(form_.CheckAdvance());
  Release(Qt::Key_Enter, Qt::KeypadModifier);
  Press(Qt::Key_6, Qt::KeypadModifier);
  EXPECT_TRUE(form_.CheckAdvance());
  EXPECT_TRUE(form_.CheckAdvance());
  EXPECT_EQ(form_.SkipActive, 1);
  Release(Qt::Key_6, Qt::KeypadModifier);
  EXPECT_FALSE(form_.CheckAdvance());
  EXPECT_EQ(form_.SkipActive, 0);
  // The digit row is no keypad.
  Press(Qt::Key_6);
  EXPECT_FALSE(form_.CheckAdvance());
  Release(Qt::Key_6);
  // A tap over before the next poll, as on a slow tick, advances once all the same.
  Press(Qt::Key_Space);
  Release(Qt::Key_Space);
  EXPECT_TRUE(form_.CheckAdvance());
  EXPECT_FALSE(form_.CheckAdvance());
}

TEST_F(InputTest, AWindowWithoutFocusHoldsNothingAndAKeyCountsAgainAtItsNextPress) {
  QSN->SeenState = 1;
  Press(Qt::Key_L);
  Press(Qt::Key_Control);
  EXPECT_TRUE(form_.CheckAdvance());
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(test::WaitFor([this] { return !form_.isActiveWindow(); }));
  engine_.joystick.reading.button1 = true;
  EXPECT_FALSE(form_.CheckAdvance());
  EXPECT_FALSE(form_.DXInput.CtrlHeld());
  const int reads = engine_.joystick.reads;
  form_.DXInput.Update();
  EXPECT_EQ(engine_.joystick.reads, reads);
  engine_.joystick.reading.button1 = false;
  form_.activateWindow();
  ASSERT_TRUE(test::WaitFor([this] { return form_.isActiveWindow(); }));
  // L's release went elsewhere: it is not held until pressed again.
  EXPECT_FALSE(form_.CheckAdvance());
  Press(Qt::Key_L);
  EXPECT_TRUE(form_.CheckAdvance());
}

TEST_F(InputTest, TheHideRequestStaysUntilServedOrItsKeyIsPressedAndReleased) {
  ZDR->WaitFrames = 5;
  form_.DXInput.Put(InputState::Left);
  for (int poll = 0; poll < 3; ++poll) EXPECT_FALSE(form_.CheckAdvance());
  EXPECT_TRUE(form_.DXInput.Has(InputState::Left));
  Press(Qt::Key_H);
  form_.DXInput.Update();
  Release(Qt::Key_H);
  form_.DXInput.Update();
  EXPECT_FALSE(form_.DXInput.Has(InputState::Left));
  // Served by the message wait's poll.
  ZDR->WaitFrames = 0;
  form_.DXInput.Put(InputState::Left);
  EXPECT_FALSE(form_.CheckAdvance());
  EXPECT_EQ(form_.WindowHideMode, 1);
  EXPECT_FALSE(form_.DXInput.Has(InputState::Left));
  EXPECT_THAT(Sounds(), ElementsAre("beep"));
}

TEST_F(InputTest, SkipPollsTakeTheirKeyAndEndTheTransitionOrTheWait) {
  enum Poll { kTransition, kTransitionFlag, kWait, kWaitFlag, kButtons };
  struct Case {
    const char* name;
    Poll poll;
    int key;
    bool acts;
  };
  const Case cases[] = {
      {"transition, Down", kTransition, Qt::Key_J, true},
      {"transition, Z", kTransition, Qt::Key_Z, false},
      {"transition flag, Z", kTransitionFlag, Qt::Key_Z, true},
      {"transition flag, X", kTransitionFlag, Qt::Key_X, true},
      {"transition flag, Down", kTransitionFlag, Qt::Key_Down, false},
      {"wait, Down", kWait, Qt::Key_Down, true},
      {"wait, Space", kWait, Qt::Key_Space, false},
      {"wait flag, Space", kWaitFlag, Qt::Key_Space, true},
      {"wait flag, Return", kWaitFlag, Qt::Key_Return, true},
      {"wait flag, J", kWaitFlag, Qt::Key_J, false},
      {"buttons, Z", kButtons, Qt::Key_Z, true},
      {"buttons, X", kButtons, Qt::Key_X, true},
      {"buttons, L", kButtons, Qt::Key_L, false},
  };
  form_.SkipFlagNumber = 9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JFM->Step = 3;
    ZDR->TimerWaitActive = 1;
    form_.NumberFlags[9] = 0;
    engine_.waves.events.clear();
    Press(c.key);
    bool pressed = false;
    switch (c.poll) {
      case kTransition:
        form_.PollTransitionSkip();
        break;
      case kTransitionFlag:
        form_.PollTransitionSkipFlag();
        break;
      case kWait:
        form_.PollWaitSkip();
        break;
      case kWaitFlag:
        form_.PollWaitSkipFlag();
        break;
      case kButtons:
        pressed = form_.ButtonPressed();
        break;
    }
    const bool transition = c.poll == kTransition || c.poll == kTransitionFlag;
    const bool wait = c.poll == kWait || c.poll == kWaitFlag;
    const bool flag = c.poll == kTransitionFlag || c.poll == kWaitFlag;
    EXPECT_EQ(JFM->Step, c.acts && transition ? 999 : 3);
    EXPECT_EQ(ZDR->TimerWaitActive, c.acts && wait ? 0 : 1);
    EXPECT_EQ(form_.NumberFlags[9], c.acts && flag ? 1 : 0);
    EXPECT_EQ(pressed, c.acts && c.poll == kButtons);
    EXPECT_EQ(Sounds(), c.acts && c.poll != kButtons ? std::vector<std::string>{"beep"}
                                                     : std::vector<std::string>{});
    // What acted was taken: a second poll does nothing.
    if (c.acts) {
      EXPECT_FALSE(form_.ButtonPressed() || form_.DXInput.Has(InputState::Down));
    }
    Release(c.key);
    form_.FlushInput();
    form_.DXInput.Consume(InputState::Down);
  }
}

// The window fade on a screen of grey 160 over a front page of grey 0: level n shows a
// grey between, 160 at level 0 and 0 at level 16.
class FadeTest : public InputTest {
 protected:
  FadeTest() {
    KOTO->WaitState = TKOTO::kWaitClick;
    Paint(*form_.ScreenBitmap, kWindow);
    Paint(ZDR->FrontPage(), kPage);
  }
  static constexpr std::uint8_t kWindow = 160;
  static constexpr std::uint8_t kPage = 0;

  static void Paint(Picture24& picture, std::uint8_t grey) {
    for (int y = 0; y < picture.Height(); ++y) {
      std::fill_n(picture.Row(y), picture.Width() * 3, grey);
    }
  }
  int Grey() const { return form_.ScreenBitmap->Row(240)[320 * 3]; }
  // H pressed and released: the toggle of the next poll.
  void Toggle() {
    Press(Qt::Key_H);
    EXPECT_FALSE(form_.CheckAdvance());
    Release(Qt::Key_H);
    form_.DXInput.Update();
  }
  // The greys of `ticks` fade steps.
  std::vector<int> Steps(int ticks) {
    std::vector<int> greys;
    for (int tick = 0; tick < ticks; ++tick) {
      form_.StepWindowFade();
      greys.push_back(Grey());
    }
    return greys;
  }
};

TEST_F(FadeTest, HidingTakes16TicksAndShowing18TheFirstBlank) {
  Toggle();
  EXPECT_EQ(form_.WindowHideMode, 1);
  const std::vector<int> hiding = Steps(17);
  EXPECT_TRUE(std::is_sorted(hiding.rbegin(), hiding.rend()));
  EXPECT_LT(hiding[0], kWindow);
  EXPECT_GT(hiding[14], kPage);
  EXPECT_EQ(hiding[15], kPage);
  EXPECT_EQ(form_.WindowFadeStep, 17);
  Toggle();
  EXPECT_EQ(form_.WindowHideMode, 2);
  const std::vector<int> showing = Steps(19);
  EXPECT_EQ(showing[0], kPage) << "level 17 draws nothing";
  // Levels 16 down to 1 are those of the hide, backwards.
  EXPECT_TRUE(std::equal(hiding.rbegin() + 1, hiding.rend(), showing.begin() + 1));
  EXPECT_EQ(showing[17], kWindow);
  EXPECT_EQ(form_.WindowFadeStep, -1);
  EXPECT_THAT(Sounds(), ElementsAre("beep", "beep"));
}

TEST_F(FadeTest, AToggleMidFadeReversesFromTheLevelReached) {
  Toggle();
  const std::vector<int> hiding = Steps(6);  // levels 1 to 6
  Toggle();
  EXPECT_EQ(form_.WindowFadeStep, 7);
  const std::vector<int> showing = Steps(7);  // levels 7 down to 1
  EXPECT_EQ(std::vector<int>(showing.begin() + 2, showing.end()),
            std::vector<int>(hiding.rbegin() + 1, hiding.rend()));
}

TEST_F(FadeTest, EveryHideFadesFromTheScreenSavedAtTheFirst) {
  Toggle();
  Steps(16);
  Toggle();
  Steps(18);  // down to level 0, the saved screen again: the step is -1
  Paint(*form_.ScreenBitmap, 90);
  Toggle();
  EXPECT_EQ(Steps(2), (std::vector<int>{90, kWindow})) << "levels -1 and 0";
  // A toggle while showing at step 0, the screen blended at level 1, saves nothing either.
  Steps(16);
  Toggle();
  while (form_.WindowFadeStep > 0) Steps(1);
  EXPECT_NE(Grey(), kWindow);
  Toggle();
  EXPECT_EQ(form_.WindowHideMode, 1);
  EXPECT_EQ(Steps(1), std::vector<int>{kWindow});
}

TEST_F(FadeTest, AnAdvanceWhileHiddenShowsTheSavedScreenAtOnceAndSilently) {
  Toggle();
  Steps(8);
  engine_.waves.events.clear();
  Press(Qt::Key_Z);
  engine_.Tick();
  EXPECT_EQ(KOTO->WaitState, TKOTO::kWaitNone);
  EXPECT_EQ(Grey(), kWindow);
  EXPECT_EQ(form_.WindowHideMode, 0);
  EXPECT_EQ(form_.WindowFadeStep, 0);
  EXPECT_THAT(Sounds(), IsEmpty());
  // The next hide saves the screen as it is then.
  Release(Qt::Key_Z);
  KOTO->WaitState = TKOTO::kWaitClick;
  Paint(*form_.ScreenBitmap, 90);
  Toggle();
  form_.ShowMessageWindow();
  EXPECT_EQ(Grey(), 90);
}

TEST_F(FadeTest, FastOrSimpleDrawingFadesInOneTick) {
  struct Case {
    const char* name;
    bool seen;
    bool fast;
    bool simple;
    bool atOnce;
  };
  const Case cases[] = {
      {"seen and fast", true, true, false, true},
      {"simple drawing", false, false, true, true},
      {"unseen and fast", false, true, false, false},
      {"seen, not fast", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QSN->SeenState = c.seen ? 0 : -1;
    form_.nm_fast.SetChecked(c.fast);
    form_.mn_DrawDot.SetChecked(c.simple);
    Toggle();
    EXPECT_EQ(Steps(1)[0] == kPage, c.atOnce);
    Toggle();
    EXPECT_EQ(Steps(1)[0] == kWindow, c.atOnce);
    form_.ShowMessageWindow();
  }
}

TEST_F(InputTest, WindowKeysByLayoutAndPhase) {
  enum Layout { kMurek, kMirsk };
  enum Effect { kNothing, kHideRequest, kPopup, kSwitch };
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    Layout layout;
    int phase;
    Effect effect;
  };
  const Case cases[] = {
      {"Escape, first layout", Qt::Key_Escape, Qt::NoModifier, kMurek, 330, kPopup},
      {"Shift, first layout", Qt::Key_Shift, Qt::ShiftModifier, kMurek, 330, kHideRequest},
      {"Escape, DOS layout", Qt::Key_Escape, Qt::NoModifier, kMirsk, 210, kHideRequest},
      {"Shift, DOS layout", Qt::Key_Shift, Qt::ShiftModifier, kMirsk, 200, kPopup},
      {"Escape before the game", Qt::Key_Escape, Qt::NoModifier, kMurek, 110, kNothing},
      {"Shift before the game", Qt::Key_Shift, Qt::ShiftModifier, kMurek, 110, kNothing},
      {"H", Qt::Key_H, Qt::NoModifier, kMurek, 330, kNothing},
      {"Return", Qt::Key_Return, Qt::NoModifier, kMirsk, 330, kNothing},
      {"Alt+Return before the game", Qt::Key_Return, Qt::AltModifier, kMurek, 0, kSwitch},
      {"Alt+keypad Enter", Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, kMirsk, 330,
       kSwitch},
  };
  int switches = 0;
  form_.MN_KAIZOUDO.OnClick = [&switches] { ++switches; };
  form_.PopupMenu->addAction("item");
  const QPoint popupAt = form_.frameGeometry().topLeft() + QPoint(220, 160);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form_.mn_keyMIRSK.SetChecked(c.layout == kMirsk);
    form_.mn_keymurek.SetChecked(c.layout == kMurek);
    form_.Phase = c.phase;
    KOTO->IdleFrames = 50;
    form_.FormMouseMove(form_.LastMouseX + 1, form_.LastMouseY + 1);
    switches = 0;
    Press(c.key, c.modifiers);
    EXPECT_EQ(KOTO->IdleFrames, 0);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    EXPECT_EQ(form_.DXInput.Has(InputState::Left), c.effect == kHideRequest);
    EXPECT_EQ(form_.PopupMenu->isVisible(), c.effect == kPopup);
    if (c.effect == kPopup) {
      EXPECT_EQ(form_.PopupMenu->pos(), popupAt);
    }
    EXPECT_EQ(switches, c.effect == kSwitch ? 1 : 0);
    Release(c.key, c.modifiers);
    form_.PopupMenu->hide();
    form_.activateWindow();
    test::WaitFor([this] { return form_.isActiveWindow(); });
    form_.DXInput.Update();
    form_.DXInput.Consume(InputState::Left);
  }
}

TEST_F(InputTest, AltReturnSwitchesTheDisplayAndPressesNoButton) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool button;
  };
  const Case cases[] = {
      {"Return", Qt::Key_Return, Qt::NoModifier, true},
      {"Alt+Return", Qt::Key_Return, Qt::AltModifier, false},
      {"Alt+keypad Enter", Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, false},
      {"Alt+Z", Qt::Key_Z, Qt::AltModifier, true},
  };
  form_.Phase = TMainform::kPhaseMessage;
  form_.MN_KAIZOUDO.OnClick = [] {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Press(c.key, c.modifiers);
    form_.DXInput.Update();
    EXPECT_EQ(form_.DXInput.Has(InputState::Button1) || form_.DXInput.Has(InputState::Button2),
              c.button);
    Release(c.key, c.modifiers);
    form_.DXInput.Update();
    form_.DXInput.Consume(InputState::Button1);
    form_.DXInput.Consume(InputState::Button2);
  }
}

TEST_F(InputTest, ShiftInAnEditBoxIsTheBoxs) {
  form_.Phase = TMainform::kPhaseMessage;
  form_.mn_keymurek.SetChecked(true);
  form_.mn_keyMIRSK.SetChecked(false);
  for (QWidget* box : {static_cast<QWidget*>(form_.UMEMO), static_cast<QWidget*>(form_.trueinp)}) {
    box->show();
    box->setFocus();
    ASSERT_TRUE(test::WaitFor([box] { return box->hasFocus(); }));
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(box, &shift);
    EXPECT_FALSE(form_.DXInput.Has(InputState::Left));
    box->hide();
  }
}

TEST_F(InputTest, AKeyHidesThePointerUntilADiagonalMove) {
  form_.FormMouseMove(100, 100);
  Press(Qt::Key_Z);
  const auto hidden = [] { return QGuiApplication::overrideCursor() != nullptr; };
  EXPECT_TRUE(hidden());
  form_.FormMouseMove(130, 100);
  form_.FormMouseMove(100, 90);  // measured from the move that last showed it
  EXPECT_TRUE(hidden());
  EXPECT_EQ(form_.LastMouseX, 100);
  EXPECT_EQ(form_.LastMouseY, 100);
  form_.FormMouseMove(131, 91);
  EXPECT_FALSE(hidden());
  EXPECT_EQ(form_.LastMouseX, 131);
  EXPECT_EQ(form_.LastMouseY, 91);
  // Many keys, one move.
  Press(Qt::Key_X);
  Press(Qt::Key_K);
  form_.FormMouseMove(140, 95);
  EXPECT_FALSE(hidden());
}

TEST_F(InputTest, ClicksTakeTheFirstCheckThatApplies) {
  constexpr auto kLeft = Qt::LeftButton;
  constexpr auto kRight = Qt::RightButton;
  constexpr auto kMiddle = Qt::MiddleButton;
  struct State {
    int skipToChoice;  // -1: the item disabled
    int waitFrames;
    int waitMode;
    int timer;  // 2: clickable
    int skipFlag;
    int phase;
    bool simple;
    int messageWait;
  };
  struct After {
    int skipToChoice;
    int waitFrames;
    int timer;
    bool step999;
    int messageWait;
    int hideMode;
    bool typedAtOnce;
    int flag;
    bool beep;
  };
  struct Case {
    const char* name;
    State state;
    Qt::MouseButton button;
    int x, y;
    After after;
  };
  const Case cases[] = {
      {"skip mode, right",
       {1, 5, 1, 0, 0, 999, false, 1},
       kRight,
       300,
       200,
       {0, 5, 0, false, 1, 0, false, 0, true}},
      {"bottom-right corner",
       {0, 0, 0, 0, 0, 330, false, 1},
       kLeft,
       601,
       441,
       {1, 0, 0, false, 1, 0, false, 0, true}},
      {"bottom-right corner, item disabled",
       {-1, 0, 0, 0, 0, 330, false, 1},
       kLeft,
       620,
       470,
       {0, 0, 0, false, 1, 0, false, 0, false}},
      {"timed wait",
       {0, 5, 0, 0, 0, 999, false, 0},
       kLeft,
       300,
       200,
       {0, 5, 0, false, 0, 0, false, 0, false}},
      {"wait for advance, right",
       {0, 5, 1, 0, 0, 999, false, 0},
       kRight,
       300,
       200,
       {0, 0, 0, false, 0, 0, false, 0, false}},
      {"timed wait or advance, middle",
       {0, 5, 2, 0, 0, 999, false, 1},
       kMiddle,
       300,
       200,
       {0, 0, 0, false, 1, 0, false, 0, false}},
      {"timer wait",
       {0, 0, 0, 1, 9, 999, false, 0},
       kLeft,
       300,
       200,
       {0, 0, 1, false, 0, 0, false, 0, false}},
      {"clickable timer wait, right",
       {0, 0, 0, 2, 0, 999, false, 0},
       kRight,
       300,
       200,
       {0, 0, 0, false, 0, 0, false, 0, false}},
      {"clickable timer wait, skip flag",
       {0, 0, 0, 2, 9, 999, false, 0},
       kLeft,
       300,
       200,
       {0, 0, 0, false, 0, 0, false, 1, true}},
      {"transition, right",
       {0, 0, 0, 0, 9, 320, false, 1},
       kRight,
       300,
       200,
       {0, 0, 0, false, 1, 0, false, 0, false}},
      {"transition, skip flag",
       {0, 0, 0, 0, 9, 320, false, 0},
       kLeft,
       300,
       200,
       {0, 0, 0, true, 0, 0, false, 1, true}},
      {"transition, simple, middle",
       {0, 0, 0, 0, 0, 320, true, 0},
       kMiddle,
       300,
       200,
       {0, 0, 0, true, 0, 0, false, 0, true}},
      {"transition, neither: on to the message",
       {0, 0, 0, 0, 0, 320, false, 1},
       kLeft,
       300,
       200,
       {0, 0, 0, false, 0, 0, false, 0, false}},
      {"message, right",
       {0, 0, 0, 0, 0, 330, false, 2},
       kRight,
       300,
       200,
       {0, 0, 0, false, 2, 0, false, 0, false}},
      {"message, middle",
       {0, 0, 0, 0, 0, 330, false, 1},
       kMiddle,
       300,
       200,
       {0, 0, 0, false, 1, 1, false, 0, true}},
      {"message, bottom-left corner",
       {0, 0, 0, 0, 0, 330, false, 1},
       kLeft,
       39,
       441,
       {0, 0, 0, false, 1, 1, false, 0, true}},
      {"message, left above the corner",
       {0, 0, 0, 0, 0, 330, false, 2},
       kLeft,
       39,
       440,
       {0, 0, 0, false, 0, 0, false, 0, false}},
      {"message, left right of the corner",
       {0, 0, 0, 0, 0, 330, false, 1},
       kLeft,
       40,
       470,
       {0, 0, 0, false, 0, 0, false, 0, false}},
      {"typing, simple, middle",
       {0, 0, 0, 0, 0, 330, true, 0},
       kMiddle,
       300,
       200,
       {0, 0, 0, false, 0, 0, true, 0, false}},
      {"typing, simple, right",
       {0, 0, 0, 0, 0, 330, true, 0},
       kRight,
       300,
       200,
       {0, 0, 0, false, 0, 0, false, 0, false}},
      {"typing, left",
       {0, 0, 0, 0, 0, 330, false, 0},
       kLeft,
       300,
       200,
       {0, 0, 0, false, 0, 0, false, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const State& in = c.state;
    form_.nmtugisentaku.SetEnabled(in.skipToChoice >= 0);
    form_.nmtugisentaku.Tag =
        in.skipToChoice == 1 ? TMainform::kSkipToChoiceOn : TMainform::kSkipToChoiceOff;
    ZDR->WaitFrames = in.waitFrames;
    ZDR->WaitMode = in.waitMode;
    ZDR->TimerWaitActive = in.timer > 0 ? 1 : 0;
    ZDR->TimerWaitClickable = in.timer == 2 ? 1 : 0;
    form_.SkipFlagNumber = in.skipFlag;
    form_.NumberFlags[9] = 0;
    form_.Phase = in.phase;
    form_.mn_DrawDot.SetChecked(in.simple);
    KOTO->WaitState = in.messageWait;
    JFM->Step = 3;
    form_.FrameCharCount = 0;
    engine_.waves.events.clear();

    form_.FormMouseDown(c.button, c.x, c.y);
    const After& out = c.after;
    EXPECT_EQ(form_.nmtugisentaku.Tag, out.skipToChoice);
    EXPECT_EQ(ZDR->WaitFrames, out.waitFrames);
    EXPECT_EQ(ZDR->TimerWaitActive, out.timer);
    EXPECT_EQ(JFM->Step == 999, out.step999);
    EXPECT_EQ(KOTO->WaitState, out.messageWait);
    EXPECT_EQ(form_.WindowHideMode, out.hideMode);
    EXPECT_EQ(form_.FrameCharCount == -1000, out.typedAtOnce);
    EXPECT_EQ(form_.NumberFlags[9], out.flag);
    EXPECT_EQ(Sounds(), out.beep ? std::vector<std::string>{"beep"} : std::vector<std::string>{});
    form_.ShowMessageWindow();
  }
}

TEST_F(InputTest, SkipToChoiceModeTogglesOnlyWhileTheWindowIsShown) {
  form_.nmtugisentaku.SetEnabled(true);
  form_.WindowHideMode = 1;
  form_.nmtugisentaku.Click();
  EXPECT_EQ(form_.nmtugisentaku.Tag, TMainform::kSkipToChoiceOff);
  EXPECT_THAT(Sounds(), IsEmpty());
  form_.WindowHideMode = 0;
  form_.nmtugisentaku.Click();
  EXPECT_EQ(form_.nmtugisentaku.Tag, TMainform::kSkipToChoiceOn);
  form_.nmtugisentaku.Click();
  EXPECT_EQ(form_.nmtugisentaku.Tag, TMainform::kSkipToChoiceOff);
  const bool hover = form_.mn_Mousehover.Checked();
  form_.mn_Mousehover.Click();
  EXPECT_NE(form_.mn_Mousehover.Checked(), hover);
  EXPECT_THAT(Sounds(), ElementsAre("beep", "beep", "beep"));
}

TEST_F(InputTest, InKeyLeavesTheDirectionsAndTakesTheButtons) {
  Press(Qt::Key_K);
  Press(Qt::Key_Left);
  engine_.joystick.reading.button2 = true;
  form_.NumberFlags[3] = 5;
  form_.InputToFlags(1, 2, 3, 4, 5, 6);
  EXPECT_THAT(std::vector<int>(&form_.NumberFlags[1], &form_.NumberFlags[7]),
              ElementsAre(1, 0, 1, 0, 0, 1));
  form_.InputToFlags(1, 2, 3, 4, 5, 6);
  EXPECT_THAT(std::vector<int>(&form_.NumberFlags[1], &form_.NumberFlags[7]),
              ElementsAre(1, 0, 1, 0, 0, 0));
  EXPECT_EQ(form_.ErrorCode, 0);

  form_.NumberFlags[2] = 7;
  form_.InputToFlags(1, 2, 3, 4, 5, 257);
  EXPECT_EQ(form_.ErrorCode, 1);
  EXPECT_THAT(form_.ErrorText, testing::EndsWith("代入先数字フラグが範囲を超えています( TIRVA )."));
  EXPECT_THAT(std::vector<int>(&form_.NumberFlags[1], &form_.NumberFlags[7]),
              ElementsAre(1, 7, 1, 0, 0, 0));
  EXPECT_THAT(Sounds(), IsEmpty());
}

}  // namespace
}  // namespace murek
