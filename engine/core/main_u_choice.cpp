// The choice cursor and the choice input of the main window while a choice waits: the entry
// box's keys, the joystick's poll, the pointer over the numbered rows and its confinement.
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <algorithm>

#include "engine/core/main_u.h"
#include "engine/core/sely_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "platform/desktop/event_guard.h"
#include "platform/desktop/qt_text.h"
#include "platform/sine_table.h"

namespace murek {
namespace {

QString FullWidthDigit(int number) {
  return platform::Cp932ToQString(ChoiceDigits[static_cast<std::size_t>(number)].second);
}

}  // namespace

void TMainform::DrawChoiceCursor() {
  const TSELECTY& selecty = *SELECTY;
  if (selecty.Cursor == 0) return;
  TJFM& jfm = *JFM;
  // The band of numbered rows is erased from the finished box; only the row the cursor was
  // drawn on differs from it, and everything the cursor draws stays inside its row.
  if (choiceCursorRow_ >= 0) {
    jfm.DrawToScreen(180, choiceCursorRow_, Rect{180, choiceCursorRow_, 460, choiceCursorRow_ + 20},
                     jfm.WorkBitmap, false);
  }
  const int y = selecty.NumberRow(selecty.Cursor);
  choiceCursorRow_ = y;
  int frame = 7;
  if (ChoiceCursorStep < 64) {
    const int s = platform::RoundHalfEven(275 * platform::TableSine(ChoiceCursorStep));
    const Rect spark{1, 3, 2, 4};
    jfm.DrawToScreen(180 + s, y + 17, spark, jfm.SelAlpha, false);
    jfm.DrawToScreen(458 - s, y + 2, spark, jfm.SelAlpha, false);
    frame = std::min(ChoiceCursorStep, 7);
    ++ChoiceCursorStep;
  }
  jfm.DrawToScreen(181, y, Rect{20 * frame, 20, 20 * frame + 20, 40}, jfm.SelAlpha, true);
  jfm.DrawToScreen(180, y, Rect{0, 0, 280, 20}, jfm.SelAlpha, true);
}

void TMainform::PollChoiceInput() {
  using platform::InputState;
  DXInput.Update();
  for (const auto& [state, key] : {std::pair{InputState::Up, int{Qt::Key_Up}},
                                   std::pair{InputState::Down, int{Qt::Key_Down}}}) {
    if (!DXInput.Consume(state)) continue;
    if (DXInput.JoystickHolds(state)) trueinpKeyDown(key);
    return;
  }
  // A joystick button acts on its press, as the directions do.
  for (const InputState button : {InputState::Button2, InputState::Button1}) {
    if (!DXInput.Has(button) || !DXInput.JoystickHolds(button)) continue;
    DXInput.Consume(button);
    char enter = '\r';
    trueinpKeyPress(enter);
    return;
  }
}

void TMainform::trueinpKeyDown(int Key) {
  if (Phase <= kPhaseLoadScenario || (Key != Qt::Key_Up && Key != Qt::Key_Down)) return;
  TSELECTY& selecty = *SELECTY;
  PlaySound("beep");
  const int count = selecty.NumberedCount;
  if (count == 0) return;
  if (Key == Qt::Key_Down) {
    selecty.Cursor = selecty.Cursor >= count ? 1 : selecty.Cursor + 1;
  } else {
    selecty.Cursor = selecty.Cursor <= 1 ? count : selecty.Cursor - 1;
  }
  ChoiceCursorStep = 0;
  trueinp->setText(FullWidthDigit(selecty.Cursor));
}

void TMainform::trueinpKeyPress(char& Key) {
  if (Key != '\r') return;
  Key = 0;
  if (Phase <= kPhaseLoadScenario) return;
  if (trueinp->selectedText() == trueinp->text()) {
    trueinp->clear();
    return;
  }
  TSELECTY& selecty = *SELECTY;
  const std::string text = platform::QStringToCp932(trueinp->text()).bytes;
  const auto matched = [&](const TChoiceEntry& entry) {
    for (std::size_t slot = 1; slot <= TChoiceEntry::kKeywordSlots; ++slot) {
      if (entry.Keywords[slot] == "NASI") return false;
      if (entry.Keywords[slot] == text) return true;
    }
    return false;
  };
  bool accepted = false;
  for (int n = 1; n <= TSELECTY::kEntryCount && !accepted; ++n) {
    const TChoiceEntry& entry = selecty.Entries[static_cast<std::size_t>(n)];
    if (!matched(entry)) continue;
    selecty.Chosen = n;
    accepted = true;
    if (entry.Shown()) {
      PlaySound("ok");
      JFM->ChoiceY = selecty.EntryRow(n);
      selecty.State = TSELECTY::kStateChosenEntry;
    } else {
      PlaySound("true");
      MessageFlags[static_cast<std::size_t>(entry.SeenFlag)] = 1;
      NumberFlags[static_cast<std::size_t>(selecty.ResultFlag)] = entry.Value;
      selecty.State = TSELECTY::kStateChosenHidden;
    }
  }
  if (!accepted && TSELECTY::IsAllDoubleByte(text)) {
    const int characters = static_cast<int>(text.size() / 2);
    for (int n = 1; n <= TSELECTY::kEntryCount && !accepted; ++n) {
      const TChoiceEntry& entry = selecty.Entries[static_cast<std::size_t>(n)];
      if (entry.MaxChars < characters) continue;
      PlaySound("true");
      StringFlags[static_cast<std::size_t>(entry.Value)] = text;
      selecty.State = TSELECTY::kStateChosenHidden;
      accepted = true;
    }
  }
  if (!accepted) {
    PlaySound("ng");
    trueinp->selectAll();
    return;
  }
  CloseChoiceInput();
  histlist->hide();
  UMEMO->hide();
}

void TMainform::SetUpChoiceInput() {
  // On the frame, so that its place does not depend on a menu bar above it.
  trueinp = new QLineEdit(DXDraw);
  trueinp->resize(300, 24);
  DXDraw->Place(*trueinp, QPoint(170, 290));
  trueinp->setFrame(false);
  QFont font("FixedSys");
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(19);
  trueinp->setFont(font);
  trueinp->setValidator(new platform::Cp932Validator(kChoiceInputBytes, trueinp));
  trueinp->installEventFilter(this);
  DXDraw->OnMouseDown = [this](Qt::MouseButton button, int x, int y) {
    FormMouseDown(button, x, y);
  };
  DXDraw->OnMouseMove = [this](int x, int y) { FormMouseMove(x, y); };
  mn_MouseLook.OnClick = [this] { mn_MouseLookClick(mn_MouseLook); };
  mn_Mousehover.OnClick = [this] { mn_MousehoverClick(mn_Mousehover); };
  nmtugisentaku.OnClick = [this] { nmtugisentakuClick(nmtugisentaku); };
}

int TMainform::ChoiceRowAt(int X, int Y) const {
  const TSELECTY& selecty = *SELECTY;
  if (X < 160 || X > 480) return 0;
  for (int number = selecty.NumberedCount; number >= 1; --number) {
    const int y = selecty.NumberRow(number);
    if (Y >= y && Y <= y + 19) return number;
  }
  return 0;
}

void TMainform::FormMouseMove(int X, int Y) {
  if (!started_) return;
  DXDraw->unsetCursor();
  // Only a diagonal move shows the pointer that a key hid: a move along one axis may be the
  // desk's jitter.
  if (X != LastMouseX && Y != LastMouseY) {
    ShowPointer();
    LastMouseX = X;
    LastMouseY = Y;
  }
  AttachMenuAt(Y);
  TSELECTY& selecty = *SELECTY;
  if (selecty.State != TSELECTY::kStateWaiting || selecty.NumberedCount == 0) return;
  TJFM& jfm = *JFM;
  const int top = selecty.NumberRow(1);
  const int bottom = selecty.NumberRow(selecty.NumberedCount) + 20;
  jfm.DrawToScreen(160, top - 1, Rect{160, top - 1, 180, bottom + 3}, jfm.WorkBitmap, false);
  if (const int number = ChoiceRowAt(X, Y)) {
    jfm.DrawToScreen(160, selecty.NumberRow(number), Rect{80, 0, 100, 20}, ZDR->NextIcon, false);
    DXDraw->setCursor(Qt::PointingHandCursor);
    if (mn_Mousehover.Checked() && trueinp->text() != FullWidthDigit(number)) {
      trueinp->setText(FullWidthDigit(number));
      selecty.Cursor = number;
      PlaySound("beep");
      ChoiceCursorStep = 0;
    }
  }
  if (mn_MouseLook.Checked() && isActiveWindow()) {
    const QPoint corner = DXDraw->mapToGlobal(QPoint(200, top));
    platform_.Pointer.Confine(QRect(corner.x(), corner.y(), 1, bottom - 1 - top));
    pointerConfined_ = true;
  }
}

void TMainform::ChoiceMouseDown(Qt::MouseButton Button, int X, int Y) {
  TSELECTY& selecty = *SELECTY;
  if (Button == Qt::RightButton) {
    if (mn_MouseLook.Checked()) mn_MouseLook.Click();
    return;
  }
  const int number = ChoiceRowAt(X, Y);
  if (number == 0) return;
  if (trueinp->text() == FullWidthDigit(number)) {
    char enter = '\r';
    trueinpKeyPress(enter);
    return;
  }
  trueinp->setText(FullWidthDigit(number));
  selecty.Cursor = number;
  PlaySound("beep");
}

void TMainform::mn_MouseLookClick(platform::MenuItem&) {
  PlaySound("beep");
  mn_MouseLook.SetChecked(!mn_MouseLook.Checked());
  if (SELECTY->State == TSELECTY::kStateWaiting && !mn_MouseLook.Checked()) ReleasePointer();
}

void TMainform::ReleasePointer() {
  if (!pointerConfined_) return;
  platform_.Pointer.Release();
  pointerConfined_ = false;
}

void TMainform::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    // Held only while the window is active; the next move sets it again.
    ReleasePointer();
    EndBarKeyboardMode();
  } else if (event->type() == QEvent::WindowStateChange && isMinimized()) {
    EndBarKeyboardMode();
  }
  QMainWindow::changeEvent(event);
}

