// The message text: a whole page typed in one tick (speed -1) in the largest text area,
// @WIN_XY 0 0 640 448: 14 rows of 29 characters and the first of the 15th, which fills the
// page; each character with its shadow. Compare with BM_FrameMemcpy of the same run (the
// goal: within six times it). Argument 1 types the page on an empty sheet, which draws
// nothing: the renderer's own work without the glyph blend.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/frame_bench.h"
#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/kotodama_u.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

void BM_MessagePageInOneTick(benchmark::State& state) {
  test::EngineHarness engine;
  TMainform& form = engine.Start();
  ZDR->SetWindowRect(0, 0, 640, 448);
  if (state.range(0) == 1) ZDR->FontBitmap = Picture8();
  // Kanji and kana from all over the sheet, so that cells come from many rows.
  std::string page;
  for (int i = 0; i < 14 * 29 + 1; ++i) {
    page += static_cast<char>(0x88 + i % 24);
    page += static_cast<char>(0x9F + i * 7 % 90);
  }
  ZDR->Lines = LineList{"@WIN x", page, "}"};
  KOTO->Speed = -1;
  int characters = 0;
  for (auto _ : state) {
    ZDR->LineIndex = 0;
    ZDR->ExecuteLine();
    KOTO->HomeCursor();
    form.YieldNow = 0;
    while (KOTO->WaitState == 0 && form.YieldNow == 0) KOTO->Step();
    characters = KOTO->CharPos / 2;
    KOTO->WaitState = 0;
    form.HistoryLines[form.HistoryIndex].clear();
    benchmark::ClobberMemory();
  }
  if (characters != 14 * 29 + 1 || form.ErrorCode != 0) {
    state.SkipWithError("the page did not fill as it should");
  }
  state.counters["characters"] = characters;
  state.SetBytesProcessed(state.iterations() * bench::kFrameBytes);
}
BENCHMARK(BM_MessagePageInOneTick)->Arg(0)->Arg(1);

}  // namespace
}  // namespace murek
