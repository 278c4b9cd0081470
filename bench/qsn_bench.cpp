// A tight KELMO loop run by the main loop: a WHILE with an assignment and an INC&.
#include <benchmark/benchmark.h>

#include "engine/core/main_u.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

void BM_KelmoLoopLines(benchmark::State& state) {
  constexpr int kRounds = 1000000;
  constexpr int kLinesPerRound = 4;  // WHILE, the assignment, INC&, "}"
  for (auto _ : state) {
    state.PauseTiming();
    test::EngineHarness engine;
    engine.WriteProgramFile("murek/START.qsn",
                            "#START\r\nWHILE &1 < 1000000 do {\r\n&2 = &2 + 3\r\nINC& 1\r\n}\r\n"
                            "END\r\n");
    TMainform& form = engine.Start();
    state.ResumeTiming();
    engine.RunUntilStopped(1000);
    state.PauseTiming();
    if (form.ErrorCode != 204 || form.NumberFlags[2] != 3 * kRounds) {
      state.SkipWithError("the loop did not run to its end");
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRounds * kLinesPerRound);
}
BENCHMARK(BM_KelmoLoopLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murek