void TMainform::OpenChoiceInput(bool openInputMethod) {
  choiceCursorRow_ = -1;
  nmtugisentaku.SetEnabled(false);
  trueinp->clear();
  trueinp->show();
  trueinp->setFocus();
  // A hint only: the desktop's input method decides whether it turns on.
  if (openInputMethod) QGuiApplication::inputMethod()->show();
}

bool TMainform::eventFilter(QObject* watched, QEvent* event) {
  const bool menu = qobject_cast<const QMenu*>(watched) != nullptr;
  if (!menu && event->type() == QEvent::ShortcutOverride &&
      IsMenuShortcut(*static_cast<const QKeyEvent*>(event))) {
    // The menu's keys come before the boxes' own, as accelerators do.
    event->ignore();
    return true;
  }
  if ((watched != trueinp && watched != MainMenu && !menu) || event->type() != QEvent::KeyPress) {
    return QMainWindow::eventFilter(watched, event);
  }
  const int key = static_cast<const QKeyEvent*>(event)->key();
  const Qt::KeyboardModifiers modifiers = static_cast<const QKeyEvent*>(event)->modifiers();
  // The display key, not an answer nor a menu's item: the choice waits on with what was typed,
  // and an open menu closes as a click beside it would close it.
  if (IsDisplayKey(key, modifiers)) {
    while (QWidget* const popup = QApplication::activePopupWidget()) popup->close();
    platform::Guarded([&] { FormKeyDown(key, modifiers); });
    return true;
  }
  if (watched != trueinp) return false;
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    platform::Guarded([&] { trueinpKeyDown(key); });
    return false;
  }
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  char enter = '\r';
  platform::Guarded([&] { trueinpKeyPress(enter); });
  return true;
}

void TMainform::CloseChoiceInput() {
  if (!trueinp->isVisible()) return;
  trueinp->clear();
  dummy->show();
  dummy->setFocus();
  // Closing the input method: a box that loses the focus with hints off has none open.
  trueinp->setAttribute(Qt::WA_InputMethodEnabled, false);
  trueinp->setFocus();
  dummy->hide();
  trueinp->hide();
  trueinp->setAttribute(Qt::WA_InputMethodEnabled, true);
  GiveKeyboardBack();
}

}  // namespace murek
