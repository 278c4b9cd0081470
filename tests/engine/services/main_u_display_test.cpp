/*
 * Tests the main form's display modes. MN_KAIZOUDO and pop_kaizoudo toggle full screen, where the
 * central FrameWidget scales the 640 by 480 frame and the menu bar hides until the pointer nears
 * the top or the main-menu command brings it. The fixture starts the engine in the game folder in
 * the kelmo phase with the recorded sounds cleared. The tests check that leaving full screen
 * restores the window's place, size and bar, and that the fixed-size limits are back before the
 * state change. They also check the depth the frame is shown at, where the pointer is placed,
 * leaving full screen for documents, and that screen.ini remembers the mode.
 */
#include <QCoreApplication>
#include <QLayout>
#include <QMenuBar>
#include <QWindow>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "engine/core/main_u.h"
#include "platform/desktop/frame_widget.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class DisplayModeTest : public testing::Test {
 protected:
  DisplayModeTest() : form_(engine_.StartInGameFolder()) {
    form_.Phase = TMainform::kPhaseKelmo;
    engine_.waves.events.clear();
  }

  platform::FrameWidget& Frame() {
    // The central widget is taken to be the FrameWidget without a check.
    return *static_cast<platform::FrameWidget*>(form_.centralWidget());
  }
  // The bar counts as attached while MainMenu is not hidden.
  bool BarAttached() const { return !form_.MainMenu->isHidden(); }

  test::EngineHarness engine_;
  TMainform& form_;
};

TEST_F(DisplayModeTest, TheDisplayOffersEveryDepthAt640By480) {
  // At 640 by 480, all three depth items are enabled.
  for (const platform::MenuItem* item : {&form_.mn_16Bit, &form_.mn_24Bit, &form_.mn_32Bit}) {
    EXPECT_TRUE(item->Enabled());
  }
}

TEST_F(DisplayModeTest, SwitchingTwiceReturnsToTheWindowWhereItWasWithItsBar) {
  form_.move(40, 30);
  form_.layout()->activate();
  const QPoint place = form_.pos();
  const QSize windowSize = form_.size();
  // With music marked loaded and the media log cleared, the empty log at the end shows that
  // toggling sends no media command.
  form_.MciLoaded = 1;
  engine_.media.events.clear();
  form_.MN_KAIZOUDO.Click();
  EXPECT_TRUE(form_.isFullScreen());
  EXPECT_FALSE(BarAttached());
  EXPECT_TRUE(Frame().Scaled());
  // In full screen, the frame fills the rectangle that ScaledFrameRect gives for the widget's
  // size.
  EXPECT_EQ(Frame().FrameRect(), platform::ScaledFrameRect(Frame().size(), QSize(640, 480)));
  form_.pop_kaizoudo.Click();
  EXPECT_FALSE(form_.isFullScreen());
  EXPECT_TRUE(BarAttached());
  EXPECT_FALSE(Frame().Scaled());
  // Back in a window, the frame is drawn unscaled at exactly 640 by 480.
  EXPECT_EQ(Frame().size(), QSize(640, 480));
  EXPECT_EQ(form_.pos(), place);
  EXPECT_EQ(form_.size(), windowSize);
  EXPECT_THAT(engine_.waves.events, ElementsAre("play beep", "play beep"));
  EXPECT_THAT(engine_.media.events, IsEmpty()) << "the music plays on";
}

