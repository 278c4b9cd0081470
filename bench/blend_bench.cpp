// The pixel engines beside a plain copy of one 640x480 frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/frame_bench.h"
#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "media/blend.h"
#include "support/engine_harness.h"
#include "support/picture_checks.h"

namespace murek {
namespace {

using bench::kFrameBytes;
using bench::MeasureFrames;

void BM_FrameMemcpy(benchmark::State& state) {
  const std::vector<std::uint8_t> from(kFrameBytes, 7);
  std::vector<std::uint8_t> to(kFrameBytes);
  MeasureFrames(state, [&] { std::memcpy(to.data(), from.data(), kFrameBytes); });
}

// Level 8 has one shift term, levels 7 and 3 two (two is the most).
void BM_BlendFrame(benchmark::State& state) {
  test::EngineHarness engine;
  engine.Start();
  const Picture24 base = test::Noise(640, 480, 1);
  const Picture24 overlay = test::Noise(640, 480, 2);
  const auto level = static_cast<int>(state.range(0));
  MeasureFrames(state, [&] {
    JFM->BlendToScreen(TJFM::BasePicture(base), 0, 0, TJFM::OverlayPicture(overlay), level);
  });
}

// One step of the message window's fade at the same levels, as the main loop draws it while
// the window hides: the screen saved with the window blended with the front page.
void BM_WindowFadeStep(benchmark::State& state) {
  test::EngineHarness engine;
  TMainform& form = engine.Start();
  JFM->CopyToScreen(test::Noise(640, 480, 1));
  JFM->CopyScreenTo(JFM->WorkBitmap);
  JFM->CopyPicture(ZDR->FrontPage(), test::Noise(640, 480, 2));
  form.WindowHideMode = 1;
  const auto level = static_cast<int>(state.range(0));
  MeasureFrames(state, [&] {
    form.WindowFadeStep = level;
    form.StepWindowFade();
  });
  if (form.WindowFadeStep != level + 1) state.SkipWithError("the fade went to its end at once");
}

// The same frame blend on each path's row kernel.
void BM_BlendFramePath(benchmark::State& state) {
  const SimdPath path = bench::PathArg(state);
  state.SetLabel(PathName(path));
  const BlendRowFn blend = BlendRowFor(static_cast<int>(state.range(1)), path);
  const Picture24 base = test::Noise(640, 480, 1);
  const Picture24 overlay = test::Noise(640, 480, 2);
  Picture24 screen(640, 480);
  MeasureFrames(state, [&] {
    for (int y = 0; y < 480; ++y) blend(base.Row(y), overlay.Row(y), screen.Row(y), 1920);
  });
}

void BM_DissolvePhase(benchmark::State& state) {
  test::EngineHarness engine;
  engine.Start();
  const Picture24 source = test::Noise(640, 480, 1);
  int phase = 0;
  MeasureFrames(state, [&] {
    JFM->DissolveToScreen(0, 0, Rect{0, 0, 640, 480}, source, phase % 16 + 1);
    ++phase;
  });
}

void BM_FlipCell(benchmark::State& state) {
  test::EngineHarness engine;
  engine.Start();
  const Picture24 sheet = test::Noise(640, 480, 1);
  int cell = 0;
  MeasureFrames(state, [&] {
    JFM->ShowFlipCell(sheet, cell % 25);
    ++cell;
  });
}

// The flip-book's frame on each path's kernel: 96 source rows, each enlarged into five.
void BM_FlipCellPath(benchmark::State& state) {
  const SimdPath path = bench::PathArg(state);
  state.SetLabel(PathName(path));
  const EnlargeRowsFn enlarge = EnlargeRowsFor(path);
  const Picture24 sheet = test::Noise(640, 480, 1);
  Picture24 screen(640, 480);
  MeasureFrames(state, [&] {
    for (int y = 0; y < 480; y += 5) {
      std::uint8_t* const rows[] = {screen.Row(y), screen.Row(y + 1), screen.Row(y + 2),
                                    screen.Row(y + 3), screen.Row(y + 4)};
      enlarge(sheet.Row(y / 5), rows, 5, 640);
    }
  });
}

BENCHMARK(BM_FrameMemcpy);
BENCHMARK(BM_BlendFrame)->Arg(8)->Arg(7)->Arg(3);
BENCHMARK(BM_WindowFadeStep)->Arg(8)->Arg(7)->Arg(3);
BENCHMARK(BM_BlendFramePath)
    ->ArgsProduct({bench::AvailablePathArgs(), {8, 7, 3}})
    ->ArgNames({"path", "level"});
BENCHMARK(BM_DissolvePhase);
BENCHMARK(BM_FlipCell);
BENCHMARK(BM_FlipCellPath)->ArgsProduct({bench::AvailablePathArgs()})->ArgNames({"path"});

}  // namespace
}  // namespace murek
