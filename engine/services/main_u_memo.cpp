// The player's memo and the message history shown beside it, and the smart response that
// copies the last message lines into the memo.
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "engine/core/main_u.h"
#include "engine/core/sely_u.h"
#include "engine/services/memo_file.h"
#include "platform/desktop/qt_text.h"

namespace murek {
namespace {

constexpr int kMemoUpY = 68;
constexpr int kMemoDownY = 368;
constexpr int kMemoWidth = 217;
constexpr int kMemoHeight = 81;

void ScrollToCaret(QPlainTextEdit& box) {
  box.moveCursor(QTextCursor::End);
  box.ensureCursorVisible();
}

// The input method follows the box that has the focus; a box that loses it with hints off has
// none open.
void SetInputMethod(QPlainTextEdit& box, bool open) {
  box.setAttribute(Qt::WA_InputMethodEnabled, open);
  if (open && box.hasFocus()) QGuiApplication::inputMethod()->show();
}

}  // namespace

void TMainform::SetUpMemoPanel() {
  for (QPlainTextEdit* box : {UMEMO, histlist}) {
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->installEventFilter(this);
    DXInput.LeaveKeysTo(*box);
  }
  histlist->setReadOnly(true);
  QPalette light = histlist->palette();
  light.setColor(QPalette::Base, QColor(0xF0, 0xFB, 0xFF));
  histlist->setPalette(light);
  for (QPlainTextEdit* box : {UMEMO, histlist}) box->resize(kMemoWidth, kMemoHeight);
  PlaceMemoPanel(kMemoDownY);
}

bool TMainform::MemoShown() const { return !UMEMO->isHidden(); }

void TMainform::FillHistoryList() {
  histlist->clear();
  QStringList lines;
  for (int n = 1; n <= kHistoryCount; ++n) {
    const int index = (HistoryIndex + n - 1) % kHistoryCount + 1;
    lines.push_back(platform::Cp932ToQString(HistoryLines[static_cast<std::size_t>(index)]));
  }
  histlist->setPlainText(lines.join('\n'));
}

void TMainform::AppendMemoLine(std::string_view line) {
  const QString text = platform::Cp932ToQString(line);
  limitingMemo_ = true;
  UMEMO->appendPlainText(text);
  limitingMemo_ = false;
}

void TMainform::AppendSmartResponse() {
  AppendMemoLine({});
  AppendMemoLine("▼" + DateTimeText());
  for (int back = 5; back >= 0; --back) {
    const int index = (HistoryIndex - back - 1 + kHistoryCount) % kHistoryCount + 1;
    AppendMemoLine("> " + HistoryLines[static_cast<std::size_t>(index)]);
  }
  const int room = static_cast<int>(kMemoLimit) - static_cast<int>(MemoLength());
  AppendMemoLine("――――――――― [ " + std::to_string(room) + " Byte.]");
}

bool TMainform::OpenMemoPanel() {
  if (SELECTY->State == TSELECTY::kStateOpening || SELECTY->State == TSELECTY::kStateClosing ||
      MemoShown())
    return false;
  PlaySound("beep");
  // With a choice waiting the loop runs on, and the choice keeps the keyboard.
  if (SELECTY->State == TSELECTY::kStateIdle) Running = false;
  FillHistoryList();
  return true;
}

void TMainform::mn_memoopenClick(platform::MenuItem&) {
  if (!OpenMemoPanel()) return;
  histlist->show();
  UMEMO->show();
  if (SELECTY->State == TSELECTY::kStateIdle) UMEMO->setFocus();
  ScrollToCaret(*histlist);
}

void TMainform::mn_smartClick(platform::MenuItem&) {
  if (!OpenMemoPanel()) return;
  AppendSmartResponse();
  histlist->show();
  UMEMO->show();
  histlist->setFocus();
  if (SELECTY->State == TSELECTY::kStateIdle) {
    UMEMO->setFocus();
    // Unchecked, the item leaves the input method as the player had it.
    if (nm_resIMEON.Checked()) SetInputMethod(*UMEMO, true);
  }
  ScrollToCaret(*UMEMO);
  ScrollToCaret(*histlist);
}

void TMainform::mn_memocloseClick(platform::MenuItem&) {
  if (!MemoShown()) return;
  PlaySound("beep");
  histlist->setFocus();
  SetInputMethod(*UMEMO, false);
  UMEMO->setFocus();
  SetInputMethod(*histlist, false);
  histlist->hide();
  UMEMO->hide();
  // Typing opens the input method again in a box shown anew.
  for (QPlainTextEdit* box : {UMEMO, histlist}) box->setAttribute(Qt::WA_InputMethodEnabled, true);
  if (SELECTY->State != TSELECTY::kStateIdle) {
    trueinp->setFocus();
    GiveKeyboardBack();
    return;
  }
  GiveKeyboardBack();
  LastTick = platform_.Clock.Milliseconds();
  Running = true;
}

void TMainform::MoveMemoPanel(platform::MenuItem& clicked, platform::MenuItem& partner, int y) {
  if (clicked.Checked()) return;
  PairClick(clicked, partner);
  PlaceMemoPanel(y);
}

void TMainform::PlaceMemoPanel(int y) {
  DXDraw->Place(*UMEMO, QPoint(328, y));
  DXDraw->Place(*histlist, QPoint(96, y));
}

void TMainform::nm_Memo_UpClick(platform::MenuItem& Sender) {
  MoveMemoPanel(Sender, nm_Memo_Doun, kMemoUpY);
}

void TMainform::nm_Memo_DounClick(platform::MenuItem& Sender) {
  MoveMemoPanel(Sender, nm_Memo_Up, kMemoDownY);
}

}  // namespace murek