// The window manager frames the window again as it leaves full screen, with resize grips if it
// may then be resized: its fixed size is back by then. (Restored after, it raced the window
// manager, which mostly lost the grips only when the window next changed size.)
TEST_F(DisplayModeTest, TheWindowIsOfItsFixedSizeAgainBeforeItLeavesFullScreen) {
  form_.layout()->activate();
  const QSize windowSize = form_.size();
  // Records the window's least and greatest size at the first state change out of full screen. It
  // returns false, so the event still reaches the form.
  struct Limits final : QObject {
    std::optional<std::pair<QSize, QSize>> leaving;  // the window's least and greatest size
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* window = static_cast<QWidget*>(watched);
      if (event->type() == QEvent::WindowStateChange && !window->isFullScreen()) {
        leaving.emplace(window->windowHandle()->minimumSize(),
                        window->windowHandle()->maximumSize());
      }
      return false;
    }
  } limits;
  form_.installEventFilter(&limits);
  form_.MN_KAIZOUDO.Click();
  // Lets the state change into full screen land, so the filter's silence below is meaningful.
  QCoreApplication::processEvents();
  ASSERT_TRUE(form_.isFullScreen());
  EXPECT_FALSE(limits.leaving);
  form_.MN_KAIZOUDO.Click();
  ASSERT_TRUE(limits.leaving);
  // Equal least and greatest sizes mean the fixed size was in place as the state change arrived.
  EXPECT_EQ(limits.leaving->first, windowSize);
  EXPECT_EQ(limits.leaving->second, windowSize);
  form_.removeEventFilter(&limits);
}

TEST_F(DisplayModeTest, FullScreenShowsTheFrameAtTheCheckedDepth) {
  // Bits that a 5-6-5 display drops.
  form_.ScreenBitmap->Row(100)[3 * 200] = 0x07;
  form_.ScreenBitmap->Row(100)[3 * 200 + 1] = 0x83;
  form_.ScreenBitmap->Row(100)[3 * 200 + 2] = 0xFF;
  // The paint pushes the edited bitmap to the frame before any depth is chosen.
  form_.FormPaint();
  const struct {
    platform::MenuItem& item;
    QColor shown;
  } cases[] = {{form_.mn_16Bit, QColor(0xFF, 0x82, 0x00)},
               {form_.mn_24Bit, QColor(0xFF, 0x83, 0x07)},
               {form_.mn_32Bit, QColor(0xFF, 0x83, 0x07)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.name().toStdString());
    c.item.Click();
    form_.MN_KAIZOUDO.Click();
    // The window takes the screen's size as the window system answers.
    QCoreApplication::processEvents();
    const QImage shown = Frame().grab().toImage();
    // WidgetPoint maps a frame coordinate to the scaled widget.
    EXPECT_EQ(shown.pixelColor(Frame().WidgetPoint(QPoint(200, 100))), c.shown);
    // The screen is larger than the frame: black around it.
    ASSERT_GT(Frame().FrameRect().left(), 0);
    EXPECT_EQ(shown.pixelColor(0, Frame().WidgetPoint(QPoint(200, 100)).y()), QColor(Qt::black));
    // Leaves full screen so the next depth enters it afresh.
    form_.MN_KAIZOUDO.Click();
  }
}

TEST_F(DisplayModeTest, InFullScreenThePointerAtTheTopBringsTheBar) {
  const struct {
    int y;
    bool attached;
  } moves[] = {{60, false}, {31, false}, {30, true}, {49, true}, {0, true}, {50, false}};
  // In a window the bar stays, even at y 10.
  form_.FormMouseMove(1, 10);
  EXPECT_TRUE(BarAttached()) << "a window keeps its bar";
  form_.MN_KAIZOUDO.Click();
  for (const auto& move : moves) {
    SCOPED_TRACE(move.y);
    // The x coordinate changes on every move, so no move repeats the one before it.
    form_.FormMouseMove(100 + move.y, move.y);
    EXPECT_EQ(BarAttached(), move.attached);
  }
}

