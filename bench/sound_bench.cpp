// Playing a named wave that is already loaded, as a tick does: no file is read or decoded.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/sdl_sound.h"
#include "support/test_support.h"

namespace murek {
namespace {

// A 0.1 s 16-bit mono tone.
std::string ShortWave() {
  const std::uint32_t samples = 4410;
  std::string wave = "RIFF";
  const auto put = [&wave](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) wave += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(36 + samples * 2, 4);
  wave += "WAVEfmt ";
  for (const auto& [value, size] :
       {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {44100u, 4}, {88200u, 4}, {2u, 2}, {16u, 2}}) {
    put(value, size);
  }
  wave += "data";
  put(samples * 2, 4);
  for (std::uint32_t i = 0; i < samples; ++i) put(i % 100 < 50 ? 8000 : 0xFFFF - 8000, 2);
  return wave;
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
