// The MIDI player on a started engine (for its error channel, boxes and files), playing on
// recording devices whose pacer moves only when the test runs it.
#include "engine/services/midiUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/main_u.h"
#include "platform/files.h"
#include "support/engine_harness.h"
#include "support/heap_peak.h"
#include "support/midi_bytes.h"

namespace murek {
namespace {

using Event = test::RecordingMidiDevice::Event;

// Puts each int into one char, so a track is written as the bytes the file will hold.
std::string B(std::initializer_list<int> bytes) {
  std::string out;
  for (const int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// Closes every track: a delta of 5 ticks, then the standard MIDI end-of-track meta event FF 2F 00.
const std::string kEnd = B({0x05, 0xFF, 0x2F, 0x00});
// At 500 ticks a quarter note and the tempo of every cue, a tick is a millisecond.
constexpr std::uint16_t kMillisecondTicks = 500;
// Pacer units in a millisecond; Heard divides by it, so kStart's 5,000,000 is 5000 ms.
constexpr std::int64_t kMs = 1000;

class MidiPlayerTest : public testing::Test {
 protected:
  MidiPlayerTest() {
    engine_.Start();
    // Every test starts with the pacer at kStart, and expected times count from it or from a later
    // Now().
    pacer_.RunTo(kStart);
  }

  // Writes the file with forward slashes under the program folder and returns its backslashed
  // system path, the form OpenFile is given.
  std::string Write(const std::string& name, const std::string& bytes) {
    engine_.WriteProgramFile("murek/" + name, bytes);
    return engine_.System("murek\\" + name);
  }
  std::string Song(const std::string& track) {
    return Write("song.mid", test::SmfFile(track, kMillisecondTicks));
  }
  // The short messages the device got, as "TIME short MESSAGE" with the time in
  // milliseconds since `from`, and the other events as they are.
  static std::vector<std::string> Heard(test::RecordingMidiDevice& device, std::int64_t from) {
    std::vector<std::string> heard;
    for (const Event& event : device.Take()) {
      // Division truncates to whole milliseconds, and events before `from` come out negative, as
      // the stop test shows.
      heard.push_back(std::to_string((event.time - from) / kMs) + " " + event.what);
    }
    return heard;
  }

  static constexpr std::int64_t kStart = 5'000'000;
  test::EngineHarness engine_;
  test::SteppedMidiPacer pacer_;
  // Both devices run on the one pacer, and the port lists them in this order, so DeviceID 0 plays
  // on first_ and 1 on second_. Each member is declared after the ones it refers to, so it is
  // built after them.
  test::RecordingMidiDevice first_{pacer_};
  test::RecordingMidiDevice second_{pacer_};
  test::ListedMidiPort port_{{&first_, &second_}};
  TMidiStream player_{port_};
};

TEST_F(MidiPlayerTest, RefusesFilesItDoesNotTakeWithABoxForEachFailedCheck) {
  const std::string track = B({0x00, 0x90, 0x3C, 0x40}) + kEnd;
  const std::string good = test::SmfFile(track, kMillisecondTicks);
  // The header of 8 bytes keeps MThd and the six header bytes but claims a length of 8 and pads
  // two zeros, so only the track check fails. An empty file fails three checks and gets a box for
  // each, in that order.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> captions;
  } cases[] = {
      {"format 1", test::SmfFile(track, kMillisecondTicks, 1), {"Error : CheckMidiFormat"}},
      {"header of 8 bytes",
       good.substr(0, 4) + test::BigEndian(8, 4) + good.substr(8, 6) + std::string(2, '\0') +
           good.substr(14),
       {"Error : GetTrackChunk"}},
      {"no MThd", "RIFF" + good.substr(4), {"Error : GetHeaderChunk"}},
      {"a byte short", good.substr(0, good.size() - 1), {"Error : CheckMidiFileLength"}},
      {"empty",
       "",
       {"Error : GetHeaderChunk", "Error : GetTrackChunk", "Error : CheckMidiFileLength"}},
  };
  const std::map<std::string, std::string> texts = {
      {"Error : GetHeaderChunk", "スタンダード・ミディ・フォーマットのファイルではありません"},
      {"Error : GetTrackChunk", "正しいMIDIフォーマットのファイルではありません"},
      {"Error : CheckMidiFormat", "フォーマット０ではありません"},
      {"Error : CheckMidiFileLength", "ファイルサイズがフォーマットと異なります"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine_.boxes.shown.clear();
    // A marker: refused files are reported by boxes only and must leave the form's error text as
    // set.
    engine_.Form().ErrorText = "as it was";
    EXPECT_FALSE(player_.OpenFile(Write("bad.mid", c.bytes)));
    EXPECT_FALSE(player_.Loaded);
    EXPECT_FALSE(player_.StreamOpen);
    EXPECT_EQ(pacer_.Streams(), 0u) << "the stream opened for it is closed again";
    EXPECT_EQ(player_.MidiFormat, 0);
    EXPECT_EQ(engine_.Form().ErrorText, "as it was");
    ASSERT_EQ(engine_.boxes.shown.size(), c.captions.size());
    for (std::size_t i = 0; i < c.captions.size(); ++i) {
      EXPECT_EQ(engine_.boxes.shown[i].caption, c.captions[i]);
      EXPECT_EQ(engine_.boxes.shown[i].text, texts.at(c.captions[i]));
      EXPECT_EQ(engine_.boxes.shown[i].icon, platform::BoxIcon::None);
      EXPECT_EQ(engine_.boxes.shown[i].buttons, platform::BoxButtons::Ok);
      EXPECT_FALSE(engine_.boxes.shown[i].owned) << "a box of its own, over no window";
    }
  }
}

TEST_F(MidiPlayerTest, TheDevicesAreCountedAndNamedAsTheirListHasThem) {
  EXPECT_EQ(player_.GetNumDevs(), 0u) << "no list, no device";
  player_.DeviceNames = [] {
    return std::vector<std::string>{"FluidSynth", std::string(40, 'n'), std::string("x\0y", 3)};
  };
  EXPECT_EQ(player_.GetNumDevs(), 3u);
  // Names are cut at 31 characters and at an embedded NUL; an index past the list returns false
  // and leaves the caps as passed in.
  const struct {
    std::uint32_t device;
    bool there;
    std::string name;
  } cases[] = {{0, true, "FluidSynth"},
               {1, true, std::string(31, 'n')},
               {2, true, "x"},
               {3, false, "unchanged"}};
  for (const auto& c : cases) {
    TMidiOutCaps caps{"unchanged"};
    EXPECT_EQ(player_.GetDeviceCaps(c.device, caps), c.there) << c.device;
    EXPECT_EQ(caps.Name, c.name) << c.device;
  }
}

TEST_F(MidiPlayerTest, AFileThatCannotBeReadOrADeviceThatIsNotThereLoadsNothing) {
  // The folder exists spelled BGM while the path asks for bgm, so only the file is missing.
  std::filesystem::create_directories(engine_.Native("murek/BGM"));
  try {
    player_.OpenFile(engine_.System("murek\\bgm\\none.mid"));
    ADD_FAILURE() << "a missing file loaded";
  } catch (const platform::FileError& error) {
    // The class library's box names the file as the disk spells its folder.
    EXPECT_EQ(platform::PlayerText(error),
              "ファイルを読み込めませんでした。\n\r" + engine_.Shown("murek/BGM/none.mid") +
                  "\n\r理由 : ファイルまたはフォルダが見つかりません。");
  }
  EXPECT_FALSE(player_.Loaded);
  EXPECT_EQ(pacer_.Streams(), 0u);

  const std::string song = Song(B({0x00, 0x90, 0x3C, 0x40}) + kEnd);
  // Index 2 is past the two listed devices and -1 is below them; either sets the form's BadDevice
  // text, shows no box and leaves no stream open.
  for (const int device : {2, -1}) {
    player_.DeviceID = device;
    EXPECT_FALSE(player_.OpenFile(song));
    EXPECT_EQ(engine_.Form().ErrorText, platform::MidiErrorText(platform::MidiError::BadDevice));
    EXPECT_FALSE(player_.Loaded);
    EXPECT_EQ(pacer_.Streams(), 0u);
  }
  EXPECT_TRUE(engine_.boxes.shown.empty());
}

// A file near the size bound must fit twice into no memory: loading holds it once, where the
// player keeps it.
TEST_F(MidiPlayerTest, LoadingHoldsTheFileOnce) {
  // 32 << 20 is 33,554,432, which as four 7-bit groups is 16, 0, 0, 0; with the continuation bit
  // on the first three, the length bytes are 90 80 80 00.
  constexpr std::uint32_t kText = 32 << 20;
  // A text event of 32 MB, its length in four bytes of seven bits.
  const std::string text =
      B({0x00, 0xFF, 0x01, 0x80 | (kText >> 21 & 0x7F), 0x80 | (kText >> 14 & 0x7F),
         0x80 | (kText >> 7 & 0x7F), kText & 0x7F}) +
      std::string(kText, 't');
  const std::string file = test::SmfFile(text + B({0x00, 0x90, 0x3C, 0x40}) + kEnd);
  const std::string song = Write("song.mid", file);
  const std::size_t size = file.size();
  const std::optional<std::size_t> peak =
      test::HeapPeakDuring([&] { EXPECT_TRUE(player_.OpenFile(song)); });
  if (!peak) GTEST_SKIP() << "no AddressSanitizer to count the heap with";
  EXPECT_TRUE(player_.Loaded);
  EXPECT_GE(*peak, kText) << "the file is held";
  // A peak below 1.25 times the file size leaves no room for a second copy of it.
  EXPECT_LT(*peak, size + size / 4) << "and held once";
}

TEST_F(MidiPlayerTest, PlaysTheTrackRoundAndRoundFromItsFirstEvent) {
  // A round of 24 ms: one shorter than an audio block would play once.
  ASSERT_TRUE(player_.OpenFile(Song(B({0x00, 0x90, 0x3C, 0x40, 0x18, 0x3C, 0x00}) + kEnd)));
  EXPECT_TRUE(player_.Loaded);
  EXPECT_EQ(player_.MidiDivision, kMillisecondTicks);
  EXPECT_EQ(player_.MidiTracks, 1);
  EXPECT_EQ(player_.MidiFormat, 0);
  // State reads 0 when stopped or cued, 1 while playing and 2 when paused, as these tests set it.
  EXPECT_EQ(player_.State, 0);
  pacer_.RunFor(100 * kMs);
  EXPECT_TRUE(first_.Take().empty()) << "cued, paused";

  const std::int64_t start = pacer_.Now();
  player_.Play();
  EXPECT_TRUE(player_.Playing);
  EXPECT_EQ(player_.State, 1);
  // Each round plays a note on at 0 and its note off 0x18 = 24 ticks later. Looping skips the
  // end's 5 ticks, so the next note on lands at 24, not 29, and the round after that at 48.
  // Messages show the status in the low byte: 90 3C 40 reads 403C90, and velocity 0 reads 003C90.
  pacer_.RunFor(50 * kMs);
  // The end's 5 ticks are not waited for.
  EXPECT_EQ(Heard(first_, start),
            (std::vector<std::string>{"0 active", "0 short 403C90", "24 short 003C90",
                                      "24 short 403C90", "48 short 003C90", "48 short 403C90"}));
  EXPECT_TRUE(second_.Take().empty());
}

TEST_F(MidiPlayerTest, RefillsTheBufferWithoutLosingTimeOrRunningStatus) {
  // 2000 notes a tick apart, under running status after the first: three buffers a round.
  std::string track = B({0x00, 0x90});
  for (int i = 0; i < 2000; ++i) {
    // Only the first note carries the status byte 0x90; each later one is a delta of 1 and two
    // data bytes.
    if (i > 0) track += B({0x01});
    track += B({i % 128, 0x40});
  }
  ASSERT_TRUE(player_.OpenFile(Song(track + kEnd)));
  const std::int64_t start = pacer_.Now();
  player_.Play();
  pacer_.RunFor(2100 * kMs);
  const std::vector<Event> heard = first_.Take();
  ASSERT_GE(heard.size(), 1 + 2100u);
  // The second round begins with the last event of the first: the end's delta is dropped.
  for (int k = 0; k < 2100; ++k) {
    const int note = k < 2000 ? k : k - 2000;
    char expected[32];
    std::snprintf(expected, sizeof expected, "short 40%02X90", note % 128);
    ASSERT_EQ(heard[1 + k].what, expected) << k;
    // Note k of the first round falls at k ms. Round two's first note, k = 2000, falls at 1999 ms
    // together with the first round's last, because neither the end's 5 ticks nor its own zero
    // delta adds time. Each later note is one ms behind its index.
    ASSERT_EQ(heard[1 + k].time, start + (k < 2000 ? k : k - 1) * kMs) << k;
  }
}

TEST_F(MidiPlayerTest, StopRewindsAndPlayStartsAgainAtTheFirstEvent) {
  ASSERT_TRUE(player_.OpenFile(
      Song(B({0x00, 0x90, 0x3C, 0x40, 0x0C, 0x3E, 0x40, 0x0C, 0x40, 0x40}) + kEnd)));
  player_.Play();
  // 15 ms hears the notes at 0 and 12 but not the one at 24.
  pacer_.RunFor(15 * kMs);
  // As the play command does it.
  player_.Pause();
  EXPECT_EQ(player_.State, 2);
  player_.Stop();
  EXPECT_FALSE(player_.Playing);
  EXPECT_TRUE(player_.Loaded);
  EXPECT_EQ(player_.State, 0);
  pacer_.RunFor(100 * kMs);
  const std::int64_t again = pacer_.Now();
  player_.Play();
  pacer_.RunFor(25 * kMs);
  // again is 115 ms after the first Play, so the first run's notes show at -115 and -103. The
  // pause and stop at 15 ms show at -100 as silence, inactive, silence. The second run starts over
  // at 0, 12 and 24, and loops back to its first note at 24.
  EXPECT_EQ(Heard(first_, again),
            (std::vector<std::string>{"-115 active", "-115 short 403C90", "-103 short 403E90",
                                      "-100 silence", "-100 inactive", "-100 silence", "0 active",
                                      "0 short 403C90", "12 short 403E90", "24 short 404090",
                                      "24 short 403C90"}));
}

TEST_F(MidiPlayerTest, PauseAndStopWaitForAPlayAndPlayForAFile) {
  player_.Pause();
  player_.Stop();
  player_.Play();
  EXPECT_FALSE(player_.Playing);
  EXPECT_EQ(pacer_.Streams(), 0u);

  ASSERT_TRUE(player_.OpenFile(Song(B({0x00, 0x90, 0x3C, 0x40}) + kEnd)));
  player_.Pause();
  player_.Stop();
  EXPECT_EQ(player_.State, 0);
  pacer_.RunFor(10 * kMs);
  EXPECT_TRUE(first_.Take().empty()) << "not playing: nothing to pause or stop";
}

TEST_F(MidiPlayerTest, ANewFileClosesTheOldStreamAndOpensOnTheDeviceChosenNow) {
  const std::string song = Song(B({0x00, 0x90, 0x3C, 0x40, 0x0A, 0x3C, 0x00}) + kEnd);
  ASSERT_TRUE(player_.OpenFile(song));
  player_.Play();
  pacer_.RunFor(5 * kMs);
  // Chosen while the first stream plays; only the next OpenFile uses it.
  player_.DeviceID = 1;
  ASSERT_TRUE(player_.OpenFile(song));
  EXPECT_EQ(pacer_.Streams(), 1u);
  player_.Play();
  pacer_.RunFor(5 * kMs);
  // first_ hears 5 ms of play and then the old stream closing, and second_ picks up at 5 ms on the
  // new stream.
  EXPECT_EQ(Heard(first_, kStart),
            (std::vector<std::string>{"0 active", "0 short 403C90", "5 silence", "5 inactive",
                                      "5 silence"}));
  EXPECT_EQ(Heard(second_, kStart), (std::vector<std::string>{"5 active", "5 short 403C90"}));

  player_.Close();
  EXPECT_FALSE(player_.Loaded);
  EXPECT_FALSE(player_.StreamOpen);
  EXPECT_EQ(pacer_.Streams(), 0u);
  // Close at 10 ms ends the new stream the same way as the old one: silence, inactive, silence.
  EXPECT_EQ(Heard(second_, kStart),
            (std::vector<std::string>{"10 silence", "10 inactive", "10 silence"}));
}

// A time division of 0 is refused by the stream, yet OpenFile still returns true with the file
// loaded and puts the reason in the form's error text.
TEST_F(MidiPlayerTest, AStreamThatRefusesTheTimeDivisionLeavesTheFileLoadedButSaysWhy) {
  ASSERT_TRUE(
      player_.OpenFile(Write("zero.mid", test::SmfFile(B({0x00, 0x90, 0x3C, 0x40}) + kEnd, 0))));
  EXPECT_TRUE(player_.Loaded);
  EXPECT_EQ(engine_.Form().ErrorText,
            platform::MidiErrorText(platform::MidiError::InvalidParameter));
}

TEST_F(MidiPlayerTest, ATrackWithoutEventsQueuesNothing) {
  ASSERT_TRUE(player_.OpenFile(Song(kEnd)));
  player_.Play();
  pacer_.RunFor(100 * kMs);
  // Only the device turning active is heard, and the track end sends no message in 100 ms.
  EXPECT_EQ(Heard(first_, kStart), (std::vector<std::string>{"0 active"}));
}

}  // namespace
}  // namespace murek
