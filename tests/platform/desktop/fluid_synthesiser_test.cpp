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

// Where the events of `buffer`, streamed to the synthesiser at 96 ticks a quarter note and 120
// a minute, are first heard, in frames the audio callback rendered block by block; -1 if never.
int HeardAt(const std::string& soundFont, const test::StreamBuffer& buffer) {
  const std::unique_ptr<FluidSynthesiser> synth = FluidSynthesiser::Open(soundFont, kRate);
  if (!synth) return -1;
  std::uint64_t number = 0;
  MidiStream stream(*synth, synth->Pacer(), [](std::uint64_t) {});
  stream.SetTimeDivision(96);
  stream.SetTempo(500000);
  stream.Out(buffer.bytes, number);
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

// Where a note `ticks` after the start is first heard.
int HeardAt(const std::string& soundFont, std::uint32_t ticks) {
  return HeardAt(soundFont, test::StreamBuffer().Short(0, 0x0000C0).Short(ticks, 0x7F3C90));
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

// A file's escape event (0xF7) sends its bytes as they stand, and a device plays the messages
// they hold: a note sent so sounds when the same note sent as a short message does.
TEST(FluidSynthesiserTest, NotesInEscapesSoundAsShortOnes) {
  const std::vector<MidiOutputDevice> devices = MidiOutputDevices();
  if (devices.empty()) GTEST_SKIP() << "no soundfont in " << kSoundFontFolder;
  constexpr std::uint32_t kTicks = 37;
  const int shortNote = HeardAt(devices.front().soundFont, kTicks);
  ASSERT_GE(shortNote, 0) << "the note never sounded";
  const struct {
    const char* what;
    test::StreamBuffer buffer;
    bool heard;
  } cases[] = {
      {"a note-on", test::StreamBuffer().Long(kTicks, {0x90, 0x3C, 0x7F}), true},
      {"a note-on in two escapes", test::StreamBuffer().Long(kTicks, {0x90, 0x3C}).Long(0, {0x7F}),
       true},
      {"a note-on after a system-exclusive message",
       test::StreamBuffer().Long(kTicks, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x90, 0x3C, 0x7F}),
       true},
      {"a note-on under the running status of an earlier escape",
       test::StreamBuffer().Long(kTicks, {0x90, 0x3E, 0x00}).Long(0, {0x3C, 0x7F}), true},
      {"a note-on of velocity 0", test::StreamBuffer().Long(kTicks, {0x90, 0x3C, 0x00}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int heard = HeardAt(devices.front().soundFont, c.buffer);
    if (!c.heard) {
      EXPECT_EQ(heard, -1);
      continue;
    }
    ASSERT_GE(heard, 0) << "the note never sounded";
    EXPECT_NEAR((heard - shortNote) * 1e6 / kRate, 0.0, 1000.0);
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
