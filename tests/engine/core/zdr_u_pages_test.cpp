// The PELOR picture, page, transition and music commands, run on a started engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "engine/services/midiUtil.h"
#include "media/picture_writers.h"
#include "media/scramble.h"
#include "platform/files.h"
#include "support/engine_harness.h"
#include "support/midi_bytes.h"
#include "support/picture_checks.h"

namespace murek {
namespace {

using test::At;
using test::Script;

constexpr std::string_view kBadArgument = "引数演算エラー";
constexpr std::string_view kMciNotLoaded = "PELOR : MCIファイルが読み込まれていません . ";

// A 40x30 PNG, JPEG or BMP of one colour.
std::string Flat(int kind, int blue, int green, int red) {
  // Fills every pixel with one colour, channel 0 blue, 1 green and 2 red, in the same order BackAt
  // returns them.
  Picture24 picture(40, 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      test::Set(picture, x, y, 0, blue);
      test::Set(picture, x, y, 1, green);
      test::Set(picture, x, y, 2, red);
    }
  }
  // Kind 1 writes a PNG, kind 2 a JPEG, and any other value a 24-bit BMP.
  return kind == 1 ? WritePng(picture) : kind == 2 ? WriteJpeg(picture) : WriteBmp24(picture);
}

// Each test gets a freshly started engine whose scenario has entered section #A of talk.zdr.
// Single lines are then pushed through Execute, so a command is checked without writing a whole
// section for it.
class PageCommandTest : public testing::Test {
 protected:
  PageCommandTest() {
    // A section that only closes, so that the scenario's PELOR call finds its label and the PELOR
    // file gets loaded.
    engine_.WriteProgramFile("murek/talk.zdr", Script({"#A", "}"}));
    engine_.WriteProgramFile("murek/START.qsn", Script({"#START", "PELOR talk #A *", "END"}));
    // Start does not run the scenario; the one Tick after it reaches the PELOR call, so the
    // interpreter's state is in place before a test body runs.
    engine_.Start();
    engine_.Tick();
    // The harness owns the form; the fixture only keeps a pointer to it for the tests' checks.
    form_ = &engine_.Form();
  }
  // Runs `line` alone as line 0 of the loaded PELOR file.
  void Execute(std::string_view line) {
    // The loaded lines are replaced by a one-line list, so ExecuteLine sees only the given line. A
    // passed line then shows as LineIndex 1, and a line that is not passed as LineIndex 0.
    ZDR->Lines = LineList{line};
    ZDR->LineIndex = 0;
    // Error texts name this file, so setting it here lets Short build the exact expected text.
    ZDR->FileName = Talk();
    // Cleared first, so a check sees only the error from this line and never one left over from an
    // earlier line.
    form_->ErrorCode = 0;
    // Forced back to the PELOR phase because transition and message commands leave the form in
    // another phase.
    form_->Phase = TMainform::kPhasePelor;
    ZDR->ExecuteLine();
  }
  std::string Talk() const { return engine_.Shown("murek/talk.zdr"); }
  std::string Short(std::string_view message) const {
    return test::LinePlace(Talk(), 0) + std::string(message);
  }
  // The back page's colour at (x, y), blue first.
  std::vector<int> BackAt(int x, int y) const {
    // Read from BackPage() on every call, so the result follows whichever page is the back page at
    // that moment.
    return {At(ZDR->BackPage(), x, y, 0), At(ZDR->BackPage(), x, y, 1),
            At(ZDR->BackPage(), x, y, 2)};
  }

