// The engine's main loop: the cost of a tick with nothing to do, and start-up to the first
// painted frame, on the offscreen platform.
#include <benchmark/benchmark.h>

#include "engine/core/main_u.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

void BM_IdleTick(benchmark::State& state) {
  test::EngineHarness engine;
  TMainform& form = engine.Start();
  // A game that has nothing to do this tick.
  form.DataDir = engine.System("murek\\");
  form.Phase = 999;
  for (auto _ : state) engine.Tick();
  if (!form.Running) state.SkipWithError("the loop stopped");
}

void BM_StartUpToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<test::EngineHarness>();
    state.ResumeTiming();
    engine->Start();
    engine->Tick();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_IdleTick);
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murek
