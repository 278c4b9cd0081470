// The window-side pieces of the layer: the idle driver, the frame widget, menu items and message
// boxes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <vector>

#include "platform/desktop/frame_widget.h"
#include "platform/desktop/idle_driver.h"
#include "platform/desktop/menu_item.h"
#include "platform/desktop/message_boxes.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

class UiTest : public testing::Test {
 protected:
  UiTest() { test::EnsureQtApplication(); }
};

TEST_F(UiTest, IdleDriverWaitsUntilDueButNeverLongerThanATick) {
  const int asked[] = {40, 18, 17, 16, 7, 0, -5};
  const int waited[] = {17, 17, 17, 16, 7, 0, 0};
  std::size_t calls = 0;
  IdleDriver driver([&] { return asked[calls++]; });
  driver.Start();
  for (std::size_t call = 0; call < std::size(asked); ++call) {
    while (calls == call) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(driver.NextWait(), waited[call]) << call;
    EXPECT_TRUE(driver.Active());
  }
  driver.Stop();
  EXPECT_FALSE(driver.Active());
}

TEST_F(UiTest, IdleDriverRunsInsideNestedEventLoops) {
  int calls = 0;
  IdleDriver driver([&] {
    ++calls;
    return 1;
  });
  driver.Start();
  bool nestedLoopEnded = false;
  bool ticksInNestedLoop = false;
  QTimer::singleShot(0, [&] {
    const int before = calls;
    // As a modal dialog's loop would; a busy machine may take long.
    ticksInNestedLoop = test::WaitFor([&] { return calls - before > 3; });
    nestedLoopEnded = true;
  });
  ASSERT_TRUE(test::WaitFor([&] { return nestedLoopEnded; }));
  EXPECT_TRUE(ticksInNestedLoop);
}

TEST_F(UiTest, FrameWidgetShowsTheTouchedRowsOfTheLastFrame) {
  FrameWidget frame(4, 3);
  std::vector<std::uint8_t> bits(4 * 3 * 3, 0);
  for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i);
  frame.Present(bits.data(), 0, 2);
  bits[3 * 4 + 5] = 200;  // row 1 changes
  bits[2 * 12] = 99;      // and so does row 2, which the caller did not touch
  frame.Present(bits.data(), 1, 1);
  bits[2 * 12] = 24;
  for (int y = 0; y < 3; ++y) {
    const std::uint8_t* row = frame.Shown().constScanLine(y);
    for (int x = 0; x < 12; ++x) EXPECT_EQ(row[x], bits[static_cast<std::size_t>(y * 12 + x)]);
  }
  EXPECT_EQ(frame.Shown().format(), QImage::Format_BGR888);
  EXPECT_EQ(frame.Shown().pixelColor(1, 1).red(), 200) << "blue-green-red order";
}

TEST_F(UiTest, MenuItemKeepsWindowsSemantics) {
  MenuItem item("\x83\x5C\x83\x74\x83\x67");  // CP932 caption
  EXPECT_EQ(item.Action()->text().toStdString(), test::Utf8(u8"ソフト"));
  int clicks = 0;
  item.OnClick = [&] { ++clicks; };

  item.SetChecked(true);
  item.Action()->trigger();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(item.Checked()) << "only the handler changes the check mark";

  item.OnClick = [&] {
    ++clicks;
    item.SetChecked(!item.Checked());
  };
  item.Action()->trigger();
  EXPECT_FALSE(item.Checked());

  item.SetEnabled(false);
  item.Click();
  item.Action()->trigger();
  EXPECT_EQ(clicks, 2) << "a disabled item does nothing";
}

// A box belongs to the dialog open when it is asked for, else to the program's window: over the
// program's window, a dialog's box had the window manager lift that window above the dialog.
TEST_F(UiTest, ABoxBelongsToTheDialogOpenElseToTheWindow) {
  QWidget window;
  window.show();
  QtMessageBoxes boxes(&window);
  // The owner of the box shown next, which is then answered.
  const auto ownerOfNextBox = [&boxes] {
    const QWidget* owner = nullptr;
    QTimer::singleShot(0, [&owner] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      owner = box->parentWidget();
      box->done(QMessageBox::Ok);
    });
    boxes.Show("murek", "text", BoxIcon::Information, BoxButtons::Ok);
    return owner;
  };
  EXPECT_EQ(ownerOfNextBox(), &window);
  QDialog dialog(&window);
  dialog.setModal(true);
  dialog.show();
  EXPECT_EQ(ownerOfNextBox(), &dialog);
  dialog.hide();
  EXPECT_EQ(ownerOfNextBox(), &window);
}

}  // namespace
}  // namespace murek::platform
