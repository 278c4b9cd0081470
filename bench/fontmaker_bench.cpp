// Drawing the whole font sheet from the installed Japanese font, as the font maker does on
// a first start; the engine waits for it.
#include <benchmark/benchmark.h>

#include "fontmaker/font_sheet.h"
#include "fontmaker/font_source.h"

namespace murek {
namespace {

void BM_RenderFullSheet(benchmark::State& state) {
  const auto font = fontmaker::FindJapaneseFont();
  if (!font) {
    state.SkipWithError("no Japanese font installed");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(fontmaker::RenderSheet(*font));
  }
}
BENCHMARK(BM_RenderFullSheet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murek
