#include "platform/desktop/application.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/desktop/qt_text.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

// The standard buttons read as on a Japanese desktop, beside the programs' Japanese texts.
TEST(ApplicationTest, QtsOwnButtonsReadInJapanese) {
  test::EnsureQtApplication();
  QTranslator translator;
  ASSERT_TRUE(InstallQtJapanese(translator));
  const QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
  const QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  const struct {
    const QAbstractButton* button;
    const char* text;
  } cases[] = {{box.button(QMessageBox::Yes), "はい(&Y)"},
               {box.button(QMessageBox::No), "いいえ(&N)"},
               {buttons.button(QDialogButtonBox::Ok), "OK"},
               {buttons.button(QDialogButtonBox::Cancel), "キャンセル"}};
  for (const auto& c : cases) {
    EXPECT_EQ(QStringToCp932(c.button->text()).bytes, c.text);
  }
  QCoreApplication::removeTranslator(&translator);
}

}  // namespace
}  // namespace murek::platform