TEST_F(DisplayModeTest, TheMainMenuCommandPlacesThePointerOnlyInFullScreen) {
  form_.pop_mainmenu.Click();
  EXPECT_THAT(engine_.pointer.events, IsEmpty());
  form_.MN_KAIZOUDO.Click();
  // Both a y near the top and one below it get the same placement at frame point (20, y). The move
  // that follows puts the pointer there, as the player's pointer would be.
  for (const int y : {20, 100}) {
    const QPoint at = Frame().mapToGlobal(Frame().WidgetPoint(QPoint(20, y)));
    engine_.pointer.events.clear();
    form_.pop_mainmenu.Click();
    EXPECT_THAT(engine_.pointer.events,
                ElementsAre("place " + std::to_string(at.x()) + " " + std::to_string(at.y())));
    form_.FormMouseMove(20, y);
  }
}

// Ctrl+M brings the bar in full screen and takes it away, whatever the pointer does. After
// Alt+Enter, Ctrl+M, Alt+Enter, Alt+Enter the pointer already stood where Ctrl+M puts it: no move
// came, and the bar stayed away.
TEST_F(DisplayModeTest, InFullScreenTheMainMenuCommandBringsTheBarWithoutAMove) {
  form_.activateWindow();
  ASSERT_TRUE(test::WaitFor([this] { return form_.isActiveWindow(); }));
  // Keys go through the window system rather than straight to a handler, so Alt+Enter and Ctrl+M
  // reach the form as the player's keys would.
  const auto key = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    test::SystemKey(form_, key, modifiers);
  };
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool fullScreen;
    bool attached;
  } steps[] = {{Qt::Key_Return, Qt::AltModifier, true, false},
               {Qt::Key_M, Qt::ControlModifier, true, true},
               {Qt::Key_Return, Qt::AltModifier, false, true},
               {Qt::Key_Return, Qt::AltModifier, true, false},
               {Qt::Key_M, Qt::ControlModifier, true, true},
               {Qt::Key_M, Qt::ControlModifier, true, false},
               {Qt::Key_M, Qt::ControlModifier, true, true}};
  for (const auto& step : steps) {
    key(step.key, step.modifiers);
    EXPECT_EQ(form_.isFullScreen(), step.fullScreen);
    EXPECT_EQ(BarAttached(), step.attached);
  }
  // There are four Ctrl+M steps, and each one logs one placement.
  EXPECT_EQ(engine_.pointer.events.size(), 4u) << "each Ctrl+M places the pointer too";
}

TEST_F(DisplayModeTest, ManualsAndDocumentsLeaveFullScreenFirst) {
  // Empty files are enough for the manuals to be found and handed over.
  engine_.WriteProgramFile("murek.chm", "");
  engine_.WriteProgramFile("murek/index.html", "");
  const struct {
    const char* name;
    std::function<void()> open;
  } cases[] = {{"game manual", [this] { form_.murekN1.Click(); }},
               {"engine manual", [this] { form_.murek1.Click(); }},
               {"address", [this] { form_.OpenDocument("http://example.com/"); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form_.MN_KAIZOUDO.Click();
    ASSERT_TRUE(form_.isFullScreen());
    c.open();
    // Each opener leaves full screen before it hands the file or address to the desktop.
    EXPECT_FALSE(form_.isFullScreen());
  }
  // The address goes to the URL opener, while the two manuals go to the file opener.
  EXPECT_THAT(engine_.urlsOpened, ElementsAre("http://example.com/"));
  EXPECT_EQ(engine_.filesOpened.size(), 2u);
}

TEST_F(DisplayModeTest, TheScreenSettingsStartInFullScreenAndRememberIt) {
  // SCREEN=1 makes LoadScreenSettings enter full screen. Closing the engine writes the setting
  // back with the same value.
  engine_.WriteProgramFile("murek/save/screen.ini", "[SYSTEM]\r\nSCREEN=1\r\n");
  form_.LoadScreenSettings();
  EXPECT_TRUE(form_.isFullScreen());
  form_.Phase = TMainform::kPhaseKelmo;
  engine_.Close();
  EXPECT_THAT(test::ReadFile(engine_.Native("murek/save/screen.ini")),
              testing::HasSubstr("SCREEN=1"));
}

}  // namespace
}  // namespace murek
