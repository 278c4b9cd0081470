// The pixel engines beside a plain copy of one 640x480 frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/main_u.h"
#include "engine/display/jfm_u.h"
#include "engine/display/jfm_u_blend.h"
#include "engine/display/simd_path.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

constexpr std::size_t kFrameBytes = 640 * 480 * 3;

Picture24 Gradient(int step) {
  Picture24 picture(640, 480);
  for (int y = 0; y < 480; ++y) {
    std::uint8_t* row = picture.Row(y);
    for (int i = 0; i < 1920; ++i) row[i] = static_cast<std::uint8_t>(i * step + y);
  }
  return picture;
}

void BM_FrameMemcpy(benchmark::State& state) {
  const std::vector<std::uint8_t> from(kFrameBytes, 7);
  std::vector<std::uint8_t> to(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}

// Level 8 has one shift term, levels 7 and 3 two (two is the most).
void BM_BlendFrame(benchmark::State& state) {
  test::EngineHarness engine;
  engine.Start();
  const Picture24 base = Gradient(3);
  const Picture24 overlay = Gradient(5);
  for (auto _ : state) {
    JFM->BlendToScreen(TJFM::BasePicture(base), 0, 0, TJFM::OverlayPicture(overlay),
                       static_cast<int>(state.range(0)));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}

// The same frame blend on each path's row kernel: arguments are the path and the level.
void BM_BlendFramePath(benchmark::State& state) {
  const auto path = static_cast<SimdPath>(state.range(0));
  const BlendRowFn blend = BlendRowFor(static_cast<int>(state.range(1)), path);
  const Picture24 base = Gradient(3);
  const Picture24 overlay = Gradient(5);
  Picture24 screen(640, 480);
  for (auto _ : state) {
    for (int y = 0; y < 480; ++y) blend(base.Row(y), overlay.Row(y), screen.Row(y), 1920);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
  state.SetLabel(path == SimdPath::kAvx2 ? "avx2" : path == SimdPath::kSse2 ? "sse2" : "portable");
}

// Only the paths this processor has.
void PathsAndLevels(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"path", "level"});
  for (const SimdPath path : {SimdPath::kAvx2, SimdPath::kSse2, SimdPath::kPortable}) {
    if (!PathAvailable(path)) continue;
    for (const int level : {8, 7, 3}) bench->Args({static_cast<int>(path), level});
  }
}

void BM_DissolvePhase(benchmark::State& state) {
  test::EngineHarness engine;
  engine.Start();
  const Picture24 source = Gradient(3);
  int phase = 0;
  for (auto _ : state) {
    JFM->DissolveToScreen(0, 0, Rect{0, 0, 640, 480}, source, phase % 16 + 1);
    ++phase;
    benchmark::ClobberMemory();
  }
}

void BM_FlipCell(benchmark::State& state) {
  test::EngineHarness engine;
  engine.Start();
  const Picture24 sheet = Gradient(3);
  int cell = 0;
  for (auto _ : state) {
    JFM->ShowFlipCell(sheet, cell % 25);
    ++cell;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}

BENCHMARK(BM_FrameMemcpy);
BENCHMARK(BM_BlendFrame)->Arg(8)->Arg(7)->Arg(3);
BENCHMARK(BM_BlendFramePath)->Apply(PathsAndLevels);
BENCHMARK(BM_DissolvePhase);
BENCHMARK(BM_FlipCell);

}  // namespace
}  // namespace murek
