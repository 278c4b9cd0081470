// The screen transitions step by step and the page commands, on pages whose pixels name
// their own page and place.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "engine/display/kotodama_u.h"
#include "media/blend.h"
#include "support/engine_harness.h"
#include "support/picture_checks.h"

namespace murek {
namespace {

using test::At;
using test::Noise;
using test::SamePicture;
using test::Set;

// Flat bands: each row one colour, telling the page (blue) and the row (green, red).
Picture24 Bands(int page) {
  Picture24 picture(kScreenWidth, kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Blue is page * 16 + x / 160, so page 1 gives 16 to 19 and page 2 gives 32 to 35; a blue
      // byte of 32 or more marks the back page. Green holds y & 0xFF and red holds y >> 8 with x &
      // 3, so a part drawn a row or a few columns off shows in the bytes.
      Set(picture, x, y, 0, page * 16 + x / 160);
      Set(picture, x, y, 1, y & 0xFF);
      Set(picture, x, y, 2, y >> 8 | (x & 3) << 4);
    }
  }
  return picture;
}

// `src` drawn over `dest` with its top-left corner at (x, y), clipped.
Picture24 DrawnAt(Picture24 dest, const Picture24& src, int x, int y) {
  // Clipping works in screen coordinates. With x = 577 only columns 577 to 639 are copied, from
  // source column 0; with x = -577, columns 0 to 62 take source columns 577 to 639.
  const int left = std::max(0, x), right = std::min(kScreenWidth, x + src.Width());
  for (int row = std::max(0, y); row < std::min(kScreenHeight, y + src.Height()); ++row) {
    // A source wholly left or right of the screen gives left >= right, and nothing is copied.
    if (left >= right) break;
    std::memcpy(dest.Row(row) + left * 3, src.Row(row - y) + (left - x) * 3,
                static_cast<std::size_t>(right - left) * 3);
  }
  return dest;
}

Picture24 Flat(int value) {
  Picture24 picture(kScreenWidth, kScreenHeight);
  // Filling the whole stride sets every byte of each row, padding included.
  for (int y = 0; y < kScreenHeight; ++y) std::fill_n(picture.Row(y), picture.Stride(), value);
  return picture;
}

// The byte a blend at `level` makes of the bytes `front` and `back`.
int Blended(int front, int back, int level) {
  const std::uint8_t base = static_cast<std::uint8_t>(front);
  const std::uint8_t overlay = static_cast<std::uint8_t>(back);
  std::uint8_t out = 0;
  // Runs the library's row blender for level on one byte, with front as the base and back as the
  // overlay. The tests use levels 0 to 16.
  BlendRowFor(level)(&base, &overlay, &out, 1);
  return out;
}

class TransitionTest : public testing::Test {
 protected:
  // PageA is the front and PageB the back. The screen starts as noise, so any pixel a step leaves
  // alone can be seen.
  TransitionTest() : form_(engine_.Start()), screen_(*form_.ScreenBitmap) {
    ZDR->PageA = Bands(1);
    ZDR->PageB = Bands(2);
    ZDR->ShownPage = 1;
    ZDR->WindowOpen = 0;
    screen_ = Noise(kScreenWidth, kScreenHeight, 1);
  }

  // Sets the fields as a command does and runs the start step.
  void Begin(int effect, int steps, int angle = 4) {
    JFM->Effect = effect;
    JFM->StepCount = steps;
    JFM->AngleStep = angle;
    JFM->StepWait = 0;
    JFM->WaitCount = 0;
    JFM->Step = 0;
    form_.Phase = TMainform::kPhaseTransition;
    // The start step leaves Step at 1 for effects in range.
    JFM->TransitionStep();
  }
  // Calls until the effect's end step has run; the calls made.
  int Finish(int limit = 100) {
    int calls = 0;
    // The limit keeps an effect that never ends from hanging the test; such an effect returns 100.
    while (form_.Phase == TMainform::kPhaseTransition && calls < limit) {
      JFM->TransitionStep();
      ++calls;
    }
    return calls;
  }

