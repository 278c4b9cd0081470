// The screen transitions, which bring the back page on screen step by step, and the page
// commands that copy between the pages.
#include <algorithm>
#include <climits>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "platform/sine_table.h"
#include "scriptfile/script_line.h"

namespace murek {
namespace {

using platform::RoundHalfEven;
using platform::TableSine;

constexpr Rect kWholePage{0, 0, kScreenWidth, kScreenHeight};
// The window fades draw steps 1, 4, 7, 10 and 13; the blinds sweep in 47 steps.
constexpr int kWindowFadeEnd = 16;
// Steps go 1, 4, 7, 10, 13; adding 3 once more gives 16, the end step.
constexpr int kWindowFadeAdvance = 3;
// Drawing steps 1-47; step 48 turns the pages.
constexpr int kBlindEnd = 48;
// The last of the 25 cells, which the end step leaves in the back page.
constexpr int kFlipBookLastCell = 24;

Picture24& Screen() { return *Mainform->ScreenBitmap; }

// What a start step does before it moves on to step 1.
enum class Start {
  kNothing,
  kHideWindow,      // an open window and its text vanish while the pages change
  kHideForPush,     // as kHideWindow; the seen marks go too, and the work picture keeps the screen
  kKeepWindowText,  // the window screen takes the text that is on screen
};

// The frame of every stepper: the start step, a drawing step, or the end step from `endStep`
// on; each call ends the tick's run of lines.
template <typename Draw, typename End>
void RunStep(TJFM& jfm, Start start, int endStep, int advance, Draw draw, End end) {
  // The start step draws nothing; it prepares and sets Step to 1, so drawing begins at the next
  // call.
  if (jfm.Step == 0) {
    // Only the hiding starts clear the window, and only while it is open.
    if (start != Start::kNothing && start != Start::kKeepWindowText && ZDR->WindowOpen == 1) {
      jfm.ClearWindowLayer();
    }
    if (start == Start::kHideForPush) {
      Mainform->ClearSeenMarks();
      // This runs after the window is cleared, so WorkBitmap takes the screen without it.
      jfm.CopyScreenTo(jfm.WorkBitmap);
    }
    // For the window fade-out: the window screen takes the screen as it now stands, text included,
    // so the fade starts from what is shown.
    if (start == Start::kKeepWindowText) jfm.CopyPicture(ZDR->WindowScreen, Screen());
    jfm.Step = 1;
  } else if (jfm.Step < endStep) {
    // Draws with the current Step, then advances it: the drawing steps are 1, 1 + advance, and so
    // on, below endStep.
    draw();
    jfm.Step += advance;
    // Restarts the count of ticks toward the next step.
    jfm.WaitCount = 0;
  } else {
    // Any Step at or past endStep, such as the 999 of fast display, takes this branch; Step is
    // left as it is.
    end();
    Mainform->Phase = TMainform::kPhasePelor;
  }
  Mainform->YieldNow = 1;
}

// A page effect: drawing steps 1 to StepCount - 1, then the turn.
template <typename Draw>
void RunPageSteps(TJFM& jfm, Start start, Draw draw) {
  RunStep(jfm, start, jfm.StepCount, 1, draw, [&jfm] { jfm.Turn(); });
}

// R(size x s), s the sine of the current step's angle.
int SineOf(const TJFM& jfm, int size) {
  // The angle is Step x AngleStep in TableSine units; a sine of 0.5 on 640 pixels gives 320.
  return RoundHalfEven(size * TableSine(jfm.Step * jfm.AngleStep));
}

}  // namespace

void TJFM::TransitionStep() {
  // At Step 0 this also skips the start step, so an open window is not cleared before the end step
  // runs.
  if (QSN->SeenState >= 0 && Mainform->nm_fast.Checked()) Step = 999;
  switch (Effect) {
    case kEffectCrossFade:
      return StepCrossFade();
    case kEffectWindowFadeIn:
      return StepWindowFadeIn();
    case kEffectWindowFadeOut:
      return StepWindowFadeOut();
    case kEffectSlideFromTop:
    case kEffectSlideFromBottom:
    case kEffectSlideFromRight:
    case kEffectSlideFromLeft:
      // Effects 4-7 become variants 1-4: 6, from the right, is variant 3.
      return StepSlideIn(Effect - kEffectSlideFromTop + 1);
    case kEffectQuartersFromCorners:
      return StepQuarters();
    case kEffectPushFromTop:
    case kEffectPushFromBottom:
    case kEffectPushFromRight:
    case kEffectPushFromLeft:
      return StepPush(Effect - kEffectPushFromTop + 1);
    case kEffectWipeCenterToSides:
    case kEffectWipeSidesToCenter:
    case kEffectWipeCenterToTopAndBottom:
    case kEffectWipeTopAndBottomToCenter:
    case kEffectWipeCenterToEdges:
    case kEffectWipeEdgesToCenter:
      return StepCenterWipe(Effect - kEffectWipeCenterToSides + 1);
    case kEffectSoftBlindFromTop:
    case kEffectSoftBlindFromBottom:
    case kEffectSoftBlindFromRight:
    case kEffectSoftBlindFromLeft:
      return StepSoftBlind(Effect - kEffectSoftBlindFromTop + 1);
    case kEffectShakeVertical:
    case kEffectShakeHorizontal:
    case kEffectShakeDiagonal:
      return StepShake(Effect - kEffectShakeVertical + 1);
    case kEffectDissolve:
      return StepDissolve();
    case kEffectWindowDissolveIn:
      return StepWindowDissolveIn();
    case kEffectWindowDissolveOut:
      return StepWindowDissolveOut();
    case kEffectDissolveBlindFromTop:
    case kEffectDissolveBlindFromBottom:
    case kEffectDissolveBlindFromRight:
    case kEffectDissolveBlindFromLeft:
      return StepDissolveBlind(Effect - kEffectDissolveBlindFromTop + 1);
    case kEffectFlipBook:
      return StepFlipCells();
    // kEffectNone or an unknown number: nothing is drawn and YieldNow is not set.
    default:
      return;
  }
}

void TJFM::StepCrossFade() {
  // The blend level is the step number itself.
  RunPageSteps(*this, Start::kHideWindow,
               [this] { BlendBand(0, 0, kScreenWidth, kScreenHeight, Step); });
}

// The window screen is blended over the front page at levels 1, 4, 7, 10 and 13, then
// RestoreScreen shows it whole.
void TJFM::StepWindowFadeIn() {
  RunStep(
      *this, Start::kNothing, kWindowFadeEnd, kWindowFadeAdvance,
      [this] {
        BlendToScreen(BlendBase(ZDR->FrontPage()), 0, 0, BlendOverlay(ZDR->WindowScreen), Step);
      },
      [this] { RestoreScreen(); });
}

// The reverse: levels 15, 12, 9, 6 and 3 of the window screen, then ClearWindowLayer leaves the
// front page.
void TJFM::StepWindowFadeOut() {
  RunStep(
      *this, Start::kKeepWindowText, kWindowFadeEnd, kWindowFadeAdvance,
      [this] {
        BlendToScreen(BlendBase(ZDR->FrontPage()), 0, 0, BlendOverlay(ZDR->WindowScreen),
                      16 - Step);
      },
      [this] { ClearWindowLayer(); });
}

void TJFM::StepSlideIn(int Variant) {
  RunPageSteps(*this, Start::kHideWindow, [this, Variant] {
    switch (Variant) {
      case 1:
        // From the top: at sine 0 the page sits at y = -480, wholly above the screen; at sine 1 it
        // sits at y = 0.
        return DrawBackAt(0, SineOf(*this, kScreenHeight) - kScreenHeight, kWholePage);
      case 2:
        return DrawBackAt(0, kScreenHeight - SineOf(*this, kScreenHeight), kWholePage);
      case 3:
        return DrawBackAt(kScreenWidth - SineOf(*this, kScreenWidth), 0, kWholePage);
      default:
        return DrawBackAt(SineOf(*this, kScreenWidth) - kScreenWidth, 0, kWholePage);
    }
  });
}

void TJFM::StepQuarters() {
  RunPageSteps(*this, Start::kHideWindow, [this] {
    // At w 320 and h 240 every quarter is in place; at 0 each sits just outside its corner.
    const int w = SineOf(*this, 320), h = SineOf(*this, 240);
    DrawBackAt(w - 320, h - 240, Rect{0, 0, 320, 240});
    DrawBackAt(640 - w, h - 240, Rect{320, 0, 640, 240});
    DrawBackAt(w - 320, 480 - h, Rect{0, 240, 320, 480});
    DrawBackAt(640 - w, 480 - h, Rect{320, 240, 640, 480});
  });
}

void TJFM::StepPush(int Variant) {
  // The front page moves by the same c that the back page follows, so the two meet edge to edge:
  // from the top, the front is at y = c and the back at c - 480.
  RunPageSteps(*this, Start::kHideForPush, [this, Variant] {
    const bool vertical = Variant <= 2;
    const int c = SineOf(*this, vertical ? kScreenHeight : kScreenWidth);
    switch (Variant) {
      case 1:
        DrawFrontAt(0, c, kWholePage);
        return DrawBackAt(0, c - kScreenHeight, kWholePage);
      case 2:
        DrawFrontAt(0, -c, kWholePage);
        return DrawBackAt(0, kScreenHeight - c, kWholePage);
      case 3:
        DrawFrontAt(-c, 0, kWholePage);
        return DrawBackAt(kScreenWidth - c, 0, kWholePage);
      default:
        DrawFrontAt(c, 0, kWholePage);
        return DrawBackAt(c - kScreenWidth, 0, kWholePage);
    }
  });
}

void TJFM::StepCenterWipe(int Variant) {
  RunPageSteps(*this, Start::kHideWindow, [this, Variant] {
    // a and b are the half-width and half-height of the opened area, up to 320 and 240.
    const int a = SineOf(*this, 320), b = SineOf(*this, 240);
    // A rectangle of the back page at its own place.
    const auto show = [this](int left, int top, int right, int bottom) {
      DrawBackAt(left, top, Rect{left, top, right, bottom});
    };
    switch (Variant) {
      case 1:
        // At a = 160 the back page shows in columns 160-480.
        return show(320 - a, 0, 320 + a, 480);
      case 2:
        show(0, 0, a, 480);
        return show(640 - a, 0, 640, 480);
      case 3:
        return show(0, 240 - b, 640, 240 + b);
      case 4:
        show(0, 0, 640, b);
        return show(0, 480 - b, 640, 480);
      case 5:
        return show(320 - a, 240 - b, 320 + a, 240 + b);
      default:
        // Variant 6: bands of height b at the top and bottom and of width a at the sides, a frame
        // that thickens until it meets.
        show(0, 0, 640, b);
        show(0, 480 - b, 640, 480);
        show(0, b, a, 480 - b);
        return show(640 - a, b, 640, 480 - b);
    }
  });
}

void TJFM::StepSoftBlind(int Variant) {
  RunStep(
      *this, Start::kHideWindow, kBlindEnd, 1,
      [this, Variant] {
        // The full-strength edge trails, the faint one leads.
        switch (Variant) {
          case 1: {
            // Sixteen 8-row strips run down from y at levels 16 to 1; step 1 starts at y = -114
            // and step 47 is at 530. The 16-row full band is wider than the 14-row move per step,
            // so each row the band leaves behind has been drawn at level 16.
            const int y = 14 * Step - 128;
            for (int i = 0; i < 16; ++i) BlendBand(0, y + 8 * i, 640, 8, 16 - i);
            return BlendBand(0, y, 640, 16, 16);
          }
          case 2: {
            // Mirror of variant 1: y = 594 at step 1, the strips reach upward, and the full band
            // again covers the 14-row move.
            const int y = 608 - 14 * Step;
            for (int i = 0; i < 16; ++i) BlendBand(0, y - 8 * i, 640, 8, 16 - i);
            return BlendBand(0, y, 640, 16, 16);
          }
          case 3: {
            // Eight 4-column strips at levels 16 down to 2 lead leftward; the 16-column full band
            // matches the 16-column move, so no column is left unfinished.
            const int x = 672 - 16 * Step;
            for (int i = 0; i < 8; ++i) BlendBand(x - 4 * i, 0, 4, 480, 16 - 2 * i);
            return BlendBand(x, 0, 16, 480, 16);
          }
          default: {
            const int x = 16 * Step - 32;
            for (int i = 0; i < 8; ++i) BlendBand(x + 4 * i, 0, 4, 480, 16 - 2 * i);
            // The full band runs from x - 12 to x + 3, so it joins the previous step's band at x -
            // 13.
            return BlendBand(x - 12, 0, 16, 480, 16);
          }
        }
      },
      [this] { Turn(); });
}

void TJFM::StepShake(int Variant) {
  RunPageSteps(*this, Start::kHideWindow, [this, Variant] {
    // 1, 0, -1, 0, ... times a shrinking swing; the angle step plays no part.
    const int o = RoundHalfEven(TableSine(64 * Step) * (StepCount - Step));
    // Variant 1 moves only y, variant 2 only x, and variant 3 both by the same o.
    DrawBackAt(Variant == 1 ? 0 : o, Variant == 2 ? 0 : o, kWholePage);
  });
}

void TJFM::StepDissolve() {
  RunPageSteps(*this, Start::kHideWindow,
               [this] { DissolveBand(0, 0, kScreenWidth, kScreenHeight, Step); });
}

void TJFM::StepWindowDissolveIn() {
  RunStep(
      *this, Start::kNothing, kWindowFadeEnd, kWindowFadeAdvance,
      [this] {
        // Three phases per step: step 1 draws phases 1-3 and step 13 draws 13-15; RestoreScreen
        // then stands in for phase 16.
        for (int phase = Step; phase < Step + 3; ++phase) {
          DissolveToScreen(0, 0, kWholePage, ZDR->WindowScreen, phase);
        }
      },
      [this] { RestoreScreen(); });
}

void TJFM::StepWindowDissolveOut() {
  RunStep(
      *this, Start::kKeepWindowText, kWindowFadeEnd, kWindowFadeAdvance,
      [this] {
        // Phases 15-13 at step 1, down to 3-1 at step 13, each drawing the front page over the
        // window screen on screen.
        for (int phase = 16 - Step; phase > 13 - Step; --phase) {
          DissolveToScreen(0, 0, kWholePage, ZDR->FrontPage(), phase);
        }
      },
      [this] { ClearWindowLayer(); });
}

void TJFM::StepDissolveBlind(int Variant) {
  RunStep(
      *this, Start::kHideWindow, kBlindEnd, 1,
      [this, Variant] {
        // Sixteen bands move one band width per step with phases 16 - i, so a band at a fixed
        // place gets phases 1, 2, 3 and so on, on successive steps, its leading band being phase
        // 1.
        for (int i = 0; i < 16; ++i) {
          switch (Variant) {
            case 1:
              DissolveBand(0, 16 * Step - 256 + 16 * i, 640, 16, 16 - i);
              break;
            case 2:
              DissolveBand(0, 736 - 16 * Step - 16 * i, 640, 16, 16 - i);
              break;
            case 3:
              DissolveBand(960 - 20 * Step - 20 * i, 0, 20, 480, 16 - i);
              break;
            default:
              DissolveBand(20 * Step - 320 + 20 * i, 0, 20, 480, 16 - i);
              break;
          }
        }
      },
      [this] { Turn(); });
}

void TJFM::StepFlipCells() {
  // Drawing steps show cells 1 to StepCount - 1; cell 0 is never shown.
  RunStep(
      *this, Start::kHideWindow, StepCount, 1, [this] { ShowFlipCell(ZDR->BackPage(), Step); },
      [this] {
        // The enlarged last cell replaces the back page, so Turn brings it on screen.
        FlipCellToBack(ZDR->BackPage(), kFlipBookLastCell);
        Turn();
      });
}

void TJFM::BlendBand(int X, int Y, int W, int H, int Level) {
  BlendRegionToScreen(BlendOverlay(ZDR->BackPage()), BlendBase(ZDR->FrontPage()), X, Y, W, H,
                      Level);
}

void TJFM::DissolveBand(int X, int Y, int W, int H, int Phase) {
  // The band's far edges in 64 bits: a band past the int range is clipped, not wrapped.
  const auto edge = [](int from, int size) {
    // X = INT_MAX - 10 with W = 100 gives INT_MAX, not a negative edge.
    return static_cast<int>(std::clamp(0LL + from + size, 0LL + INT_MIN, 0LL + INT_MAX));
  };
  // The source rectangle equals the destination, so the back page dissolves in at its own place.
  DissolveToScreen(X, Y, Rect{X, Y, edge(X, W), edge(Y, H)}, ZDR->BackPage(), Phase);
}

void TJFM::DrawBackAt(int X, int Y, const Rect& SrcRect) {
  DrawToScreen(X, Y, SrcRect, ZDR->BackPage(), false);
}

void TJFM::DrawFrontAt(int X, int Y, const Rect& SrcRect) {
  DrawToScreen(X, Y, SrcRect, ZDR->FrontPage(), false);
}

void TJFM::Turn() {
  TZDR& zdr = *ZDR;
  // With the window open, the back page goes on screen under the window graphic; otherwise it is
  // shown plain and kept as the window screen.
  if (zdr.WindowOpen == 1) {
    ComposeWindow(zdr.BackPage());
  } else {
    ShowAndKeep(zdr.WindowScreen, zdr.BackPage());
  }
  // The pages swap roles: 1 becomes 2, and 2 or any other value becomes 1.
  zdr.ShownPage = zdr.ShownPage == 1 ? 2 : 1;
}

void TJFM::CopyFrontToBack() { CopyPicture(ZDR->BackPage(), ZDR->FrontPage()); }

// StockPage holds a whole-screen copy of the back page for RestoreStock.
void TJFM::StockBack() { CopyPicture(ZDR->StockPage, ZDR->BackPage()); }

void TJFM::RestoreStock() { CopyPicture(ZDR->BackPage(), ZDR->StockPage); }

void TJFM::TranslucentScreenCopy(int X, int Y, const WideRect& SrcRect, int Level) {
  TranslucentCopy(Screen(), X, Y, SrcRect, Level);
}

void TJFM::TranslucentFrontCopy(int X, int Y, const WideRect& SrcRect, int Level) {
  TranslucentCopy(ZDR->FrontPage(), X, Y, SrcRect, Level);
}

void TJFM::TranslucentCopy(const Picture24& Source, int X, int Y, const WideRect& SrcRect,
                           int Level) {
  // The level is checked before anything is drawn; a bad one leaves the back page untouched and
  // reports the script place.
  if (Level < 0 || Level > 16) {
    const TZDR& zdr = *ZDR;
    Mainform->Errors().Set(108, Mainform->ShownPlace(zdr.FileName, zdr.LineIndex) +
                                    "PELOR : 透明度の範囲は 0 - 16 です . ");
    return;
  }
  // Only what lies inside the source and the work picture is copied, and only that is
  // blended: the work picture holds stale pixels elsewhere.
  const ClippedDraw draw =
      Clip(X, Y, SrcRect, Source.Width(), Source.Height(), WorkBitmap.Width(), WorkBitmap.Height());
  // A rectangle clipped away entirely draws nothing and reports nothing.
  if (draw.Empty()) return;
  // The source pixels go into WorkBitmap at their destination place, so the blend below can read
  // WorkBitmap and the back page at the same coordinates.
  PutPicture(draw.destX, draw.destY,
             Rect{draw.srcX, draw.srcY, draw.srcX + draw.width, draw.srcY + draw.height},
             WorkBitmap, Source, false);
  Picture24& back = ZDR->BackPage();
  // The back page is the base and the work picture the overlay, at the same place: level 0 leaves
  // the back page, and level 16 makes it the source.
  BlendRegionInto(back, BlendOverlay(WorkBitmap), BlendBase(back), draw.destX, draw.destY,
                  draw.width, draw.height, Level);
}

}  // namespace murek
