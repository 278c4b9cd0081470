// Player input of the main window: the polls of the main loop, the window fade and the
// window's own keys.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/sely_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "engine/display/kotodama_u.h"
#include "platform/desktop/event_guard.h"

namespace murek {

using platform::InputState;

bool TMainform::SectionSeen() const { return QSN->SeenState >= 0; }

bool TMainform::FadeAtOnce() const {
  return (SectionSeen() && nm_fast.Checked()) || mn_DrawDot.Checked();
}

bool TMainform::CheckAdvance() {
  bool advance = nmtugisentaku.Tag == kSkipToChoiceOn;
  DXInput.Update();
  SkipActive = 0;
  if (DXInput.CtrlHeld() && mn_keyMIRSK.Checked() && SectionSeen()) {
    advance = true;
    nm_fast.SetChecked(true);
    pop_seenfast.SetChecked(true);
    SkipActive = 1;
  }
  // Right stays in the set: held, it skips at every poll.
  if (SectionSeen() && DXInput.Has(InputState::Right)) {
    advance = true;
    SkipActive = 1;
  }
  if (DXInput.Has(InputState::Left)) {
    if (ZDR->WaitFrames > 0 || ZDR->TimerWaitActive > 0 || nmtugisentaku.Tag == kSkipToChoiceOn) {
      return false;
    }
    ToggleMessageWindow();
  }
  // Both buttons go, whichever answers.
  const bool button1 = DXInput.Consume(InputState::Button1);
  const bool button2 = DXInput.Consume(InputState::Button2);
  return advance || button1 || button2;
}

void TMainform::ToggleMessageWindow() {
  WindowHideMode = WindowHideMode == 1 ? 2 : 1;
  PlaySound("beep");
  DXInput.Consume(InputState::Left);
  // The screen is saved once per hide: a fade passing level 0 on its way back would
  // otherwise save a screen already blended.
  if (!fadeScreenSaved_) {
    JFM->CopyScreenTo(JFM->WorkBitmap);
    fadeScreenSaved_ = true;
    WindowFadeStep = 1;
  }
}

void TMainform::StepWindowFade() {
  if (WindowHideMode == 1) {
    if (WindowFadeStep > 16) return;
    if (FadeAtOnce()) WindowFadeStep = 16;
    JFM->BlendToScreen(BlendBase(JFM->WorkBitmap), 0, 0, BlendOverlay(ZDR->FrontPage()),
                       WindowFadeStep++);
  } else if (WindowHideMode == 2) {
    if (WindowFadeStep < 0) return;
    if (FadeAtOnce()) WindowFadeStep = 0;
    JFM->BlendToScreen(BlendBase(JFM->WorkBitmap), 0, 0, BlendOverlay(ZDR->FrontPage()),
                       WindowFadeStep--);
  }
}

void TMainform::ShowMessageWindow() {
  if (WindowHideMode == 0) return;
  JFM->CopyToScreen(JFM->WorkBitmap);
  ForgetFadeScreen();
}

void TMainform::ForgetFadeScreen() {
  WindowHideMode = 0;
  WindowFadeStep = 0;
  fadeScreenSaved_ = false;
}

bool TMainform::ButtonPressed() {
  DXInput.Update();
  const bool button1 = DXInput.Consume(InputState::Button1);
  const bool button2 = DXInput.Consume(InputState::Button2);
  return button1 || button2;
}

bool TMainform::PollDownSkip() {
  DXInput.Update();
  if (!DXInput.Consume(InputState::Down)) return false;
  PlaySound("beep");
  return true;
}

bool TMainform::PollButtonSkip() {
  DXInput.Update();
  if (!DXInput.Consume(InputState::Button1) && !DXInput.Consume(InputState::Button2)) return false;
  PlaySound("beep");
  NumberFlags[SkipFlagNumber] = 1;
  return true;
}

void TMainform::PollTransitionSkip() {
  if (PollDownSkip()) JFM->Step = 999;
}

void TMainform::PollTransitionSkipFlag() {
  if (PollButtonSkip()) JFM->Step = 999;
}

void TMainform::PollWaitSkip() {
  if (PollDownSkip()) ZDR->TimerWaitActive = 0;
}

void TMainform::PollWaitSkipFlag() {
  if (PollButtonSkip()) ZDR->TimerWaitActive = 0;
}

void TMainform::keyPressEvent(QKeyEvent* event) {
  // Qt hands keys that an edit box or a menu ignored on to the window; those are theirs.
  const QWidget* focus = QApplication::focusWidget();
  if (!platform::MenuHasKeyboard() &&
      (focus == nullptr || focus == this || focus == centralWidget())) {
    platform::Guarded([&] { FormKeyDown(event->key(), event->modifiers()); });
  }
  QMainWindow::keyPressEvent(event);
}

bool TMainform::IsDisplayKey(int Key, Qt::KeyboardModifiers Shift) {
  return (Key == Qt::Key_Return || Key == Qt::Key_Enter) && Shift.testFlag(Qt::AltModifier);
}

void TMainform::FormKeyDown(int Key, Qt::KeyboardModifiers Shift) {
  if (!started_) return;
  KOTO->IdleFrames = 0;
  HidePointer();
  if (IsDisplayKey(Key, Shift)) {
    MN_KAIZOUDO.Click();
    return;
  }
  if (Phase < kPhaseLoadScenario) return;
  if (Key != Qt::Key_Escape && Key != Qt::Key_Shift) return;
  // The two layouts swap the roles of Escape and Shift.
  if ((Key == Qt::Key_Escape) == mn_keyMIRSK.Checked()) {
    DXInput.Put(InputState::Left);
  } else {
    PopupMenu->popup(frameGeometry().topLeft() + QPoint(220, 160));
  }
}

void TMainform::FormMouseDown(Qt::MouseButton Button, int X, int Y) {
  if (!started_) return;
  if (nmtugisentaku.Tag == kSkipToChoiceOn || (X > 600 && Y > 440)) {
    nmtugisentaku.Click();
    return;
  }
  if (ZDR->WaitFrames > 0) {
    if (ZDR->WaitMode == TZDR::kWaitUntilAdvance || ZDR->WaitMode == TZDR::kWaitTimedOrAdvance) {
      ZDR->WaitFrames = 0;
    }
    return;
  }
  if (ZDR->TimerWaitActive > 0) {
    if (ZDR->TimerWaitClickable == 1) {
      if (SkipFlagNumber > 0) {
        PlaySound("beep");
        NumberFlags[SkipFlagNumber] = 1;
      }
      ZDR->TimerWaitActive = 0;
    }
    return;
  }
  if (Phase == kPhaseTransition) {
    if (Button == Qt::RightButton) return;
    if (SkipFlagNumber > 0 || mn_DrawDot.Checked()) {
      PlaySound("beep");
      JFM->Step = 999;
      if (SkipFlagNumber > 0) NumberFlags[SkipFlagNumber] = 1;
      return;
    }
  }
  if (KOTO->WaitState > TKOTO::kWaitNone) {
    if (Button == Qt::MiddleButton || (Button == Qt::LeftButton && X < 40 && Y > 440)) {
      ToggleMessageWindow();
    } else if (Button == Qt::LeftButton) {
      EndMessageWait();
    }
    return;
  }
  if (Phase == kPhaseMessage) {
    if (Button != Qt::RightButton && mn_DrawDot.Checked()) FrameCharCount = -1000;
    return;
  }
  if (SELECTY->State == TSELECTY::kStateWaiting) ChoiceMouseDown(Button, X, Y);
}

void TMainform::nmtugisentakuClick(platform::MenuItem&) {
  if (WindowHideMode != 0) return;
  PlaySound("beep");
  nmtugisentaku.Tag = nmtugisentaku.Tag == kSkipToChoiceOn ? kSkipToChoiceOff : kSkipToChoiceOn;
  ClearSeenMarks();
}

void TMainform::mn_MousehoverClick(platform::MenuItem&) {
  PlaySound("beep");
  mn_Mousehover.SetChecked(!mn_Mousehover.Checked());
}

void TMainform::HidePointer() {
  if (pointerHidden_) return;
  QGuiApplication::setOverrideCursor(Qt::BlankCursor);
  pointerHidden_ = true;
}

void TMainform::ShowPointer() {
  if (!pointerHidden_) return;
  QGuiApplication::restoreOverrideCursor();
  pointerHidden_ = false;
}

void TMainform::FlushInput() {
  DXInput.Update();
  for (const auto state : {InputState::Button1, InputState::Button2, InputState::Right}) {
    DXInput.Consume(state);
  }
  DXInput.Update();
}

}  // namespace murek