  test::EngineHarness engine_;
  TMainform& form_;
  Picture24& screen_;
};

// After drawing step `step`, the screen is the frame before with the back page drawn at
// (x, y): what the shifted page leaves uncovered keeps the frame before.
TEST_F(TransitionTest, SlidesAndShakesDrawTheBackPageAtTheirOffsets) {
  struct Case {
    int effect, steps, angle, step, x, y;
  };
  std::vector<Case> cases;
  // These are effect 4's offsets for steps 1 to 15 of 16. Effect 5 moves the same distances
  // downward.
  const int slideUp[] = {-433, -386, -341, -296, -254, -213, -175, -141,
                         -109, -81,  -57,  -37,  -21,  -9,   -2};
  for (int step = 1; step <= 15; ++step) {
    cases.push_back({4, 16, 4, step, 0, slideUp[step - 1]});
    cases.push_back({5, 16, 4, step, 0, -slideUp[step - 1]});
  }
  // The shake shrinks by 2 every other step as its sign turns. Effects 23, 24 and 25 take the same
  // table whatever their angle (4, 7 or 1), moving vertically, horizontally and both ways.
  const int shake[] = {15, 0, -13, 0, 11, 0, -9, 0, 7, 0, -5, 0, 3, 0, -1};
  for (int step = 1; step <= 15; ++step) {
    cases.push_back({23, 16, 4, step, 0, shake[step - 1]});
    cases.push_back({24, 16, 7, step, shake[step - 1], 0});
    cases.push_back({25, 16, 1, step, shake[step - 1], shake[step - 1]});
  }
  // 640 x sin(pi / 32) = 62.7; with 40 steps of angle 1 the last shows 82 % of the page.
  cases.push_back({6, 16, 4, 1, 577, 0});
  cases.push_back({7, 16, 4, 1, -577, 0});
  cases.push_back({4, 40, 1, 39, 0, -88});
  cases.push_back({7, 40, 1, 39, -117, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE("effect " + std::to_string(c.effect) + " step " + std::to_string(c.step));
    Begin(c.effect, c.steps, c.angle);
    // The steps before the probed one run first, so Step ends one past the probed step.
    for (int step = 1; step < c.step; ++step) JFM->TransitionStep();
    const Picture24 before = screen_;
    JFM->TransitionStep();
    EXPECT_TRUE(SamePicture(screen_, DrawnAt(before, ZDR->PageB, c.x, c.y)));
    EXPECT_EQ(JFM->Step, c.step + 1);
  }
}

TEST_F(TransitionTest, PushesDrawTheFrontPageAwayAndTheBackPageIn) {
  struct Case {
    int effect, frontX, frontY, backX, backY;
  } const cases[] = {
      {9, 0, 47, 0, -433},
      {10, 0, -47, 0, 433},
      {11, -63, 0, 577, 0},
      {12, 63, 0, -577, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    // The first push step moves the front page 47 rows or 63 columns. The back page is drawn over
    // it from 433 rows or 577 columns away.
    Begin(c.effect, 16);
    // The start step copies the screen into WorkBitmap and changes nothing shown.
    EXPECT_TRUE(SamePicture(JFM->WorkBitmap, screen_)) << "the start step keeps the screen";
    const Picture24 before = screen_;
    JFM->TransitionStep();
    EXPECT_TRUE(SamePicture(screen_, DrawnAt(DrawnAt(before, ZDR->PageA, c.frontX, c.frontY),
                                             ZDR->PageB, c.backX, c.backY)));
  }
}

// Which page each probed pixel shows after step 1 (a = 31, b = 24 with 16 steps of angle
// 4; the quarters at w = 31, h = 24).
TEST_F(TransitionTest, WipesAndQuartersShowTheirPartsOfTheBackPage) {
  struct Probe {
    int x, y;
    bool back;
  };
  struct Case {
    int effect;
    std::vector<Probe> probes;
  };
  // With a = 31 and b = 24: effect 13 opens columns 289 to 350 around x = 320, 15 opens rows 216
  // to 263, 14 shows the outer 31 columns on each side, 16 the outer 24 rows, 17 the centre block,
  // 18 the frame, and 8 the corner blocks.
  const std::vector<Case> cases = {
      {13, {{289, 0, true}, {350, 479, true}, {288, 5, false}, {351, 5, false}}},
      {14, {{0, 0, true}, {30, 479, true}, {31, 5, false}, {609, 5, true}, {608, 5, false}}},
      {15, {{0, 216, true}, {639, 263, true}, {5, 215, false}, {5, 264, false}}},
      {16, {{0, 23, true}, {5, 24, false}, {5, 455, false}, {5, 456, true}}},
      {17, {{289, 216, true}, {350, 263, true}, {288, 216, false}, {289, 215, false}}},
      {18, {{100, 0, true}, {0, 100, true}, {100, 100, false}, {609, 455, true}}},
      {8, {{0, 0, true}, {30, 23, true}, {31, 5, false}, {609, 456, true}, {320, 240, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    // The flat screen and the front page both have blue below 32, so the probe separates the back
    // page from everything else.
    screen_ = Flat(0x01);
    Begin(c.effect, 16);
    JFM->TransitionStep();
    for (const Probe& p : c.probes) {
      SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
      EXPECT_EQ(At(screen_, p.x, p.y, 0) >= 32, p.back);
    }
    // Every part of the back page comes at its own place, the quarters excepted.
    if (c.effect != 8) {
      // Green carries the row, so the first probe must show the back page's own row there.
      EXPECT_EQ(At(screen_, c.probes[0].x, c.probes[0].y, 1),
                At(ZDR->PageB, c.probes[0].x, c.probes[0].y, 1));
    }
  }
  // The screen still holds effect 8. Its top-left pixel comes from the back page at (289, 216),
  // not from its own place.
  EXPECT_EQ(At(screen_, 0, 0, 1), At(ZDR->PageB, 289, 216, 1)) << "the quarter flies in";
}

// The soft blinds: 16 (or 8) graded bands, the band at the trailing edge at full strength,
// the rest of the screen as the frame before left it.
TEST_F(TransitionTest, SoftBlindsGradeTheirBands) {
  struct Probe {
    int x, y, level;  // -1: kept
  };
  struct Case {
    int effect, step;
    std::vector<Probe> probes;
  };
  // Y = 14 x 10 - 128 = 12 for effect 19; 608 - 140 = 468 for 20; X = 672 - 160 = 512 for 21;
  // 160 - 32 = 128 for 22.
  const std::vector<Case> cases = {
      {19, 10, {{0, 11, -1}, {0, 12, 16}, {0, 27, 16}, {0, 28, 14}, {0, 139, 1}, {0, 140, -1}}},
      {20, 10, {{0, 479, 16}, {0, 468, 16}, {0, 467, 15}, {0, 460, 15}, {0, 348, 1}, {0, 347, -1}}},
      {21, 10, {{528, 0, -1}, {512, 0, 16}, {511, 0, 14}, {484, 0, 2}, {483, 0, -1}}},
      {22, 10, {{115, 0, -1}, {116, 0, 16}, {131, 0, 16}, {132, 0, 14}, {159, 0, 2}, {160, 0, -1}}},
  };
  // Flat pages make each level one known byte. The screen is set to 0x33 just before the probed
  // step, so 0x33 marks pixels that step left alone.
  ZDR->PageA = Flat(0x00);
  ZDR->PageB = Flat(0xF0);
  // For effect 19 at step 10, rows 12 to 27 are at level 16, row 28 starts a band at 14, and row
  // 140 lies past the last band.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    Begin(c.effect, 16);
    for (int step = 1; step < c.step; ++step) JFM->TransitionStep();
    screen_ = Flat(0x33);
    JFM->TransitionStep();
    for (const Probe& p : c.probes) {
      SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
      // The flat pictures have all bytes equal, so probing red alone is enough.
      EXPECT_EQ(At(screen_, p.x, p.y, 2), p.level < 0 ? 0x33 : Blended(0x00, 0xF0, p.level));
    }
  }
}

TEST_F(TransitionTest, CrossFadeAndDissolveGoThroughTheirLevels) {
  ZDR->PageA = Flat(0x00);
  ZDR->PageB = Flat(0xF0);
  // Effect 1 blends the pages at a level equal to the step number.
  Begin(1, 16);
  for (int step = 1; step <= 15; ++step) {
    JFM->TransitionStep();
    EXPECT_EQ(At(screen_, 320, 240, 1), Blended(0x00, 0xF0, step));
  }
  Begin(26, 16);
  // The screen is cleared after the start step, so the count sees only dissolve steps in the 4x4
  // block at (100, 200).
  screen_ = Flat(0x00);
  for (int step = 1; step <= 15; ++step) {
    JFM->TransitionStep();
    int copied = 0;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) copied += At(screen_, 100 + x, 200 + y, 0) == 0xF0;
    }
    EXPECT_EQ(copied, step) << "one more pixel of every 4x4 block a step";
  }
}

TEST_F(TransitionTest, FlipBookShowsItsCellsAndEndsOnCell24) {
  Picture24 sheet(kScreenWidth, kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    // Blue is 10 + y / 96 * 5 + x / 128, a 5 by 5 grid of 128x96 cells numbered 0 to 24 row by
    // row; cell n has blue 10 + n.
    for (int x = 0; x < kScreenWidth; ++x) Set(sheet, x, y, 0, 10 + y / 96 * 5 + x / 128);
  }
  ZDR->PageB = sheet;
  Begin(33, 5);
  // With 5 steps, the drawing steps show cells 1 to 4, each filling the screen, since both corners
  // carry its value.
  for (int cell = 1; cell <= 4; ++cell) {
    JFM->TransitionStep();
    EXPECT_EQ(At(screen_, 0, 0, 0), 10 + cell);
    EXPECT_EQ(At(screen_, 639, 479, 0), 10 + cell);
  }
  // The end step jumps to cell 24 (blue 34), turns to page 2 and makes PageB that cell.
  JFM->TransitionStep();
  EXPECT_EQ(form_.Phase, TMainform::kPhasePelor);
  EXPECT_EQ(ZDR->ShownPage, 2);
  EXPECT_EQ(At(screen_, 0, 0, 0), 34);
  EXPECT_EQ(At(ZDR->PageB, 639, 479, 0), 34) << "the sheet became its last cell";
}

TEST_F(TransitionTest, CallsUntilTheEndStep) {
  struct Case {
    int effect, steps, calls;
  } const cases[] = {
      {4, 16, 16},  {4, 1, 1},   {4, 0, 1},    {4, -3, 1},   {1, 16, 16}, {33, 25, 25},
      {19, 16, 48}, {22, 1, 48}, {29, 16, 48}, {32, 0, 48},  {2, 16, 6},  {3, 1, 6},
      {27, 40, 6},  {28, -3, 6}, {23, 5, 5},   {26, 16, 16},
  };
  // In these cases the calls equal the step count for effects 4, 1, 33, 23 and 26; effect 4 makes
  // one call even for 0 or -3 steps. Effects 19, 22, 29 and 32 take 48 calls, and 2, 3, 27 and 28
  // take 6, whatever steps they get.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.effect) + " of " + std::to_string(c.steps));
    Begin(c.effect, c.steps);
    EXPECT_EQ(JFM->Step, 1);
    EXPECT_EQ(form_.YieldNow, 1);
    EXPECT_EQ(Finish(), c.calls) << "drawing steps and the end step";
  }
}

TEST_F(TransitionTest, EffectsOutsideTheTableDoNothing) {
  for (const int effect : {0, 34, -1}) {
    // Effects 0, 34 and -1 lie outside 1 to 33. Their start step leaves Step at 0 and the phase
    // unchanged.
    Begin(effect, 16);
    EXPECT_EQ(JFM->Step, 0);
    EXPECT_EQ(form_.Phase, TMainform::kPhaseTransition);
  }
}

TEST_F(TransitionTest, SeenAndFastFinishAtOnceAndKeepTheCursor) {
  QSN->SeenState = 0;
  form_.nm_fast.SetChecked(true);
  ZDR->WindowOpen = 1;
  KOTO->CursorX = 333;
  KOTO->CursorY = 222;
  // With SeenState 0 and the fast item checked, each effect ends in its start step. The shown page
  // is read afresh each pass because each pass flips it, and the cursor stays put even with a
  // window open.
  for (const int effect : {1, 4, 9, 19, 26, 29, 33}) {
    SCOPED_TRACE(effect);
    const int shown = ZDR->ShownPage;
    Begin(effect, 16);
    EXPECT_EQ(form_.Phase, TMainform::kPhasePelor);
    EXPECT_EQ(ZDR->ShownPage, 3 - shown);
    EXPECT_EQ(KOTO->CursorX, 333);
    EXPECT_EQ(KOTO->CursorY, 222);
  }
}

TEST_F(TransitionTest, AnOpenWindowVanishesAtTheStartAndComesBackAtTheEnd) {
  // Wherever the renderer puts the cursor home from (333, 222).
  KOTO->CursorX = 333;
  KOTO->CursorY = 222;
  // The home position comes from the renderer, so the test holds whatever HomeCursor picks.
  KOTO->HomeCursor();
  const int homeX = KOTO->CursorX, homeY = KOTO->CursorY;
  ZDR->WindowOpen = 1;
  for (const int effect : {1, 4, 9, 13, 19, 23, 26, 29, 33}) {
    SCOPED_TRACE(effect);
    KOTO->CursorX = 333;
    KOTO->CursorY = 222;
    JFM->ComposeWindow(ZDR->FrontPage());
    // The start step must drop both the window and the text written over it, showing the bare
    // front page in the screen and the window layer.
    screen_ = Noise(kScreenWidth, kScreenHeight, 2);  // text on the window
    const Picture24 back = ZDR->BackPage();
    Begin(effect, 5);
    EXPECT_TRUE(SamePicture(screen_, ZDR->FrontPage()));
    EXPECT_TRUE(SamePicture(ZDR->WindowScreen, ZDR->FrontPage()));
    EXPECT_EQ(KOTO->CursorX, homeX);
    EXPECT_EQ(KOTO->CursorY, homeY);
    Finish();
    // After the end step the layer must equal the window composed again over the new front page.
    Picture24 expected = ZDR->WindowScreen;
    JFM->ComposeWindowOnly(ZDR->FrontPage());
    EXPECT_TRUE(SamePicture(ZDR->WindowScreen, expected)) << "the window over the new page";
    EXPECT_TRUE(SamePicture(screen_, expected));
    EXPECT_EQ(ZDR->WindowOpen, 1);
  }
}

TEST_F(TransitionTest, WindowFadesBlendOrDissolveTheWindowScreen) {
  ZDR->PageA = Flat(0x00);
  ZDR->WindowScreen = Flat(0xF0);
  Begin(2, 16);
  // Effect 2 rises by 3 levels a step from 1 and ends on the window layer itself.
  for (const int level : {1, 4, 7, 10, 13}) {
    JFM->TransitionStep();
    EXPECT_EQ(At(screen_, 5, 5, 0), Blended(0x00, 0xF0, level));
  }
  JFM->TransitionStep();
  EXPECT_EQ(At(screen_, 5, 5, 0), 0xF0);
  EXPECT_EQ(ZDR->ShownPage, 1) << "no page change";

  screen_ = Flat(0xE0);  // the window with its text
  // Effect 3 first saves the screen, window and text, into WindowScreen. It then falls from 15 by
  // 3 and ends on the bare front page.
  Begin(3, 16);
  EXPECT_TRUE(SamePicture(ZDR->WindowScreen, Flat(0xE0)));
  for (const int level : {15, 12, 9, 6, 3}) {
    JFM->TransitionStep();
    EXPECT_EQ(At(screen_, 5, 5, 0), Blended(0x00, 0xE0, level));
  }
  JFM->TransitionStep();
  EXPECT_TRUE(SamePicture(screen_, ZDR->PageA));
  EXPECT_TRUE(SamePicture(ZDR->WindowScreen, ZDR->PageA));

  ZDR->WindowScreen = Flat(0xF0);
  screen_ = Flat(0x00);
  Begin(27, 16);
  // Effect 27 adds three pixels of each 4x4 block a step, counted here in the block at (8, 12).
  for (const int phases : {3, 6, 9, 12, 15}) {
    JFM->TransitionStep();
    int copied = 0;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) copied += At(screen_, 8 + x, 12 + y, 0) == 0xF0;
    }
    EXPECT_EQ(copied, phases);
  }
  Finish();
  EXPECT_TRUE(SamePicture(screen_, ZDR->WindowScreen));
}

