// The frame scaled for full screen: where it stands, which frame pixel a point is over, and
// what each depth shows.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/frame_widget.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

class FrameScalingTest : public testing::Test {
 protected:
  FrameScalingTest() { test::EnsureQtApplication(); }
};

TEST_F(FrameScalingTest, TheFrameTakesTheLargestWholeFactorCentred) {
  const struct {
    QSize area;
    QRect shown;
  } cases[] = {{{640, 480}, {0, 0, 640, 480}},         {{800, 600}, {80, 60, 640, 480}},
               {{1920, 1080}, {320, 60, 1280, 960}},   {{1280, 1024}, {0, 32, 1280, 960}},
               {{2560, 1440}, {320, 0, 1920, 1440}},   {{1920, 1056}, {320, 48, 1280, 960}},
               {{3840, 2160}, {640, 120, 2560, 1920}}, {{600, 400}, {-20, -40, 640, 480}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.area.width()) + "x" + std::to_string(c.area.height()));
    EXPECT_EQ(ScaledFrameRect(c.area, QSize(640, 480)), c.shown);
  }
}

TEST_F(FrameScalingTest, PointsMapBackToTheFramePixelUnderThem) {
  const QRect shown(320, 60, 1280, 960);  // twice the frame
  const struct {
    QPoint at;
    QPoint frame;
  } cases[] = {{{320, 60}, {0, 0}},       {{321, 61}, {0, 0}},      {{322, 63}, {1, 1}},
               {{959, 539}, {319, 239}},  {{960, 540}, {320, 240}}, {{1599, 1019}, {639, 479}},
               {{319, 59}, {0, 0}},       {{0, 1079}, {0, 479}},    {{1919, 0}, {639, 0}},
               {{1600, 300}, {639, 120}}, {{310, 300}, {0, 120}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x()) + "," + std::to_string(c.at.y()));
    EXPECT_EQ(FramePointAt(c.at, shown, QSize(640, 480)), c.frame);
  }
}

TEST_F(FrameScalingTest, SixteenBitsKeepTheTopBitsOfEachChannelSpreadOverEight) {
  std::vector<std::uint8_t> bgr;
  for (int v = 0; v < 256; ++v)
    bgr.insert(bgr.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)});
  QuantiseTo565(bgr.data(), bgr.size());
  for (int v = 0; v < 256; ++v) {
    SCOPED_TRACE(v);
    const std::size_t at = static_cast<std::size_t>(v) * 3;
    EXPECT_EQ(bgr[at], (v & 0xF8) | v >> 5);
    EXPECT_EQ(bgr[at + 1], (v & 0xFC) | v >> 6);
    EXPECT_EQ(bgr[at + 2], (v & 0xF8) | v >> 5);
  }
}

// An 8x6 frame of colours that 5-6-5 changes, shown in a 20x15 widget: twice, at (2, 1).
TEST_F(FrameScalingTest, TheScaledFrameShowsEachPixelAsABlockOnBlackAtItsDepth) {
  constexpr int kWidth = 8;
  constexpr int kHeight = 6;
  std::vector<std::uint8_t> bits(kWidth * kHeight * 3);
  for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i * 37 + 5);
  for (const int depth : {16, 24, 32}) {
    SCOPED_TRACE(depth);
    FrameWidget frame(kWidth, kHeight);
    frame.Present(bits.data(), 0, kHeight - 1);
    frame.SetScaled(true, depth);
    frame.resize(20, 15);
    ASSERT_EQ(frame.FrameRect(), QRect(2, 1, 16, 12));
    const QImage shown = frame.grab().toImage();
    for (int y = 0; y < 15; ++y) {
      for (int x = 0; x < 20; ++x) {
        QColor want(Qt::black);
        if (x >= 2 && x < 18 && y >= 1 && y < 13) {
          const std::size_t at = static_cast<std::size_t>(((y - 1) / 2 * kWidth + (x - 2) / 2) * 3);
          int blue = bits[at];
          int green = bits[at + 1];
          int red = bits[at + 2];
          if (depth == 16) {
            blue = (blue & 0xF8) | blue >> 5;
            green = (green & 0xFC) | green >> 6;
            red = (red & 0xF8) | red >> 5;
          }
          want = QColor(red, green, blue);
        }
        ASSERT_EQ(shown.pixelColor(x, y), want) << x << "," << y;
      }
    }
  }
}

TEST_F(FrameScalingTest, PointerEventsAndChildrenUseFramePixels) {
  FrameWidget frame(8, 6);
  QLineEdit child(&frame);
  frame.show();
  frame.Place(child, QPoint(3, 2));
  EXPECT_EQ(child.pos(), QPoint(3, 2));
  frame.SetScaled(true, 24);
  frame.resize(20, 15);
  EXPECT_EQ(child.pos(), QPoint(8, 5)) << "the frame pixel's place, twice as far, off (2, 1)";
  QPoint moved(-1, -1);
  frame.OnMouseMove = [&](int x, int y) { moved = QPoint(x, y); };
  QPoint pressed(-1, -1);
  frame.OnMouseDown = [&](Qt::MouseButton, int x, int y) { pressed = QPoint(x, y); };
  const struct {
    QPoint at;
    QPoint frame;
  } cases[] = {{{2, 1}, {0, 0}}, {{17, 12}, {7, 5}}, {{9, 8}, {3, 3}}, {{0, 14}, {0, 5}}};
  for (const auto& c : cases) {
    QMouseEvent move(QEvent::MouseMove, c.at, frame.mapToGlobal(c.at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&frame, &move);
    EXPECT_EQ(moved, c.frame);
    QMouseEvent press(QEvent::MouseButtonPress, c.at, frame.mapToGlobal(c.at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &press);
    EXPECT_EQ(pressed, c.frame);
  }
  frame.SetScaled(false, 24);
  EXPECT_EQ(frame.size(), QSize(8, 6));
  EXPECT_EQ(child.pos(), QPoint(3, 2));
}

}  // namespace
}  // namespace murek::platform