  test::EngineHarness engine_;
  TMainform* form_ = nullptr;
};

TEST_F(PageCommandTest, PicturePositionsAreExpressions) {
  engine_.WriteProgramFile("murek/sky.png", Flat(1, 10, 20, 30));
  // Flag 7 is 100, so the x expression &7+5 gives 105 and 2*3 gives y = 6. The picture's top-left
  // pixel must therefore land at (105, 6), while the pixels just left of it and just above it keep
  // their earlier colour.
  form_->NumberFlags[7] = 100;
  Execute("@GRAPH_P_LOAD sky &7+5 2*3 0");
  EXPECT_EQ(form_->ErrorCode, 0) << form_->ErrorText;
  EXPECT_EQ(ZDR->LineIndex, 1);
  EXPECT_EQ(BackAt(105, 6), (std::vector<int>{10, 20, 30}));
  EXPECT_NE(BackAt(104, 6), (std::vector<int>{10, 20, 30}));
  EXPECT_NE(BackAt(105, 5), (std::vector<int>{10, 20, 30}));

  // Each line holds one argument that the evaluator rejects. Each must give error 1 with the
  // bad-argument text, keep LineIndex at 0 and leave the back page untouched.
  for (const char* line : {"@GRAPH_P_LOAD sky x 0 0", "@GRAPH_P_LOAD sky 0 &0 0",
                           "@GRAPH_CHR_LOAD sky 5 5/", "@GRAPH_B_LOAD $0 1 1 0"}) {
    SCOPED_TRACE(line);
    // A copy taken before the line runs, to prove afterwards that nothing was drawn.
    const Picture24 back = ZDR->BackPage();
    Execute(line);
    EXPECT_EQ(form_->ErrorCode, 1);
    EXPECT_EQ(form_->ErrorText, Short(kBadArgument));
    EXPECT_EQ(ZDR->LineIndex, 0) << "the line is not passed";
    EXPECT_TRUE(test::SamePicture(ZDR->BackPage(), back)) << "nothing placed";
  }
}

TEST_F(PageCommandTest, PictureNamesAndExtensions) {
  engine_.WriteProgramFile("murek/bg/sky.png", Flat(1, 1, 2, 3));
  engine_.WriteProgramFile("murek/bg/sky.pnx", test::Scrambled(Flat(1, 4, 5, 6)));
  engine_.WriteProgramFile("murek/bg/sea.jpx", test::Scrambled(Flat(2, 200, 200, 200)));
  engine_.WriteProgramFile("murek/bg/room.bmp", Flat(3, 7, 8, 9));
  // '$3+y' joins string flag 3 with 'y' and names bg\sky, which is why that case expects the plain
  // PNG's colour.
  form_->StringFlags[3] = "bg\\sk";
  struct Case {
    const char* line;
    std::vector<int> colour;
  } const cases[] = {
      {"@GRAPH_P_LOAD bg\\sky 0 0 0", {1, 2, 3}},
      {"@GRAPH_P_LOAD bg\\sky.pnx 0 0 0", {4, 5, 6}},
      {"@GRAPH_P_LOAD $3+y 0 0 0", {1, 2, 3}},
      {"@GRAPH_B_LOAD bg\\room 0 0 0", {7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Execute(c.line);
    EXPECT_EQ(form_->ErrorCode, 0) << form_->ErrorText;
    // (3, 3) lies inside the 40x30 picture placed at (0, 0), so it shows the loaded file's colour.
    EXPECT_EQ(BackAt(3, 3), c.colour);
  }
  Execute("@GRAPH_J_LOAD bg\\sea 0 0 0");
  EXPECT_EQ(form_->ErrorCode, 0) << form_->ErrorText;
  // JPEG is lossy, so the blue channel is compared within 3 rather than exactly.
  EXPECT_NEAR(BackAt(3, 3)[0], 200, 3) << "the scrambled JPEG when there is no plain one";

  // Once the plain PNG is gone, the same extensionless name falls back to the scrambled .pnx.
  engine_.RemoveProgramFile("murek/bg/sky.png");
  Execute("@GRAPH_P_LOAD bg\\sky 0 0 0");
  EXPECT_EQ(BackAt(3, 3), (std::vector<int>{4, 5, 6}));
}

TEST_F(PageCommandTest, MissingPicturesAndNamesLeavingTheProgramFolderAre301) {
  // The text that comes after the path being tried, in every 301 error.
  const std::string missing = "\n\r\n\rGRAPH : 画像ファイルが見つかりません . ";
  engine_.WriteProgramFile("system/secret.png", Flat(1, 1, 1, 1));
  // Backslashes in the flag come out as slashes in the shown path. The expected text for $4 is
  // murek/../../../etc/passwd.
  form_->StringFlags[4] = "..\\..\\..\\etc\\passwd";
  form_->StringFlags[5] = "..\\system\\secret";
  struct Case {
    const char* line;
    std::string path;
  } const cases[] = {
      {"@GRAPH_P_LOAD nothing 0 0 0", "murek/nothing"},
      {"@GRAPH_J_LOAD nothing.jpg 0 0 0", "murek/nothing.jpg"},
      {"@GRAPH_P_LOAD $4 0 0 0", "murek/../../../etc/passwd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Execute(c.line);
    EXPECT_EQ(form_->ErrorCode, 301);
    EXPECT_EQ(form_->ErrorText, engine_.Shown(c.path) + missing);
    // Unlike an argument error, a missing picture still passes the line.
    EXPECT_EQ(ZDR->LineIndex, 1) << "the line is passed";
  }
  // '..\system\secret' climbs out of murek but stays inside the program folder, so the picture
  // loads without error.
  Execute("@GRAPH_P_LOAD $5 0 0 0");
  EXPECT_EQ(form_->ErrorCode, 0) << "inside the program folder: " << form_->ErrorText;
}

TEST_F(PageCommandTest, TheKeyOnlyWhenExactly1) {
  // The keyed colour is the black of pixel (0, 0).
  Picture24 picture(4, 4);  // black corner, white elsewhere
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      for (int c = 0; c < 3; ++c) test::Set(picture, x, y, c, x + y == 0 ? 0 : 255);
    }
  }
  engine_.WriteProgramFile("murek/key.png", WritePng(picture));
  struct Case {
    const char* key;
    bool keyed;
  } const cases[] = {{"1", true},   {"0", false}, {"2", false},
                     {"-1", false}, {"x", false}, {"0x1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A fresh back page for each case, so nothing is carried over from the case before.
    ZDR->BackPage() = Picture24(kScreenWidth, kScreenHeight);
    // Marks the blue channel at the place where the picture's black corner lands.
    test::Set(ZDR->BackPage(), 10, 10, 0, 77);
    Execute(std::string("@GRAPH_P_LOAD key 10 10 ") + c.key);
    // When keyed, the black corner is skipped and the mark 77 stays. When not keyed, the black
    // pixel is copied over it and leaves 0.
    EXPECT_EQ(At(ZDR->BackPage(), 10, 10, 0), c.keyed ? 77 : 0);
  }
}

TEST_F(PageCommandTest, PageCommands) {
  ZDR->PageA = test::Noise(640, 480, 1);
  ZDR->PageB = test::Noise(640, 480, 2);
  const Picture24 first = ZDR->PageA, second = ZDR->PageB;
  // @TURN swaps the front and back pages, shows the new front and asks the main loop to yield. A
  // second @TURN therefore shows the first page again.
  Execute("@TURN");
  EXPECT_EQ(form_->YieldNow, 1);
  EXPECT_EQ(ZDR->LineIndex, 1);
  EXPECT_TRUE(test::SamePicture(*form_->ScreenBitmap, second));
  Execute("@TURN");
  EXPECT_TRUE(test::SamePicture(*form_->ScreenBitmap, first));

  // @STOCK_TO_COPY saves the back page, @GRAPH_F_COPY copies the front page onto the back, and
  // @STOCK_FROM_COPY restores the saved page. None of them redraws the screen, which still shows
  // the first page.
  Execute("@STOCK_TO_COPY");
  EXPECT_TRUE(test::SamePicture(ZDR->StockPage, second));
  Execute("@GRAPH_F_COPY");
  EXPECT_TRUE(test::SamePicture(ZDR->BackPage(), first));
  Execute("@STOCK_FROM_COPY");
  EXPECT_TRUE(test::SamePicture(ZDR->BackPage(), second));
  EXPECT_EQ(ZDR->LineIndex, 1);
  EXPECT_TRUE(test::SamePicture(*form_->ScreenBitmap, first));
}

TEST_F(PageCommandTest, TranslucentCopyArguments) {
  ZDR->PageA = test::Noise(640, 480, 1);
  ZDR->PageB = test::Noise(640, 480, 2);
  *form_->ScreenBitmap = test::Noise(640, 480, 3);
  const Picture24 screen = *form_->ScreenBitmap, back = ZDR->PageB;
  // Arguments are dx dy sx sy width height alpha. With alpha 16 the screen rectangle at (100,
  // 200), 30 wide and 40 high, is copied exactly to (10, 20) on PageB. Its last pixel is (39, 59),
  // so (40, 59) and (39, 60) keep the old back page.
  Execute("@GRAPH_X_COPY 10 20 100 200 30 40 16");
  EXPECT_EQ(ZDR->LineIndex, 1);
  EXPECT_EQ(At(ZDR->PageB, 10, 20, 1), At(screen, 100, 200, 1));
  EXPECT_EQ(At(ZDR->PageB, 39, 59, 2), At(screen, 129, 239, 2));
  EXPECT_EQ(At(ZDR->PageB, 40, 59, 2), At(back, 40, 59, 2));
  EXPECT_EQ(At(ZDR->PageB, 39, 60, 2), At(back, 39, 60, 2));
  Execute("@GRAPH_R_COPY 0 0 5 6 x 1 16");
  EXPECT_EQ(At(ZDR->PageB, 0, 0, 0), At(back, 0, 0, 0)) << "a width that is no number is 0";
  Execute("@GRAPH_R_COPY 0 0 5 6 1 1 16");
  EXPECT_EQ(At(ZDR->PageB, 0, 0, 0), At(ZDR->PageA, 5, 6, 0)) << "from the front page";
  const Picture24 before = ZDR->PageB;
  // The source x plus the width would pass INT_MAX. The rectangle counts as empty, with no error
  // and no change.
  Execute("@GRAPH_X_COPY 0 0 2147483647 5 2147483647 2147483647 16");
  EXPECT_EQ(form_->ErrorCode, 0);
  EXPECT_TRUE(test::SamePicture(ZDR->PageB, before)) << "a source past the int range is empty";
  // 17 is one past the top of the 0 - 16 alpha range, which gives error 108.
  Execute("@GRAPH_R_COPY 0 0 0 0 10 10 17");
  EXPECT_EQ(form_->ErrorCode, 108);
  EXPECT_EQ(form_->ErrorText, Short("PELOR : 透明度の範囲は 0 - 16 です . "));
}

TEST_F(PageCommandTest, SpeedRule) {
  struct Case {
    const char* argument;
    // The angle step is 64 divided by the step count in integer division. For example 8 gives 8,
    // -3 gives -21 and INT_MIN gives 0. 0 and text that is no number both fall back to 16 steps
    // with angle 4. 65 is past 64, so it becomes the wait between steps and the step count stays
    // at the default 16.
    int steps, angle, wait;
  } const cases[] = {
      {"0", 16, 4, 0},
      {"8", 8, 8, 0},
      {"64", 64, 1, 0},
      {"65", 16, 4, 65},
      {"-3", -3, -21, 0},
      {"x", 16, 4, 0},
      {"-2147483648", INT_MIN, 0, 0},
      {"1", 1, 64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // Set to 99 so that a case which failed to set the angle step would show up.
    JFM->AngleStep = 99;
    Execute(std::string("@TURN_UP ") + c.argument);
    EXPECT_EQ(JFM->Effect, 4);
    EXPECT_EQ(JFM->StepCount, c.steps);
    EXPECT_EQ(JFM->AngleStep, c.angle);
    EXPECT_EQ(JFM->StepWait, c.wait);
    EXPECT_EQ(ZDR->LineIndex, 1);
    EXPECT_EQ(form_->Phase, TMainform::kPhaseTransition);
    EXPECT_EQ(JFM->Step, 1) << "the start step ran";
  }
}

TEST_F(PageCommandTest, EachTransitionCommandStartsItsEffect) {
  struct Case {
    const char* keyword;
    int standard, simple;
  } const cases[] = {
      {"@TURN_ALPHA", 1, 26},        {"@TURN_UP", 4, 4},           {"@TURN_DOWN", 5, 5},
      {"@TURN_RIGHT", 6, 6},         {"@TURN_LEFT", 7, 7},         {"@TURN_GUNYA", 8, 26},
      {"@TURN_UP_S", 9, 9},          {"@TURN_DOWN_S", 10, 10},     {"@TURN_RIGHT_S", 11, 11},
      {"@TURN_LEFT_S", 12, 12},      {"@TURN_CENTER_CR", 13, 13},  {"@TURN_CENTER_RC", 14, 14},
      {"@TURN_CENTER_CU", 15, 15},   {"@TURN_CENTER_UC", 16, 16},  {"@TURN_CENTER_CRU", 17, 17},
      {"@TURN_CENTER_RUC", 18, 18},  {"@TURN_BLIND_UP", 19, 29},   {"@TURN_BLIND_DOWN", 20, 30},
      {"@TURN_BLIND_RIGHT", 21, 31}, {"@TURN_BLIND_LEFT", 22, 32}, {"@TURN_YURE_UD", 23, 23},
      {"@TURN_YURE_LR", 24, 24},     {"@TURN_YURE_UDLR", 25, 25},  {"@TURN_FLASH_PLAY", 33, 33},
  };
  for (const bool standard : {true, false}) {
    // Both menu items are set opposite to each other, so each pass runs in exactly one drawing
    // mode.
    form_->mn_DrawNomal.SetChecked(standard);
    form_->mn_DrawDot.SetChecked(!standard);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.keyword) + (standard ? "" : " simple"));
      Execute(std::string(c.keyword) + " 7");
      EXPECT_EQ(form_->ErrorCode, 0) << form_->ErrorText;
      // Only the effect number is checked. Some keywords map to a different effect in the simple
      // mode.
      EXPECT_EQ(JFM->Effect, standard ? c.standard : c.simple);
    }
  }
}

TEST_F(PageCommandTest, AlphaBlindsGunyaAndFlipBookTimings) {
  JFM->StepCount = 99;
  // The argument of @TURN_ALPHA is the wait between steps. The step count is forced to 16,
  // overriding the 99 set just before.
  Execute("@TURN_ALPHA 3");
  EXPECT_EQ(JFM->StepWait, 3);
  EXPECT_EQ(JFM->StepCount, 16);
  Execute("@TURN_BLIND_LEFT 0");
  EXPECT_EQ(JFM->StepWait, 0);
  form_->mn_DrawNomal.SetChecked(false);
  form_->mn_DrawDot.SetChecked(true);
  // In the simple mode @TURN_GUNYA ignores its argument 8: it runs 16 steps with no wait.
  Execute("@TURN_GUNYA 8");
  EXPECT_EQ(JFM->Effect, 26);
  EXPECT_EQ(JFM->StepCount, 16);
  EXPECT_EQ(JFM->StepWait, 0);

  // 1 and 25 are the two ends of the allowed range. The count becomes the step count, and the wait
  // is fixed at 16.
  for (const char* count : {"25", "1"}) {
    Execute(std::string("@TURN_FLASH_PLAY ") + count);
    EXPECT_EQ(form_->ErrorCode, 0);
    EXPECT_EQ(JFM->StepWait, 16);
    EXPECT_EQ(JFM->StepCount, std::stoi(count));
    EXPECT_EQ(ZDR->LineIndex, 1);
  }
  for (const char* count : {"26", "0", "x"}) {
    SCOPED_TRACE(count);
    // A count out of range, or one that is no number, gives error 1. The line stays unpassed and
    // the phase stays PELOR, so no transition starts.
    Execute(std::string("@TURN_FLASH_PLAY ") + count);
    EXPECT_EQ(form_->ErrorCode, 1);
    EXPECT_EQ(form_->ErrorText, Short("指定は 1 - 25 までの間にしてください."));
    EXPECT_EQ(ZDR->LineIndex, 0);
    EXPECT_EQ(form_->Phase, TMainform::kPhasePelor);
  }
}

// Through the main loop: the command's tick runs the start step, then a step every
// StepWait + 1 ticks, and the section goes on after the end step.
TEST_F(PageCommandTest, TransitionTicks) {
  struct Case {
    const char* line;
    std::vector<int> drawTicks;  // ticks after the command's that run a step
  };
  // TURN_ALPHA 3 waits 3 ticks, so a step runs every 4 ticks, and its 16 steps end at tick 64.
  // TURN_UP 65 runs 16 steps each 66 ticks apart, so only the first two are checked.
  const Case cases[] = {
      {"@TURN_ALPHA 3", {4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64}},
      {"@TURN_UP 4", {1, 2, 3, 4}},
      {"@TURN_UP 1", {1}},
      {"@TURN_UP 65", {66, 132}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case closes the engine and starts it again on a section made for that case.
    engine_.Close();
    // The @WAIT after the transition lets the test see the section move on once the transition has
    // ended.
    engine_.WriteProgramFile("murek/talk.zdr", Script({"#A", c.line, "@WAIT 1000", "}"}));
    engine_.Start();
    TMainform& form = engine_.Form();
    int tick = 0;
    while (form.Phase != TMainform::kPhaseTransition && tick++ < 10) engine_.Tick();
    ASSERT_EQ(form.Phase, TMainform::kPhaseTransition);
    EXPECT_EQ(JFM->Step, 1);
    std::vector<int> drawn;
    // A tick is counted when it advances the step or ends the transition. The loop stops after 200
    // ticks at the latest.
    for (tick = 1; tick <= 200 && form.Phase == TMainform::kPhaseTransition; ++tick) {
      const int step = JFM->Step;
      engine_.Tick();
      if (JFM->Step != step || form.Phase != TMainform::kPhaseTransition) drawn.push_back(tick);
      // With 65 ticks of waiting only the first two steps are looked at.
      if (drawn.size() == 2 && c.drawTicks.size() == 2) break;
    }
    EXPECT_EQ(drawn, c.drawTicks);
    // The two-step case has not finished its transition, so the checks after the transition do not
    // apply to it.
    if (c.drawTicks.size() == 2) continue;
    EXPECT_EQ(ZDR->LineIndex, 2);
    engine_.Tick();
    EXPECT_GT(ZDR->WaitFrames, 0) << "the section went on to the wait";
  }
}

TEST_F(PageCommandTest, SeenAndFastFinishInTheCommandsTick) {
  // With a seen section and fast display, the whole transition ends within the command's own call.
  QSN->SeenState = 1;
  form_->nm_fast.SetChecked(true);
  const int shown = ZDR->ShownPage;
  Execute("@TURN_BLIND_UP 5");
  EXPECT_EQ(form_->Phase, TMainform::kPhasePelor);
  // The shown page flips between 1 and 2. For example, 1 becomes 3 - 1 = 2.
  EXPECT_EQ(ZDR->ShownPage, 3 - shown);
  EXPECT_EQ(ZDR->LineIndex, 1);
}

TEST_F(PageCommandTest, MciMusic) {
  test::RecordingMediaPlayer& media = engine_.media;
  media.events.clear();
  // Before any load, both play and stop fail with 308 and reach no media player.
  for (const char* line : {"@BGM_MCI_PLAY", "@BGM_MCI_STOP"}) {
    Execute(line);
    EXPECT_EQ(form_->ErrorCode, 308) << "before any load";
    EXPECT_EQ(form_->ErrorText, Short(kMciNotLoaded));
  }
  EXPECT_THAT(media.events, testing::IsEmpty());

  Execute("@BGM_MCI_LOAD bgm\\loop.wav");
  EXPECT_EQ(form_->ErrorCode, 0);
  EXPECT_EQ(form_->MciLoaded, 1);
  Execute("@BGM_MCI_PLAY");
  Execute("@BGM_MCI_STOP");
  EXPECT_EQ(ZDR->LineIndex, 1);
  const std::string file = engine_.Native("murek/bgm/loop.wav");
  // The load only opens the file. Play first stops and then plays with notify, and stop records a
  // stop.
  EXPECT_THAT(media.events, testing::ElementsAre("open " + file, "stop", "play notify", "stop"));
  EXPECT_EQ(form_->MciLoaded, 1) << "a stop keeps the music loaded";

  media.events.clear();
  Execute("@BGM_MCI_LOAD bgm\\loop.wav");
  // Loading while music is loaded stops the old music before opening the new file.
  EXPECT_THAT(media.events, testing::ElementsAre("stop", "open " + file));

  media.playFails = true;
  Execute("@BGM_MCI_PLAY");
  EXPECT_EQ(form_->ErrorCode, 309);
  EXPECT_EQ(form_->ErrorText, Short("PELOR : MCIファイルの再生に失敗しました . "));
  // A failed play is not passed, so LineIndex stays 0.
  EXPECT_EQ(ZDR->LineIndex, 0);
  media.stopFails = true;
  Execute("@BGM_MCI_STOP");
  EXPECT_EQ(form_->ErrorCode, 310);
  EXPECT_EQ(form_->ErrorText, Short("PELOR : MCIファイルの停止に失敗しました . "));
  // Load stops first, so a failing stop makes the load fail with 307 too.
  Execute("@BGM_MCI_LOAD bgm\\loop.wav");
  EXPECT_EQ(form_->ErrorCode, 307) << "the stop before the open failed";
  media.stopFails = false;

  media.openFails = true;
  Execute("@BGM_MCI_LOAD bgm\\other.wav");
  EXPECT_EQ(form_->ErrorCode, 307);
  EXPECT_EQ(form_->ErrorText, Short("PELOR : MCIファイルの読み込みに失敗しました . "));
  EXPECT_EQ(ZDR->LineIndex, 0);
  // A failed open leaves nothing loaded, so the play that follows gives 308 again.
  EXPECT_EQ(form_->MciLoaded, 0) << "the player holds nothing";
  Execute("@BGM_MCI_PLAY");
  EXPECT_EQ(form_->ErrorCode, 308) << "after a failed load";
}

TEST_F(PageCommandTest, MciLoadXPicksItsPrefixByTheMessageFlag) {
  test::RecordingMediaPlayer& media = engine_.media;
  // "ソ" is 0x83 0x5C: its trail byte is no separator.
  const std::string folder = "mid\\ソ";
  // The second argument names a message flag: set to 1 it picks the XG prefix, otherwise GS. Flag
  // 10000 is the top of the range and is unset here, so it picks GS.
  form_->MessageFlags[10] = 1;
  form_->MessageFlags[11] = 0;
  struct Case {
    const char* flag;
    const char* prefix;
  } const cases[] = {{"10", "XG"}, {"11", "GS"}, {"10000", "GS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    media.events.clear();
    Execute("@BGM_MCI_LOAD_X " + folder + "\\song.mid " + c.flag);
    EXPECT_EQ(form_->ErrorCode, 0);
    // Only the first load finds nothing loaded, so it opens without a stop. The later loads stop
    // first and record two events.
    ASSERT_EQ(media.events.size(), form_->MciLoaded == 1 && c.flag != cases[0].flag ? 2u : 1u);
    // The prefix goes in front of the file name, after the last folder separator.
    EXPECT_EQ(media.events.back(), "open " + form_->Files().Resolve(form_->DataDir + folder + "\\" +
                                                                    c.prefix + "song.mid"));
  }
  media.events.clear();
  // A name with no folder gets the prefix at its very front.
  Execute("@BGM_MCI_LOAD_X ソ.mid 11");
  EXPECT_EQ(media.events.back(), "open " + form_->Files().Resolve(form_->DataDir + "GSソ.mid"));
  // 0, 10001 and text that is no number are outside the flag range 1 - 10000. Each gives error 1
  // with the command's error form, and the line is not passed.
  for (const char* flag : {"0", "10001", "x"}) {
    SCOPED_TRACE(flag);
    Execute(std::string("@BGM_MCI_LOAD_X song.mid ") + flag);
    EXPECT_EQ(form_->ErrorCode, 1);
    EXPECT_EQ(form_->ErrorText,
              test::CommandError(Talk(), 0, "@BGM_MCI_LOAD_X",
                                 "メッセージフラグの番号が範囲を超えています( PELOR ) ."));
    EXPECT_EQ(ZDR->LineIndex, 0);
  }
}

TEST_F(PageCommandTest, MidiMusic) {
  engine_.WriteProgramFile("murek/song.mid",
                           test::SmfFile(std::string("\x00\x90\x3C\x40\x00\xFF\x2F\x00", 8)));
  engine_.WriteProgramFile("murek/format1.mid",
                           test::SmfFile(std::string("\x00\xFF\x2F\x00", 4), 96, 1));
  // MIDI playback is switched on for the first part of the test.
  form_->nmmidiNone.SetChecked(false);
  Execute("@BGM_MIDI_LOAD song.mid");
  EXPECT_EQ(form_->ErrorCode, 0);
  EXPECT_EQ(ZDR->LineIndex, 1);
  EXPECT_TRUE(form_->MidiPlayer->Loaded);
  Execute("@BGM_MIDI_PLAY");
  EXPECT_TRUE(form_->MidiPlayer->Playing);
  // Runs the pacer without letting time pass, so only the events due at time zero reach the
  // recording device.
  engine_.midiPacer.RunFor(0);
  const std::vector<test::RecordingMidiDevice::Event> heard = engine_.midi.Take();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].what, "short 403C90");

  // A known text is placed before the load, to show that the format check does not overwrite it.
  form_->ErrorText = "before";
  engine_.boxes.shown.clear();
  // The second file fails the format check. This gives 312 and a box with its own caption, and
  // nothing stays loaded.
  Execute("@BGM_MIDI_LOAD format1.mid");
  EXPECT_EQ(form_->ErrorCode, 312);
  EXPECT_EQ(form_->ErrorText, Short("before")) << "the checks leave the text as it was";
  EXPECT_EQ(ZDR->LineIndex, 0);
  ASSERT_EQ(engine_.boxes.shown.size(), 1u);
  EXPECT_EQ(engine_.boxes.shown[0].caption, "Error : CheckMidiFormat");
  EXPECT_FALSE(form_->MidiPlayer->Loaded);

  // A missing MIDI file raises FileError out of ExecuteLine, rather than setting an error code.
  EXPECT_THROW(Execute("@BGM_MIDI_LOAD none.mid"), platform::FileError)
      << "the tick's exception path reports it";

  // The device ID is changed before the load, which then fails with 312 and the bad-device text.
  form_->MidiPlayer->DeviceID = 1;
  Execute("@BGM_MIDI_LOAD song.mid");
  EXPECT_EQ(form_->ErrorCode, 312);
  EXPECT_EQ(form_->ErrorText, Short(platform::MidiErrorText(platform::MidiError::BadDevice)));

  // With playback set to none, all three commands pass without error. This holds even for a file
  // that does not exist.
  form_->nmmidiNone.SetChecked(true);
  for (const char* line : {"@BGM_MIDI_LOAD none.mid", "@BGM_MIDI_PLAY", "@BGM_MIDI_STOP"}) {
    SCOPED_TRACE(line);
    Execute(line);
    EXPECT_EQ(form_->ErrorCode, 0) << "with playback off nothing is loaded";
    EXPECT_EQ(ZDR->LineIndex, 1);
  }
  EXPECT_FALSE(form_->MidiPlayer->Playing);
}

}  // namespace
}  // namespace murek