// Pages that keep the frames small: large checks in front, stripes at the back, each cell
// of its own colour so that misplaced parts show.
Picture24 GoldenPage(bool back) {
  Picture24 picture(kScreenWidth, kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // The front page has 8 by 6 checks of 80 pixels, each with its own blue and red. The back
      // page has diagonal stripes 48 pixels wide, with green = cell * 9 % 256.
      const int cell = back ? (x + y) / 48 : x / 80 + y / 80 * 8;
      Set(picture, x, y, 0, back ? 0xC0 : cell * 5);
      Set(picture, x, y, 1, back ? cell * 9 % 256 : 0x30);
      Set(picture, x, y, 2, back ? 0x20 : 0xFF - cell * 5);
    }
  }
  return picture;
}

// A drawing step in the middle of each effect, from the start; the window fades and three
// page effects over an open window as well.
TEST_F(TransitionTest, GoldenFramesOfAMiddleStep) {
  struct Case {
    int effect;
    bool window;
  };
  std::vector<Case> cases;
  for (int effect = 1; effect <= 33; ++effect) {
    // The four window effects always run with a window open, and effects 1, 4 and 19 run again
    // with one. Only those extra runs get the _window suffix.
    cases.push_back({effect, effect == 2 || effect == 3 || effect == 27 || effect == 28});
  }
  for (const int effect : {1, 4, 19}) cases.push_back({effect, true});
  for (const Case& c : cases) {
    const std::string name =
        "transition_" + std::to_string(c.effect) +
        (c.window && c.effect != 2 && c.effect != 3 && c.effect != 27 && c.effect != 28 ? "_window"
                                                                                        : "");
    SCOPED_TRACE(name);
    ZDR->PageA = GoldenPage(false);
    ZDR->PageB = GoldenPage(true);
    ZDR->ShownPage = 1;
    ZDR->WindowOpen = c.window ? 1 : 0;
    JFM->ComposeWindow(ZDR->PageA);
    // Without a window, the screen simply shows the front page.
    if (!c.window) screen_ = ZDR->PageA;
    const bool fade = c.effect == 2 || c.effect == 3 || c.effect == 27 || c.effect == 28;
    const bool blind = (c.effect >= 19 && c.effect <= 22) || (c.effect >= 29 && c.effect <= 32);
    // The middle is step 7 for the fades, 24 for the blinds, 12 of 25 for the flip book, and 8 of
    // 16 for the rest. The loop stops once Step passes it, so step middle is the last one drawn.
    const int middle = fade ? 7 : blind ? 24 : c.effect == 33 ? 12 : 8;
    Begin(c.effect, c.effect == 33 ? 25 : 16);
    while (JFM->Step <= middle) JFM->TransitionStep();
    test::ExpectGoldenFrame(screen_, name);
  }
}

