/*
 * Tests the MIDI file reader. GetMidiChunks and the big-endian and variable-length readers work on
 * a cursor over the file bytes. MidiTrackFiller turns the events of the single track into stream
 * events in a fixed-size buffer, one buffer per Fill call. The Fills helper wraps a track in a
 * file with SmfFile, starts the filler at offset 22, past both chunk headers, and decodes each
 * buffer with StreamEvents into strings of delta, kind and packed bytes. Across calls, the tests
 * check that the track loops, that an event that no longer fits waits for the next buffer, and
 * that one that never fits is passed over.
 */
#include "media/midi_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/midi_bytes.h"

namespace murek {
namespace {

using test::Bytes;
using test::SmfFile;
using test::StreamEvents;

TEST(MidiChunks, ReadsBothHeadersAndChecksFormatAndLength) {
  // Delta 0 and a note-on, then delta 0 and the end-of-track meta event: 8 bytes, which is the
  // track length every case expects.
  const std::string track = std::string("\0\x90\x3C\x40\0\xFF\x2F\0", 8);
  const std::string good = SmfFile(track, 480);
  const struct {
    const char* what;
    std::string bytes;
    bool header, track, format, length;
    TMidiChunkInfo info;
  } cases[] = {
      {"format 0", good, true, true, true, true, {6, 0, 1, 480, 8}},
      {"format 1", SmfFile(track, 480, 1), true, true, false, true, {6, 1, 1, 480, 8}},
      {"header of 8 bytes",
       good.substr(0, 4) + test::BigEndian(8, 4) + good.substr(8, 6) + std::string(2, '\0') +
           good.substr(14),
       true,
       false,
       true,
       true,
       {8, 0, 1, 480, 0}},
      {"no MThd", "XThd" + good.substr(4), false, true, true, true, {6, 0, 0, 0, 8}},
      {"no MTrk",
       good.substr(0, 14) + "MTrK" + good.substr(18),
       true,
       false,
       true,
       true,
       {6, 0, 1, 480, 0}},
      {"a byte short", good.substr(0, good.size() - 1), true, true, true, false, {6, 0, 1, 480, 8}},
      {"cut inside the header", good.substr(0, 10), true, false, true, false, {6, 0, 0, 0, 0}},
      {"empty", "", false, false, true, false, {}},
      {"lengths that wrap 32 bits",
       good.substr(0, 4) + test::BigEndian(0xFFFFFFFF, 4) + good.substr(8, 10) +
           test::BigEndian(0xFFFFFFFF, 4) + track,
       true,
       true,
       true,
       false,
       {0xFFFFFFFF, 0, 1, 480, 0xFFFFFFFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> image = Bytes(c.bytes);
    MidiCursor cursor{image};
    TMidiChunkInfo info;
    const MidiChunksRead read = GetMidiChunks(cursor, info);
    EXPECT_EQ(read.Header, c.header);
    EXPECT_EQ(read.Track, c.track);
    // The track chunk header is always read at offset 14, whatever the header length says. The
    // "header of 8 bytes" case therefore finds two zero bytes where MTrk should be, and the cursor
    // stops at 22 or at the end of a shorter image.
    EXPECT_EQ(cursor.Pos, std::min<std::size_t>(22, image.size())) << "past both chunk headers";
    EXPECT_EQ(info.HeaderLength, c.info.HeaderLength);
    EXPECT_EQ(info.Format, c.info.Format);
    EXPECT_EQ(info.Tracks, c.info.Tracks);
    EXPECT_EQ(info.Division, c.info.Division);
    EXPECT_EQ(info.TrackLength, c.info.TrackLength);
    // Only format 0 passes.
    EXPECT_EQ(CheckMidiFormat(info.Format), c.format);
    // A file must hold at least 8 + header length + 8 + track length bytes. The good file needs
    // exactly 30, so 29 fails; in the last case the two 0xFFFFFFFF lengths must fail rather than
    // wrap to a small sum.
    EXPECT_EQ(CheckMidiFileLength(image.size(), info.HeaderLength, info.TrackLength), c.length);
  }
}

TEST(MidiChunks, ReadsNumbersBigEndianAndVariableLength) {
  const struct {
    std::vector<std::uint8_t> bytes;
    std::uint32_t value;
    std::size_t taken;
  } varLens[] = {
      {{0x00}, 0, 1},
      {{0x7F, 0x55}, 0x7F, 1},
      {{0x81, 0x00}, 0x80, 2},
      {{0xFF, 0x7F}, 0x3FFF, 2},
      {{0x81, 0x80, 0x80, 0x00}, 0x200000, 4},
      {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 0xFFFFFFFF, 5},
      {{0x81}, 1, 1},
      {{}, 0, 0},
  };
  for (const auto& c : varLens) {
    MidiCursor cursor{c.bytes};
    // The high bit of each byte asks for one more byte. A lone 0x81 at the end still yields 1 from
    // one byte, and an empty input yields 0 with nothing taken.
    EXPECT_EQ(ReadVarLen(cursor), c.value);
    EXPECT_EQ(cursor.Pos, c.taken);
  }
  const std::vector<std::uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
  MidiCursor cursor{bytes};
  EXPECT_EQ(ReadBigEndian32(cursor), 0x12345678u);
  EXPECT_EQ(ReadBigEndian16(cursor), 0x9ABC);
  // Only 0xDE is left, so the missing low byte reads as zero and the cursor stops at the end
  // instead of passing it.
  EXPECT_EQ(ReadBigEndian16(cursor), 0xDE00) << "past the end reads as 0";
  EXPECT_EQ(cursor.Pos, bytes.size());
}

// The stream events of the first `fills` buffers of a file holding `track`, its time
// counted by `division` (in ticks alone for 0).
std::vector<std::vector<std::string>> Fills(const std::string& track, int fills,
                                            std::uint32_t trackLength, std::uint16_t division = 0) {
  // The division written into the file does not matter here; the filler takes its division from
  // the argument.
  const std::vector<std::uint8_t> image = Bytes(SmfFile(track, division == 0 ? 96 : division));
  // Offset 22 is the first event byte: 14 for the header chunk, 8 for the track chunk header.
  MidiTrackFiller filler(image, 22, trackLength, division);
  std::vector<std::vector<std::string>> out;
  std::array<std::uint8_t, kMidiEventBufferSize> buffer{};
  for (int i = 0; i < fills; ++i) {
    const std::size_t bytes = filler.Fill(buffer);
    // Only the first `bytes` bytes of the buffer hold events from this Fill.
    out.push_back(StreamEvents(std::span(buffer).first(bytes)));
  }
  return out;
}

// Division 0 counts rounds in ticks alone, so these cases do not depend on tempo.
std::vector<std::vector<std::string>> Fills(const std::string& track, int fills) {
  return Fills(track, fills, static_cast<std::uint32_t>(track.size()));
}

// Each int is cut to one char, so 0x90 and the like keep their byte value.
std::string B(std::initializer_list<int> bytes) {
  std::string out;
  for (const int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// Delta 0, then the end-of-track meta event FF 2F with no data.
const std::string kEnd = B({0x00, 0xFF, 0x2F, 0x00});

// A round shorter than one audio block would loop faster than the synthesiser takes its
// events: it is filled once, and then silence. By time, not ticks: the tempo counts.
TEST(MidiTrackFiller, ARoundShorterThanAnAudioBlockIsFilledOnce) {
  const struct {
    const char* what;
    std::string track;
    bool loops;
  } cases[] = {
      // 96 ticks a quarter note of 500000 microseconds: 5208 a tick.
      {"5 ticks, 26 ms", B({0x00, 0x90, 0x3C, 0x40, 0x05, 0x80, 0x3C, 0x00}) + kEnd, true},
      {"4 ticks, 21 ms", B({0x00, 0x90, 0x3C, 0x40, 0x04, 0x80, 0x3C, 0x00}) + kEnd, false},
      {"96 ticks at a tempo of a microsecond",
       B({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x01, 0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C,
          0x00}) +
           kEnd,
       false},
      {"96 ticks at a tempo of 0",
       B({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00, 0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C,
          0x00}) +
           kEnd,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With the default tempo, one tick lasts 5208 microseconds, so 5 ticks loop and 4 do not. The
    // block length lies between those two times.
    const auto fills = Fills(c.track, 2, static_cast<std::uint32_t>(c.track.size()), 96);
    EXPECT_FALSE(fills[0].empty());
    // A round too short fills the first buffer once and leaves every later one empty.
    EXPECT_EQ(!fills[1].empty(), c.loops);
  }
}

TEST(MidiTrackFiller, TurnsEventsIntoStreamEventsAndLoops) {
  const struct {
    const char* what;
    std::string track;
    std::vector<std::string> first, second;
  } cases[] = {
      {"running status; the end's delta is dropped",
       B({0x05, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00, 0x30, 0xFF, 0x2F, 0x00}),
       {"5 short 403C90", "96 short 003C90"},
       {"5 short 403C90", "96 short 003C90"}},
      {"program and pressure take one data byte",
       B({0x00, 0xC1, 0x05, 0x01, 0xE3, 0x01, 0x40, 0x02, 0xD2, 0x10, 0x03, 0x11}) + kEnd,
       {"0 short 0005C1", "1 short 4001E3", "2 short 0010D2", "3 short 0011D2"},
       {"0 short 0005C1", "1 short 4001E3", "2 short 0010D2", "3 short 0011D2"}},
      {"other meta events add their time to the next",
       B({0x10, 0x90, 0x3C, 0x40, 0x20, 0xFF, 0x01, 0x03, 'a',  'b', 'c',
          0x30, 0xFF, 0x59, 0x02, 0x00, 0x00, 0x40, 0x80, 0x3C, 0x00}) +
           kEnd,
       {"16 short 403C90", "144 short 003C80"},
       {"16 short 403C90", "144 short 003C80"}},
      {"tempo",
       B({0x00, 0xFF, 0x51, 0x03, 0x04, 0x93, 0xE0, 0x07, 0x90, 0x3C, 0x40}) + kEnd,
       {"0 tempo 0493E0", "7 short 403C90"},
       {"0 tempo 0493E0", "7 short 403C90"}},
      {"system exclusive, padded with zeros",
       B({0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x01, 0xF0, 0x04, 1,   2,
          3,    0xF7, 0x02, 0xF7, 0x02, 0x11, 0x22, 0x03, 0xF7, 0x00}) +
           kEnd,
       {"0 long F0 7E 7F F7", "1 long F0 01 02 03 F7 00 00 00", "2 long 11 22 00 00", "3 long"},
       {"0 long F0 7E 7F F7", "1 long F0 01 02 03 F7 00 00 00", "2 long 11 22 00 00", "3 long"}},
      {"system statuses skipped with their data, running status kept",
       B({0x00, 0x90, 0x3C, 0x40, 0x01, 0xF1, 0x11, 0x02, 0xF2, 0x22, 0x33,
          0x03, 0xF3, 0x44, 0x04, 0xF6, 0x05, 0xFE, 0x06, 0x3E, 0x40}) +
           kEnd,
       {"0 short 403C90", "21 short 403E90"},
       {"0 short 403C90", "21 short 403E90"}},
      {"running status carries over the loop",
       B({0x00, 0x3C, 0x40, 0x01, 0x91, 0x3D, 0x40}) + kEnd,
       {"0 short 403C80", "1 short 403D91"},
       {"0 short 403C91", "1 short 403D91"}},
      {"a track without its end loops at its length",
       B({0x02, 0x90, 0x3C, 0x40, 0x04, 0x3C, 0x00}),
       {"2 short 403C90", "4 short 003C90"},
       {"2 short 403C90", "4 short 003C90"}},
      {"an event cut by the track's end ends it",
       B({0x02, 0x90, 0x3C, 0x40, 0x04, 0x80, 0x3C}),
       {"2 short 403C90"},
       {"2 short 403C90"}},
      {"a round that takes no time is filled once",
       B({0x00, 0x90, 0x3C, 0x40, 0x00, 0x80, 0x3C, 0x00, 0x60, 0xFF, 0x2F, 0x00}),
       {"0 short 403C90", "0 short 003C80"},
       {}},
      {"a track without events fills nothing", kEnd, {}, {}},
      {"an empty track fills nothing", "", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The second fill checks where the next round starts, including the running status carried
    // over from the first round.
    const auto fills = Fills(c.track, 2);
    EXPECT_EQ(fills[0], c.first);
    EXPECT_EQ(fills[1], c.second);
  }
}

TEST(MidiTrackFiller, EndsTheTrackAtTheFileWhenItsLengthSaysMore) {
  const std::string track = B({0x02, 0x90, 0x3C, 0x40, 0x04, 0x3C, 0x00});
  // The declared length runs past the file, so the file's end is where the track ends and loops.
  const auto fills = Fills(track, 2, 1000);
  const std::vector<std::string> expected = {"2 short 403C90", "4 short 003C90"};
  EXPECT_EQ(fills[0], expected);
  EXPECT_EQ(fills[1], expected);
}

// `count` note events at one tick apart, the first with its status and the rest under
// running status, then the end of the track.
std::string Notes(int count, std::uint8_t status = 0x90) {
  // The note number wraps at 128 so that it stays a data byte.
  std::string track = B({0x00, status});
  for (int i = 0; i < count; ++i) {
    if (i > 0) track += B({0x01});
    track += B({i % 128, 0x40});
  }
  return track + kEnd;
}

TEST(MidiTrackFiller, FillsAtMost833ShortEventsAndCarriesRunningStatusOver) {
  // Each short event takes 12 bytes, so 833 end at 9996 and an 834th does not fit.
  const auto fills = Fills(Notes(900), 3);
  ASSERT_EQ(fills[0].size(), 833u);
  ASSERT_EQ(fills[1].size(), 900u - 833u) << "the end of the track ends the second buffer";
  ASSERT_EQ(fills[2].size(), 833u) << "and the third starts again";
  std::vector<std::string> all = fills[0];
  all.insert(all.end(), fills[1].begin(), fills[1].end());
  for (int i = 0; i < 900; ++i) {
    char expected[32];
    // The first note has delta 0 and the rest delta 1; note 128 packs as 00, so the packed word is
    // velocity, note, status.
    std::snprintf(expected, sizeof expected, "%d short 40%02X90", i == 0 ? 0 : 1, i % 128);
    EXPECT_EQ(all[i], expected) << i;
  }
  // A new round starts from the first event, with its own status byte.
  EXPECT_EQ(fills[2][0], "0 short 400090");
}

TEST(MidiTrackFiller, PutsBackWhatNoLongerFitsAndPassesOverWhatNeverFits) {
  const struct {
    const char* what;
    std::string tail;  // after 833 short events, which end at offset 9996
    std::vector<std::string> second;
  } cases[] = {
      {"a short event, its status kept as running status",
       B({0x02, 0x80, 0x01, 0x00}) + kEnd,
       {"2 short 000180"}},
      {"a tempo event",
       B({0x02, 0xFF, 0x51, 0x03, 0x01, 0x02, 0x03, 0x03, 0x80, 0x01, 0x00}) + kEnd,
       {"2 tempo 010203", "3 short 000180"}},
      {"a system-exclusive message",
       B({0x02, 0xF0, 0x01, 0xF7, 0x03, 0x80, 0x01, 0x00}) + kEnd,
       {"2 long F0 F7 00 00", "3 short 000180"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The end of the track is taken off so that the tail follows the 833 notes directly.
    std::string track = Notes(833);
    track.resize(track.size() - kEnd.size());
    const auto fills = Fills(track + c.tail, 2);
    ASSERT_EQ(fills[0].size(), 833u);
    // Note 832 mod 128 is 0x40, at a delta of 1.
    EXPECT_EQ(fills[0].back(), "1 short 404090");
    EXPECT_EQ(fills[1], c.second);
  }

  // 9983 bytes and the F0 before them make the longest message a buffer holds; a byte more
  // never fits.
  for (const std::uint32_t length : {9983u, 9984u}) {
    SCOPED_TRACE(length);
    // The length goes in as a two-byte variable-length number: 9983 >> 7 is 77, well under 128.
    std::string track =
        B({0x00, 0x90, 0x3C, 0x40, 0x05, 0xF0, static_cast<int>(0x80 | (length >> 7)),
           static_cast<int>(length & 0x7F)});
    // Delta 7 and a note-off follow the message, so where that note-off lands shows what became of
    // the message.
    track += std::string(length, '\x11') + B({0x07, 0x80, 0x3C, 0x00}) + kEnd;
    const auto fills = Fills(track, 3);
    // The message cannot share the first buffer with the note, so that buffer ends early.
    ASSERT_EQ(fills[0], std::vector<std::string>{"0 short 403C90"}) << "it waits for a new buffer";
    if (length == 9983) {
      ASSERT_EQ(fills[1].size(), 1u);
      EXPECT_EQ(fills[1][0].substr(0, 12), "5 long F0 11");
      // The string shows the F0 byte and all 9983 data bytes, 9984 in all, each as three
      // characters; 9984 is already a multiple of four, so no padding is added.
      EXPECT_EQ(fills[1][0].size(), std::string("5 long").size() + 3 * 9984);
      EXPECT_EQ(fills[2], std::vector<std::string>{"7 short 003C80"});
    } else {
      // The message is passed over, and its delta of 5 is added to the note-off's 7.
      EXPECT_EQ(fills[1], std::vector<std::string>{"12 short 003C80"});
    }
  }
}

}  // namespace
}  // namespace murek
