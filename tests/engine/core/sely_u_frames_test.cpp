// The choice box as the player sees it, frame by frame, against PNG files kept beside the
// tests: the opening, the cursor with its sparks, the chosen row's fade, and a free-text
// entry drawn below numbered ones.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/main_u.h"
#include "engine/core/sely_u.h"
#include "engine/display/jfm_u.h"
#include "support/engine_harness.h"
#include "support/picture_checks.h"

namespace murek {
namespace {

// Starts the engine on a section that opens the message window, then the choice `block`.
TMainform& Start(test::EngineHarness& engine, const std::vector<std::string_view>& block) {
  engine.WriteProgramFile("murek/talk.zdr", test::Script({"#A", "@WIN_OPEN", "}"}));
  std::vector<std::string_view> lines{"#START", "PELOR talk #A -", "SELECT 1 x"};
  lines.insert(lines.end(), block.begin(), block.end());
  lines.push_back("}");
  lines.push_back("END");
  engine.WriteProgramFile("murek/START.qsn", test::Script(lines));
  return engine.Start();
}

void Tick(test::EngineHarness& engine, int ticks) {
  for (int tick = 0; tick < ticks; ++tick) engine.Tick();
}

const std::vector<std::string_view> kBlock = {"# 10 はい", "# 20 いいえ", "# 30 どちらでもない"};

// Ticks until the box waits; the opening's frames are left to the test that wants them.
void Open(test::EngineHarness& engine, const TMainform& form) {
  for (int tick = 0; tick < 20 && SELECTY->State != TSELECTY::kStateWaiting; ++tick) engine.Tick();
  ASSERT_EQ(SELECTY->State, TSELECTY::kStateWaiting) << form.ErrorText;
}

TEST(ChoiceFramesTest, TheOpeningAtStep4) {
  test::EngineHarness engine;
  TMainform& form = Start(engine, kBlock);
  for (int tick = 0; tick < 20 && SELECTY->OpenStep < 4; ++tick) engine.Tick();
  ASSERT_EQ(SELECTY->OpenStep, 4) << form.ErrorText;
  test::ExpectGoldenFrame(*form.ScreenBitmap, "choice_opening_4");
}

TEST(ChoiceFramesTest, TheCursorWithItsSparksAndAfterThem) {
  for (const auto& [step, file] :
       {std::pair{3, "choice_cursor_3"}, std::pair{64, "choice_cursor_64"}}) {
    SCOPED_TRACE(file);
    test::EngineHarness engine;
    TMainform& form = Start(engine, kBlock);
    ASSERT_NO_FATAL_FAILURE(Open(engine, form));
    SELECTY->Cursor = 2;
    form.ChoiceCursorStep = step;
    Tick(engine, 1);
    test::ExpectGoldenFrame(*form.ScreenBitmap, std::string(file));
  }
}

// A cursor that moved leaves nothing behind: the frame is that of a box whose cursor was
// always on its new row.
TEST(ChoiceFramesTest, AMovedCursorLeavesNothingBehind) {
  const auto frame = [](const std::vector<int>& rows) {
    test::EngineHarness engine;
    TMainform& form = Start(engine, kBlock);
    Open(engine, form);
    for (const int row : rows) {
      SELECTY->Cursor = row;
      form.ChoiceCursorStep = 5;
      Tick(engine, 1);
    }
    return *form.ScreenBitmap;
  };
  EXPECT_TRUE(test::SamePicture(frame({1, 3, 2}), frame({2})));
}

TEST(ChoiceFramesTest, TheChosenRowStandsThenFades) {
  for (const auto& [ticks, file] :
       {std::pair{1, "choice_chosen_16"}, std::pair{16, "choice_chosen_8"}}) {
    SCOPED_TRACE(file);
    test::EngineHarness engine;
    TMainform& form = Start(engine, kBlock);
    ASSERT_NO_FATAL_FAILURE(Open(engine, form));
    form.trueinp->setText("2");
    char enter = '\r';
    form.trueinpKeyPress(enter);
    Tick(engine, ticks);
    ASSERT_EQ(JFM->ChoiceFade, ticks + 1);
    test::ExpectGoldenFrame(*form.ScreenBitmap, std::string(file));
  }
}

TEST(ChoiceFramesTest, AFreeTextEntryBelowNumberedOnes) {
  test::EngineHarness engine;
  TMainform& form = Start(engine, {"# 10 はい", "! 5 名前を入力 8", "# 20 いいえ", "! 6 ほか 4"});
  ASSERT_NO_FATAL_FAILURE(Open(engine, form));
  SELECTY->Cursor = 2;
  form.ChoiceCursorStep = 64;
  Tick(engine, 1);
  test::ExpectGoldenFrame(*form.ScreenBitmap, "choice_free_text");
}

}  // namespace
}  // namespace murek