// Page commands

TEST_F(TransitionTest, TwoTurnsBringTheFirstPictureBack) {
  const Picture24 first = ZDR->PageA, second = ZDR->PageB;
  // Each Turn flips ShownPage and shows the new front page on the screen and in the window layer.
  JFM->Turn();
  EXPECT_EQ(ZDR->ShownPage, 2);
  EXPECT_TRUE(SamePicture(screen_, second));
  EXPECT_TRUE(SamePicture(ZDR->WindowScreen, second));
  JFM->Turn();
  EXPECT_EQ(ZDR->ShownPage, 1);
  EXPECT_TRUE(SamePicture(screen_, first));
}

TEST_F(TransitionTest, PageCopiesLeaveTheScreen) {
  const Picture24 screenBefore = screen_;
  const Picture24 front = ZDR->PageA;
  // StockBack saves PageB, CopyFrontToBack overwrites it with PageA, and RestoreStock brings the
  // saved page back; none of them draws on the screen.
  JFM->StockBack();
  EXPECT_TRUE(SamePicture(ZDR->StockPage, ZDR->PageB));
  const Picture24 stocked = ZDR->PageB;
  JFM->CopyFrontToBack();
  EXPECT_TRUE(SamePicture(ZDR->PageB, front));
  JFM->RestoreStock();
  EXPECT_TRUE(SamePicture(ZDR->PageB, stocked));
  EXPECT_TRUE(SamePicture(ZDR->PageA, front));
  EXPECT_TRUE(SamePicture(screen_, screenBefore));
}

