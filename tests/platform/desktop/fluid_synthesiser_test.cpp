#include "platform/desktop/fluid_synthesiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi_devices.h"
#include "support/midi_bytes.h"

namespace murek::platform {
namespace {

constexpr int kRate = 44100;

// Where a note streamed to the synthesiser `ticks` of 96 a quarter note at 120 a minute after
// its start is first heard, in frames the audio callback rendered block by block; -1 if never.
int HeardAt(const std::string& soundFont, std::uint32_t ticks) {
  const std::unique_ptr<FluidSynthesiser> synth = FluidSynthesiser::Open(soundFont, kRate);
  if (!synth) return -1;
  std::uint64_t number = 0;
  MidiStream stream(*synth, synth->Pacer(), [](std::uint64_t) {});
  stream.SetTimeDivision(96);
  stream.SetTempo(500000);
  stream.Out(test::StreamBuffer().Short(0, 0x0000C0).Short(ticks, 0x7F3C90).bytes, number);
  stream.Restart();
  constexpr int kBlock = 1024;
  std::vector<float> left(kBlock);
  std::vector<float> right(kBlock);
  for (int block = 0; block < 50; ++block) {
    synth->Render(left, right);
    // Below -80 dB is the synthesiser's own noise.
    const auto heard =
        std::find_if(left.begin(), left.end(), [](float s) { return std::abs(s) > 1e-4F; });
    if (heard != left.end()) return block * kBlock + static_cast<int>(heard - left.begin());
  }
  return -1;
}

// A note starts sounding within a millisecond of its time in the samples the audio callback
// renders, wherever in a block it falls: measured from a note at the start, which gives the
// instrument's own rise.
TEST(FluidSynthesiserTest, AStreamedNoteSoundsWithinAMillisecondOfItsTime) {
  const std::vector<MidiOutputDevice> devices = MidiOutputDevices();
  if (devices.empty()) GTEST_SKIP() << "no soundfont in " << kSoundFontFolder;
  const int rise = HeardAt(devices.front().soundFont, 0);
  ASSERT_GE(rise, 0) << "the note never sounded";
  for (const std::uint32_t ticks : {5u, 37u, 101u}) {
    SCOPED_TRACE(ticks);
    const int heard = HeardAt(devices.front().soundFont, ticks);
    ASSERT_GE(heard, 0) << "the note never sounded";
    EXPECT_NEAR((heard - rise) * 1e6 / kRate, ticks * 500000.0 / 96, 1000.0);
  }
}

// A piece the synthesiser cannot keep up with makes it say the same few things without end:
// each is said once a piece.
TEST(SynthesiserLogTest, EachMessageIsSaidOnceAPiece) {
  SynthesiserLogNewPiece();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 1000; ++i) {
    SynthesiserLog(1, "Ringbuffer full");
    SynthesiserLog(1, "Failed to allocate a synthesis process");
  }
  SynthesiserLogNewPiece();
  SynthesiserLog(1, "Ringbuffer full");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "murek: fluidsynth: Ringbuffer full\n"
            "murek: fluidsynth: Failed to allocate a synthesis process\n"
            "murek: fluidsynth: Ringbuffer full\n");
}

}  // namespace
}  // namespace murek::platform
