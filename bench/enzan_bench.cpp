// The cost of one integer expression of the kind that assignment lines and the PELOR
// commands evaluate.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/core/enzan_u.h"
#include "engine/core/main_u.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

void BM_EvaluateFlagExpression(benchmark::State& state) {
  test::EngineHarness engine;
  TMainform& form = engine.Start();
  form.NumberFlags[1] = 5;
  form.NumberFlags[2] = 7;
  form.NumberFlags[4] = 3;
  std::int32_t value = 0;
  for (auto _ : state) {
    if (ENZAN->Evaluate(1, "&1 + &2 * 3 - &4", value) != 1) {
      state.SkipWithError("the expression was refused");
      break;
    }
    benchmark::DoNotOptimize(value);
  }
  if (value != 33) state.SkipWithError("wrong value");
}
BENCHMARK(BM_EvaluateFlagExpression);

}  // namespace
}  // namespace murek
