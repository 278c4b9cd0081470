#include "platform/desktop/message_boxes.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "platform/desktop/qt_text.h"

namespace murek::platform {
namespace {

// Room kept free around a box for the frame the window manager puts on it.
constexpr int kFrameAllowance = 80;
// QMessageBox wraps its text no narrower than this or half the screen.
constexpr int kNarrowestWrap = 420;
// Wider lines read badly.
constexpr int kWidest = 1000;
constexpr int kUnbounded = 1 << 20;

QMessageBox::Icon QtIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information:
      return QMessageBox::Information;
    case BoxIcon::Warning:
      return QMessageBox::Warning;
    case BoxIcon::Error:
      return QMessageBox::Critical;
    case BoxIcon::Question:
      return QMessageBox::Question;
    case BoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// The screen QDialog centres a box on: its parent's, else the pointer's.
QRect AvailableGeometry(const QWidget* parent) {
  QScreen* screen =
      parent != nullptr ? parent->screen() : QGuiApplication::screenAt(QCursor::pos());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen->availableGeometry();
}

// The widest line of `text` and its height when laid out `width` wide, in paragraphs as a text
// document reads plain text: a lone CR ends one too, so "\n\r" leaves an empty line between.
QSize TextSize(const QString& text, const QFont& font, int width, QTextOption::WrapMode wrap) {
  static const QRegularExpression kParagraphEnd(QStringLiteral("\r\n|[\r\n]"));
  QTextOption option;
  option.setWrapMode(wrap);
  qreal widest = 0;
  int lines = 0;
  for (const QString& paragraph : text.split(kParagraphEnd)) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      widest = std::max(widest, line.naturalTextWidth());
      ++lines;
    }
    layout.endLayout();
  }
  return {static_cast<int>(std::ceil(widest)), lines * QFontMetrics(font).lineSpacing()};
}

// Whether `box` may not fit `room`: QMessageBox wraps its text to the screen's width but never
// limits its height, and a word it does not break may take more than the whole width.
bool Outgrows(const QMessageBox& box, const QString& text, const QRect& available, QSize room) {
  const QFont font = box.font();
  const QSize chrome = (box.sizeHint() - TextSize(text, font, kUnbounded, QTextOption::NoWrap))
                           .expandedTo(QSize(0, 0));
  const int narrowest =
      std::max(std::min(available.width() / 2, kNarrowestWrap) - chrome.width(), 1);
  const int longestWord = TextSize(text, font, 0, QTextOption::WordWrap).width();
  const int tallest =
      TextSize(text, font, narrowest, QTextOption::WrapAtWordBoundaryOrAnywhere).height();
  return longestWord + chrome.width() > room.width() || tallest + chrome.height() > room.height();
}

// `box` with its text in a view that scrolls, the whole no bigger than `room`. Returns the
// standard button pressed, or 0 when the box was closed.
int ExecScrolling(const QMessageBox& box, const QString& text, BoxButtons buttons, QSize room) {
  QDialog dialog(box.parentWidget(), box.windowFlags() & ~Qt::MSWindowsFixedSizeDialogHint);
  dialog.setWindowTitle(box.windowTitle());
  auto* const layout = new QGridLayout(&dialog);
  if (!box.iconPixmap().isNull()) {
    auto* const icon = new QLabel(&dialog);
    icon->setPixmap(box.iconPixmap());
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
  }
  auto* const view = new QPlainTextEdit(text, &dialog);
  view->setReadOnly(true);
  view->setFrameShape(QFrame::NoFrame);
  view->viewport()->setAutoFillBackground(false);
  // Long paths have no blank to break at.
  view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(view, 0, 1);
  auto* const row =
      new QDialogButtonBox(buttons == BoxButtons::Ok ? QDialogButtonBox::Ok
                                                     : QDialogButtonBox::Yes | QDialogButtonBox::No,
                           &dialog);
  QObject::connect(row, &QDialogButtonBox::clicked, &dialog,
                   [&](QAbstractButton* pressed) { dialog.done(row->standardButton(pressed)); });
  layout->addWidget(row, 1, 0, 1, layout->columnCount());
  // Enter answers as it does in a QMessageBox.
  QPushButton* const answer =
      row->button(buttons == BoxButtons::Ok ? QDialogButtonBox::Ok : QDialogButtonBox::Yes);
  answer->setDefault(true);
  answer->setFocus();

  const QSize chrome = dialog.sizeHint() - view->sizeHint();
  const int frame = 2 * static_cast<int>(std::ceil(view->document()->documentMargin())) +
                    view->verticalScrollBar()->sizeHint().width();
  const int width =
      std::min({TextSize(text, view->font(), kUnbounded, QTextOption::NoWrap).width() + frame +
                    chrome.width(),
                room.width(), kWidest});
  const int height = TextSize(text, view->font(), width - chrome.width() - frame,
                              QTextOption::WrapAtWordBoundaryOrAnywhere)
                         .height() +
                     frame + chrome.height();
  dialog.resize(width, std::min(height, room.height()));
  return dialog.exec();
}

BoxAnswer ShowBox(std::string_view caption, std::string_view text, BoxIcon icon, BoxButtons buttons,
                  QWidget* parent) {
  QMessageBox box(QtIcon(icon), Cp932ToQString(caption), Cp932ToQString(text),
                  buttons == BoxButtons::Ok ? QMessageBox::Ok : QMessageBox::Yes | QMessageBox::No,
                  parent);
  box.setTextFormat(Qt::PlainText);
  const QString message = box.text();
  const QRect available = AvailableGeometry(parent);
  const QSize room = available.size() - QSize(kFrameAllowance, kFrameAllowance);
  const int result = Outgrows(box, message, available, room)
                         ? ExecScrolling(box, message, buttons, room)
                         : box.exec();
  if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
  // QDialogButtonBox and QMessageBox number their standard buttons alike.
  return result == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

}  // namespace

BoxAnswer QtMessageBoxes::Show(std::string_view caption, std::string_view text, BoxIcon icon,
                               BoxButtons buttons) {
  // A box asked for while a dialog is open is that dialog's: over the program's window, the
  // window manager would lift that window above the dialog.
  QWidget* const dialog = QApplication::activeModalWidget();
  return ShowBox(caption, text, icon, buttons, dialog != nullptr ? dialog : parent_);
}

BoxAnswer QtMessageBoxes::ShowUnowned(std::string_view caption, std::string_view text, BoxIcon icon,
                                      BoxButtons buttons) {
  return ShowBox(caption, text, icon, buttons, nullptr);
}

void QtMessageBoxes::Beep(BoxIcon) { QApplication::beep(); }

}  // namespace murek::platform
