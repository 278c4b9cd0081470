// Message boxes as the player sees them: on the screen, with their buttons in reach.
#include "platform/desktop/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/desktop/qt_text.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

// Shows a box and runs `inspect` on it while it is open; `inspect` answers it.
BoxAnswer WhileOpen(std::string_view text, BoxButtons buttons,
                    const std::function<void(QWidget&)>& inspect) {
  test::EnsureQtApplication();
  bool inspected = false;
  // A zero-delay single shot runs when control reaches an event loop, which here is the modal loop
  // Show enters. The check therefore sees the box while it is open, and its click or close lets
  // Show return.
  QTimer::singleShot(0, [&] {
    QWidget* const box = QApplication::activeModalWidget();
    if (box == nullptr) return;
    inspected = true;
    inspect(*box);
    if (box->isVisible()) box->close();  // a failed inspection must not leave the test waiting
  });
  QtMessageBoxes boxes;
  const BoxAnswer answer = boxes.Show("murek", text, BoxIcon::Error, buttons);
  EXPECT_TRUE(inspected);
  return answer;
}

TEST(MessageBoxesTest, ABoxWithAHugeTextStaysOnTheScreenWithItsButtons) {
  // A path with no blank to break at, then more lines than the screen holds.
  std::string text = "Cannot write /home/player/" + std::string(700, 'x');
  // Forty lines joined by \n\r follow a 700-character word that no wrap can break, so the text
  // fits neither the screen's width nor its height as one plain label.
  for (int file = 0; file < 40; ++file) {
    text += "\n\rsave" + std::to_string(file) + ".dat: permission denied";
  }
  const struct {
    BoxButtons buttons;
    QDialogButtonBox::StandardButton pressed;
    BoxAnswer answer;
  } cases[] = {{BoxButtons::Ok, QDialogButtonBox::Ok, BoxAnswer::Ok},
               {BoxButtons::YesNo, QDialogButtonBox::No, BoxAnswer::No},
               {BoxButtons::YesNo, QDialogButtonBox::Yes, BoxAnswer::Yes}};
  for (const auto& c : cases) {
    const BoxAnswer answer = WhileOpen(text, c.buttons, [&](QWidget& box) {
      // availableGeometry leaves out the desktop's panels, so the box must fit inside the area the
      // player can actually use.
      const QRect screen = box.screen()->availableGeometry();
      EXPECT_TRUE(screen.contains(box.frameGeometry()))
          << box.frameGeometry().width() << "x" << box.frameGeometry().height() << " on "
          << screen.width() << "x" << screen.height();
      QString shown;
      // The text may be shown in labels or in a plain-text editor, so both are gathered and the
      // check holds whichever widget shows it.
      for (const QLabel* label : box.findChildren<QLabel*>()) shown += label->text();
      for (const QPlainTextEdit* edit : box.findChildren<QPlainTextEdit*>()) {
        shown += edit->toPlainText();
      }
      // Finding both the 700 x's and the last file name shows that neither the start nor the end
      // of the text was cut.
      EXPECT_TRUE(shown.contains(QString(700, u'x')) && shown.contains(u"save39.dat"))
          << "the whole text is there to read";
      const auto* const buttons = box.findChild<QDialogButtonBox*>();
      ASSERT_NE(buttons, nullptr);
      ASSERT_NE(buttons->button(c.pressed), nullptr);
      for (const QAbstractButton* button : buttons->buttons()) {
        // mapToGlobal of the top-left corner, plus the button's size, gives its rectangle in
        // screen coordinates, the same space as the box's geometry and the screen's.
        const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(button->isVisible() && box.geometry().contains(place) && screen.contains(place))
            << button->text().toStdString() << " at " << place.y() << ".." << place.bottom();
      }
      buttons->button(c.pressed)->click();
    });
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(MessageBoxesTest, AShortBoxIsAPlainMessageBox) {
  // The text arrives as CP932 bytes, so the expected text is their conversion by Cp932ToQString.
  const std::string text = "\x83\x5C\x83\x74\x83\x67\n\rsave1.dat";  // CP932, as boxes get it
  const BoxAnswer answer = WhileOpen(text, BoxButtons::YesNo, [&](QWidget& widget) {
    auto* const box = qobject_cast<QMessageBox*>(&widget);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), Cp932ToQString(text));
    // PlainText keeps markup-like characters in a message from being read as rich text.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->windowTitle(), "murek");
    // WhileOpen asks for BoxIcon::Error, which must show as Qt's Critical icon.
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(answer, BoxAnswer::Yes);
}

// Alt+Enter is no Enter: it presses none of a box's buttons, whichever has the focus (the engine
// takes it for its display key). Enter still answers.
TEST(MessageBoxesTest, AltEnterAnswersNoBox) {
  std::string scrolling = "Cannot write /home/player/" + std::string(700, 'x');
  for (int file = 0; file < 40; ++file) scrolling += "\n\rsave" + std::to_string(file) + ".dat";
  // answering is the button that gets the focus before the plain Return, so it is the one Enter
  // must press.
  const struct {
    const char* name;
    std::string text;
    BoxButtons buttons;
    QDialogButtonBox::StandardButton answering;  // Enter's
    BoxAnswer answer;
  } cases[] = {{"OK", "short", BoxButtons::Ok, QDialogButtonBox::Ok, BoxAnswer::Ok},
               {"Yes and No", "short", BoxButtons::YesNo, QDialogButtonBox::Yes, BoxAnswer::Yes},
               {"OK, scrolling", scrolling, BoxButtons::Ok, QDialogButtonBox::Ok, BoxAnswer::Ok},
               {"Yes and No, scrolling", scrolling, BoxButtons::YesNo, QDialogButtonBox::Yes,
                BoxAnswer::Yes}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BoxAnswer answer = WhileOpen(c.text, c.buttons, [&](QWidget& box) {
      const auto* const buttons = box.findChild<QDialogButtonBox*>();
      ASSERT_NE(buttons, nullptr);
      for (QAbstractButton* button : buttons->buttons()) {
        // Focus moves to each button in turn, which shows that Alt+Enter presses none of them, not
        // merely the default one.
        button->setFocus();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
          test::SystemKey(box, key, Qt::AltModifier);
        }
        // ASSERT ends the inspection here, so the later Return is never sent to a box that has
        // already closed.
        ASSERT_TRUE(box.isVisible()) << "Alt+Enter pressed " << button->text().toStdString();
      }
      buttons->button(c.answering)->setFocus();
      test::SystemKey(box, Qt::Key_Return);
      EXPECT_FALSE(box.isVisible()) << "Enter answers";
    });
    EXPECT_EQ(answer, c.answer);
  }
}

}  // namespace
}  // namespace murek::platform
