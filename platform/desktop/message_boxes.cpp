#include "platform/desktop/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/desktop/qt_text.h"

namespace murek::platform {
namespace {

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

BoxAnswer ShowBox(std::string_view caption, std::string_view text, BoxIcon icon, BoxButtons buttons,
                  QWidget* parent) {
  QMessageBox box(QtIcon(icon), Cp932ToQString(caption), Cp932ToQString(text),
                  buttons == BoxButtons::Ok ? QMessageBox::Ok : QMessageBox::Yes | QMessageBox::No,
                  parent);
  box.setTextFormat(Qt::PlainText);
  const int result = box.exec();
  if (buttons == BoxButtons::Ok) return BoxAnswer::Ok;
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
