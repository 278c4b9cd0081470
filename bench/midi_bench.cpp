// How close to its exact time each click of a looping click track reaches the synthesiser
// over five minutes, rendered as the audio callback renders: worst and rms in milliseconds.
// Step 64 is FluidSynth's, as the synthesiser renders; a step of a whole block is what a
// pacer that hands events over only between blocks would give.
#include <benchmark/benchmark.h>

#include "support/midi_doubles.h"

namespace murek {
namespace {

void BM_MidiOnsets(benchmark::State& state) {
  test::OnsetErrors errors;
  for (auto _ : state) errors = test::ClickTrackOnsets(static_cast<int>(state.range(0)), 5 * 60);
  state.counters["worst_ms"] = errors.worst / 1000;
  state.counters["rms_ms"] = errors.rms / 1000;
  state.counters["clicks"] = static_cast<double>(errors.clicks);
}
BENCHMARK(BM_MidiOnsets)->ArgName("step")->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murek
