// The waits, transition delays and marks of the main loop, each isolated in phase 999 or
// 320 so that no script runs.
#include <gtest/gtest.h>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "engine/display/kotodama_u.h"
#include "platform/desktop/frame_widget.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

// A strip of eight 20x20 cells, cell i filled with the grey 10 * (i + 1).
Picture24 CellStrip() {
  Picture24 strip(160, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 160; ++x) {
      for (int c = 0; c < 3; ++c)
        strip.Row(y)[x * 3 + c] = static_cast<std::uint8_t>(10 * (x / 20 + 1));
    }
  }
  return strip;
}

class MainLoopTest : public testing::Test {
 protected:
  MainLoopTest() : form_(engine_.Start()) {
    // As after the first phases of a game.
    form_.DataDir = engine_.System("murek\\");
    form_.Phase = TMainform::kPhaseTitleReturn;
  }

  // One tick at the clock time `now`, whenever the last one was.
  void TickAt(std::uint32_t now) {
    engine_.clock.Set(now);
    form_.LastTick = now - 17;
    bool done = true;
    form_.AppIdle(done);
  }

  int CellAt(int x, int y) const { return form_.ScreenBitmap->Row(y)[x * 3] / 10 - 1; }

  std::uint8_t ShownBlue(int x, int y) const {
    const auto* frame = static_cast<const platform::FrameWidget*>(form_.centralWidget());
    return frame->Shown().constScanLine(y)[x * 3];
  }

  test::EngineHarness engine_;
  TMainform& form_;
};

TEST_F(MainLoopTest, ResetLeavesTheTextCursorAtTwentyZero) {
  KOTO->CursorX = KOTO->CursorY = KOTO->Speed = KOTO->TickCount = KOTO->HangState = 5;
  ZDR->WaitFrames = ZDR->WaitMode = ZDR->TimerWaitActive = ZDR->TimerWaitClickable = 1;
  ZDR->TimerWaitStart = ZDR->TimerWaitLength = 7;
  QSN->SeenState = 1;
  form_.HistoryIndex = 5;
  form_.HistoryLines[5] = "said";
  form_.nmtugisentaku.SetEnabled(true);
  form_.OfferSourceView(true);
  form_.ResetGame();
  EXPECT_EQ(KOTO->CursorX, 20);
  EXPECT_EQ(KOTO->CursorY, 0);
  EXPECT_EQ(KOTO->Speed, 0);
  EXPECT_EQ(KOTO->TickCount, 0);
  EXPECT_EQ(KOTO->HangState, 0);
  for (const int wait :
       {ZDR->WaitFrames, ZDR->WaitMode, ZDR->TimerWaitActive, ZDR->TimerWaitClickable}) {
    EXPECT_EQ(wait, 0);
  }
  EXPECT_EQ(ZDR->TimerWaitStart, 0u);
  EXPECT_EQ(ZDR->TimerWaitLength, 0u);
  EXPECT_EQ(QSN->SeenState, -1);
  EXPECT_EQ(form_.HistoryIndex, 1);
  EXPECT_EQ(form_.HistoryLines[5], "");
  EXPECT_FALSE(form_.nmtugisentaku.Enabled());
  EXPECT_FALSE(form_.MN_SOURCE.Enabled());
  EXPECT_FALSE(form_.mn_source_view.Visible());
}

TEST_F(MainLoopTest, TimedWaitEndsStrictlyAfterItsLength) {
  for (const std::uint32_t start : {5000u, 0xFFFFFF00u}) {  // the second wraps the clock
    SCOPED_TRACE(start);
    ZDR->TimerWaitActive = 1;
    ZDR->TimerWaitStart = start;
    ZDR->TimerWaitLength = 1000;
    TickAt(start + 1000);
    EXPECT_EQ(ZDR->TimerWaitActive, 1) << "not at exactly its length";
    TickAt(start + 1001);
    EXPECT_EQ(ZDR->TimerWaitActive, 0);
  }
}

