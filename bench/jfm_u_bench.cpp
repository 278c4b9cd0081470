// The window composition and the rectangle draws of the graphics object, on the engine's
// own default window graphic (compare with BM_FrameMemcpy of the same run; the composition's
// worst case, a mask translucent everywhere, is BM_MaskCompose of the fastest path on the
// random mask).
#include <benchmark/benchmark.h>

#include "bench/frame_bench.h"
#include "engine/core/main_u.h"
#include "engine/display/jfm_u.h"
#include "support/engine_harness.h"
#include "support/picture_checks.h"

namespace murek {
namespace {

void BM_ComposeWindow(benchmark::State& state) {
  test::EngineHarness engine;
  engine.Start();
  const Picture24 page = test::Noise(640, 480, 1);
  bench::MeasureFrames(state, [&] { JFM->ComposeWindow(page); });
}
BENCHMARK(BM_ComposeWindow);

// A full-screen draw with the colour key, as the choice box and the icons use.
void BM_DrawToScreenKeyed(benchmark::State& state) {
  test::EngineHarness engine;
  engine.Start();
  const Picture24 picture = test::Noise(640, 480, 3);
  bench::MeasureFrames(state, [&] {
    JFM->DrawToScreen(0, 0, Rect{0, 0, 640, 480}, picture, true);
  });
}
BENCHMARK(BM_DrawToScreenKeyed);

}  // namespace
}  // namespace murek
