// The window composition and the rectangle draws of the graphics object, on the engine's
// own default window graphic (compare with BM_FrameMemcpy of the same run).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "support/engine_harness.h"
#include "support/picture_checks.h"

namespace murek {
namespace {

constexpr std::int64_t kFrameBytes = 640 * 480 * 3;

void BM_ComposeWindow(benchmark::State& state) {
  test::EngineHarness engine;
  engine.Start();
  const Picture24 page = test::Noise(640, 480, 1);
  for (auto _ : state) {
    JFM->ComposeWindow(page);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_ComposeWindow);

// The worst case: a mask that is translucent everywhere.
void BM_ComposeWindowTranslucent(benchmark::State& state) {
  test::EngineHarness engine;
  engine.Start();
  ZDR->WindowGraphic = test::Noise(1280, 480, 2);
  const Picture24 page = test::Noise(640, 480, 1);
  for (auto _ : state) {
    JFM->ComposeWindow(page);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_ComposeWindowTranslucent);

// A full-screen draw with the colour key, as the choice box and the icons use.
void BM_DrawToScreenKeyed(benchmark::State& state) {
  test::EngineHarness engine;
  engine.Start();
  const Picture24 picture = test::Noise(640, 480, 3);
  for (auto _ : state) {
    JFM->DrawToScreen(0, 0, Rect{0, 0, 640, 480}, picture, true);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_DrawToScreenKeyed);

}  // namespace
}  // namespace murek
