// What the benchmarks of the pixel engines share: the bytes of one 640x480 frame, counted so
// that each reads beside BM_FrameMemcpy of the same run, the loop that measures a frame's
// drawing, and the paths this processor has.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "media/picture.h"
#include "media/simd_path.h"

namespace murek::bench {

inline constexpr std::int64_t kFrameBytes = std::int64_t{kScreenWidth} * kScreenHeight * 3;

// Runs `drawFrame` once an iteration, counting a frame's bytes for each.
template <typename DrawFrame>
void MeasureFrames(benchmark::State& state, DrawFrame drawFrame) {
  for (auto _ : state) {
    drawFrame();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

// The paths this processor has, as benchmark arguments: their SimdPath values.
inline std::vector<std::int64_t> AvailablePathArgs() {
  std::vector<std::int64_t> args;
  for (const SimdPath path : kAllPaths) {
    if (PathAvailable(path)) args.push_back(static_cast<std::int64_t>(path));
  }
  return args;
}

// The path that argument `index` names.
inline SimdPath PathArg(const benchmark::State& state, int index = 0) {
  return static_cast<SimdPath>(state.range(index));
}

}  // namespace murek::bench
