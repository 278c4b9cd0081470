// Each screen transition's start and end step, and its slowest drawing step, with the message
// window closed and open, and the whole-screen translucent copy (compare with BM_FrameMemcpy
// of the same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/frame_bench.h"
#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "support/engine_harness.h"
#include "support/picture_checks.h"

namespace murek {
namespace {

// The effect's pages and window as the benchmarks find them: noise on both pages, the window
// open (composed over the front page) or closed.
TMainform& SetUp(test::EngineHarness& engine, int effect, bool windowOpen) {
  TMainform& form = engine.Start();
  ZDR->PageA = test::Noise(kScreenWidth, kScreenHeight, 1);
  ZDR->PageB = test::Noise(kScreenWidth, kScreenHeight, 2);
  ZDR->WindowOpen = windowOpen ? 1 : 0;
  if (windowOpen) JFM->ComposeWindow(ZDR->FrontPage());
  JFM->Effect = effect;
  JFM->StepCount = effect == 33 ? 25 : 16;
  JFM->AngleStep = 4;
  return form;
}

// Arguments: the effect, the window (0 closed, 1 open) and the step (0 the start, 999 the
// end).
void BM_TransitionStep(benchmark::State& state) {
  test::EngineHarness engine;
  TMainform& form = SetUp(engine, static_cast<int>(state.range(0)), state.range(1) == 1);
  const int step = static_cast<int>(state.range(2));
  bench::MeasureFrames(state, [&] {
    JFM->Step = step;
    form.Phase = TMainform::kPhaseTransition;
    JFM->TransitionStep();
  });
}
BENCHMARK(BM_TransitionStep)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 33, 1), {0, 1}, {0, 999}});

// Every drawing step of the effect, each timed on its own (the fastest of a few calls): the
// slowest step's time per frame's bytes, and which step it is. Arguments: the effect and the
// window (0 closed, 1 open).
void BM_TransitionSlowestDrawingStep(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kCalls = 25;
  test::EngineHarness engine;
  TMainform& form = SetUp(engine, static_cast<int>(state.range(0)), state.range(1) == 1);
  Clock::duration slowest{};
  int slowestStep = 0;
  for (auto _ : state) {
    for (int step = 1;; ++step) {
      Clock::duration fastest = Clock::duration::max();
      bool ended = false;
      for (int call = 0; call < kCalls && !ended; ++call) {
        JFM->Step = step;
        form.Phase = TMainform::kPhaseTransition;
        const Clock::time_point begin = Clock::now();
        JFM->TransitionStep();
        benchmark::ClobberMemory();
        fastest = std::min(fastest, Clock::now() - begin);
        ended = form.Phase != TMainform::kPhaseTransition;
      }
      // The step that turned the page was the end step, measured apart.
      if (ended) break;
      if (fastest > slowest) slowest = fastest, slowestStep = step;
    }
  }
  state.SetIterationTime(std::chrono::duration<double>(slowest).count());
  state.SetBytesProcessed(bench::kFrameBytes);
  state.counters["slowest_step"] = slowestStep;
}
BENCHMARK(BM_TransitionSlowestDrawingStep)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 33, 1), {0, 1}})
    ->Iterations(1)
    ->UseManualTime();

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
