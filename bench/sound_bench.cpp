// Playing a named wave that is already loaded, as a tick does: no file is read or decoded.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/desktop/sdl_sound.h"
#include "platform/desktop/sound.h"
#include "platform/little_endian.h"
#include "platform/wave_file.h"
#include "support/test_support.h"

namespace murek {
namespace {

// A 0.1 s 16-bit mono tone.
std::string ShortWave() {
  std::string samples;
  for (int i = 0; i < 4410; ++i) {
    const std::uint16_t sample = i % 100 < 50 ? 8000 : 0xFFFF - 8000;
    platform::AppendLittleEndian(samples, sample, 2);
  }
  return platform::PcmWaveFile(44100, 1, 16, samples);
}

void BM_PlayNamedWave(benchmark::State& state) {
  // A real mixer on SDL's silent output device, so the cost is that of a played sound.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  test::EnsureQtApplication();
  const test::TempDir folder;
  test::WriteFile(folder / "ok.wav", ShortWave());
  platform::SdlAudio audio;
  platform::SdlWaveOutput waves(audio);
  if (!audio.Audible() || !waves.Load("ok", folder / "ok.wav")) {
    state.SkipWithError("no mixer");
    return;
  }
  for (auto _ : state) waves.Play("ok");
}
BENCHMARK(BM_PlayNamedWave)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace murek