// Translucent copies blend exactly the pixels they copied into the back page.
TEST_F(TransitionTest, TranslucentCopies) {
  // Source pixels outside the screen are skipped, which moves the changed area. At (10, 20) with
  // source {-30, -10, 50, 50}, dx = 40 and dy = 30, so back columns 40 to 89 and rows 30 to 79
  // change. Level 0 changes nothing, and the overflowing size is cut to the 10 pixels before 640
  // and 480.
  struct Case {
    const char* name;
    bool fromScreen;
    int x, y;
    WideRect src;
    int level;
    // The rectangle of the back page that changes, in back-page coordinates.
    int left, top, right, bottom;
  } const cases[] = {
      {"whole screen", true, 0, 0, {0, 0, 640, 480}, 16, 0, 0, 640, 480},
      {"front, source inside", false, 30, 40, {100, 50, 300, 150}, 16, 30, 40, 230, 140},
      {"mixed", false, 30, 40, {100, 50, 300, 150}, 7, 30, 40, 230, 140},
      {"level 0", true, 0, 0, {0, 0, 640, 480}, 0, 0, 0, 0, 0},
      {"source past the right edge", true, 10, 20, {600, 0, 700, 50}, 16, 10, 20, 50, 70},
      {"source before the left edge", false, 10, 20, {-30, -10, 50, 50}, 16, 40, 30, 90, 80},
      {"destination past the bottom", true, 600, 450, {0, 0, 100, 100}, 16, 600, 450, 640, 480},
      {"destination before the corner", true, -20, -10, {0, 0, 100, 100}, 16, 0, 0, 80, 90},
      {"overflowing size",
       true,
       5,
       5,
       {630, 470, 630LL + INT_MAX, 470LL + INT_MAX},
       16,
       5,
       5,
       15,
       15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZDR->PageB = Noise(kScreenWidth, kScreenHeight, 7);
    // The noise shows any copy that relies on WorkBitmap's old contents.
    JFM->WorkBitmap = Noise(kScreenWidth, kScreenHeight, 8);  // stale
    // The source is taken before the call, from the screen or the front page.
    const Picture24 back = ZDR->PageB, source = c.fromScreen ? screen_ : ZDR->PageA;
    // dx and dy move a back-page pixel to its source pixel.
    const int dx = c.x - static_cast<int>(c.src.left), dy = c.y - static_cast<int>(c.src.top);
    if (c.fromScreen) {
      JFM->TranslucentScreenCopy(c.x, c.y, c.src, c.level);
    } else {
      JFM->TranslucentFrontCopy(c.x, c.y, c.src, c.level);
    }
    EXPECT_EQ(form_.ErrorCode, 0);
    Picture24 expected = back;
    for (int y = c.top; y < c.bottom; ++y) {
      for (int x = c.left; x < c.right; ++x) {
        for (int b = 0; b < 3; ++b) {
          Set(expected, x, y, b,
              Blended(At(back, x, y, b), At(source, x - dx, y - dy, b), c.level));
        }
      }
    }
    EXPECT_TRUE(SamePicture(ZDR->PageB, expected));
  }
}

TEST_F(TransitionTest, TranslucentCopyLevelOutsideTheRangeIsError108) {
  // The file name and line index feed the error text, which is compared whole.
  ZDR->FileName = engine_.System("murek\\talk.zdr");
  ZDR->LineIndex = 4;
  // Levels run from 0 to 16, so 17 and -1 each fall just outside. ErrorCode is reset before each
  // level. The front copy is checked only for leaving PageB as it was.
  for (const int level : {17, -1}) {
    form_.ErrorCode = 0;
    const Picture24 back = ZDR->PageB;
    JFM->TranslucentScreenCopy(0, 0, WideRect{0, 0, 640, 480}, level);
    EXPECT_EQ(form_.ErrorCode, 108);
    EXPECT_EQ(form_.ErrorText,
              engine_.Shown("murek/talk.zdr") + "\n4 行\nPELOR : 透明度の範囲は 0 - 16 です . ");
    JFM->TranslucentFrontCopy(0, 0, WideRect{0, 0, 640, 480}, level);
    EXPECT_TRUE(SamePicture(ZDR->PageB, back)) << "nothing copied";
  }
}

}  // namespace
}  // namespace murek
