// One call of each screen transition, at its start step, a drawing step in the middle and its
// end step, with the message window closed and open, and the whole-screen translucent copy
// (compare with BM_FrameMemcpy of the same run).
#include <benchmark/benchmark.h>

#include "bench/frame_bench.h"
#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "support/engine_harness.h"
#include "support/picture_checks.h"

namespace murek {
namespace {

enum StepKind { kStart = 0, kDrawing = 1, kEnd = 2 };

// A step in the middle of the effect's drawing steps.
int MiddleStep(int effect) {
  switch (effect) {
    case 2:
    case 3:
    case 27:
    case 28:
      return 7;
    case 19:
    case 20:
    case 21:
    case 22:
    case 29:
    case 30:
    case 31:
    case 32:
      return 24;
    case 33:
      return 12;
    default:
      return 8;
  }
}

// Arguments: the effect, the window (0 closed, 1 open) and the step kind.
void BM_TransitionStep(benchmark::State& state) {
  test::EngineHarness engine;
  TMainform& form = engine.Start();
  const int effect = static_cast<int>(state.range(0));
  const int kind = static_cast<int>(state.range(2));
  ZDR->PageA = test::Noise(kScreenWidth, kScreenHeight, 1);
  ZDR->PageB = test::Noise(kScreenWidth, kScreenHeight, 2);
  ZDR->WindowOpen = static_cast<std::uint8_t>(state.range(1));
  if (ZDR->WindowOpen == 1) JFM->ComposeWindow(ZDR->FrontPage());
  JFM->Effect = effect;
  JFM->StepCount = effect == 33 ? 25 : 16;
  JFM->AngleStep = 4;
  const int step = kind == kStart ? 0 : kind == kEnd ? 999 : MiddleStep(effect);
  bench::MeasureFrames(state, [&] {
    JFM->Step = step;
    form.Phase = TMainform::kPhaseTransition;
    JFM->TransitionStep();
  });
}
BENCHMARK(BM_TransitionStep)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 33, 1), {0, 1}, {0, 1, 2}});

void BM_TranslucentScreenCopy(benchmark::State& state) {
  test::EngineHarness engine;
  engine.Start();
  *Mainform->ScreenBitmap = test::Noise(kScreenWidth, kScreenHeight, 1);
  bench::MeasureFrames(state, [&] {
    JFM->TranslucentScreenCopy(0, 0, WideRect{0, 0, kScreenWidth, kScreenHeight}, 7);
  });
}
BENCHMARK(BM_TranslucentScreenCopy);

}  // namespace
}  // namespace murek