TEST_F(MainLoopTest, FrameWaits) {
  ZDR->WaitFrames = 3;
  ZDR->WaitMode = TZDR::kWaitTimed;
  form_.Phase = TMainform::kPhaseFindSection;  // would look for a label once the wait is over
  for (int left = 2; left >= 0; --left) {
    engine_.Tick();
    EXPECT_EQ(ZDR->WaitFrames, left);
    EXPECT_EQ(form_.Phase, TMainform::kPhaseFindSection);
  }
  // A wait until an advance never runs out without the player.
  ZDR->WaitFrames = 5;
  ZDR->WaitMode = TZDR::kWaitUntilAdvance;
  for (int tick = 0; tick < 10; ++tick) engine_.Tick();
  EXPECT_EQ(ZDR->WaitFrames, 1);
  EXPECT_EQ(form_.Phase, TMainform::kPhaseFindSection);
}

TEST_F(MainLoopTest, TransitionDelayTicksPaintNothing) {
  // A centre wipe's first step, which leaves the screen's corner alone.
  form_.Phase = TMainform::kPhaseTransition;
  JFM->Effect = 13;
  JFM->Step = 1;
  JFM->StepCount = 16;
  JFM->AngleStep = 4;
  JFM->StepWait = 2;
  JFM->WaitCount = 0;
  const std::uint8_t shown = ShownBlue(0, 0);
  for (int tick = 1; tick <= 3; ++tick) {
    SCOPED_TRACE(tick);
    form_.ScreenBitmap->Row(0)[0] = static_cast<std::uint8_t>(shown + tick);
    engine_.Tick();
    // A step is drawn every StepWait + 1 ticks; the ticks between paint nothing.
    EXPECT_EQ(ShownBlue(0, 0), tick == 3 ? shown + 3 : shown);
    EXPECT_EQ(form_.FrameDelayPending, 0);
  }
}

TEST_F(MainLoopTest, SaveMarkRunsItsCellsBackwardsFor176Ticks) {
  ZDR->SaveIcon = CellStrip();
  form_.SaveMarkVisible = true;
  form_.SaveMarkTicks = TMainform::kSaveMarkTicksPerSave;
  const int expected[] = {0, 7, 6, 5, 4, 3, 2, 1, 0, 7};
  const std::uint8_t outside = form_.ScreenBitmap->Row(25)[25 * 3];
  for (const int cell : expected) {
    engine_.Tick();
    EXPECT_EQ(CellAt(5, 5), cell);
    EXPECT_EQ(CellAt(24, 24), cell);
    EXPECT_EQ(form_.ScreenBitmap->Row(25)[25 * 3], outside) << "the cell is 20x20 at (5, 5)";
  }
  for (int tick = 10; tick < 176; ++tick) engine_.Tick();
  EXPECT_FALSE(form_.SaveMarkVisible);
  EXPECT_EQ(form_.SaveMarkTicks, 0);
}

TEST_F(MainLoopTest, SeenMarkChangesEveryTenTicksAndMovesInSkipMode) {
  ZDR->SeenMark = CellStrip();
  QSN->SeenState = 0;
  for (int tick = 1; tick <= 25; ++tick) {
    engine_.Tick();
    EXPECT_EQ(CellAt(614, 454), tick / 10) << tick;
  }
  form_.nmtugisentaku.Tag = TMainform::kSkipToChoiceOn;
  engine_.Tick();
  EXPECT_EQ(CellAt(309, 454), 2);
  EXPECT_EQ(CellAt(633, 473), 2) << "the last place keeps its cell";
  // While the window is hidden the mark does not move.
  form_.WindowHideMode = 1;
  const int frame = form_.SeenMarkFrame;
  engine_.Tick();
  EXPECT_EQ(form_.SeenMarkFrame, frame);
}

TEST_F(MainLoopTest, SeenMarkFrameWrapsAfter79) {
  ZDR->SeenMark = CellStrip();
  QSN->SeenState = 1;
  form_.SeenMarkFrame = 78;
  engine_.Tick();
  EXPECT_EQ(form_.SeenMarkFrame, 79);
  EXPECT_EQ(CellAt(614, 454), 7);
  engine_.Tick();
  EXPECT_EQ(form_.SeenMarkFrame, 0);
  EXPECT_EQ(CellAt(614, 454), 0);
}

}  // namespace
}  // namespace murek
