// Standard MIDI files of format 0 as the MIDI player reads them: the two chunk headers, then
// the track's events turned into stream events (the output's buffer format) one buffer at a
// time, looping at the end of the track. Plain functions and values; callers own the threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace murek {

// The values of the header and track chunk headers of a file.
struct TMidiChunkInfo {
  std::uint32_t HeaderLength = 0;
  std::uint16_t Format = 0;
  std::uint16_t Tracks = 0;
  std::uint16_t Division = 0;  // ticks per quarter note, or the SMPTE form
  std::uint32_t TrackLength = 0;
};

// A read position in a file image. Bytes past the end read as 0 and the position stops there.
struct MidiCursor {
  std::span<const std::uint8_t> Image;
  std::size_t Pos = 0;
};

std::uint32_t ReadBigEndian32(MidiCursor& cursor);
std::uint16_t ReadBigEndian16(MidiCursor& cursor);
// 7 bits from each byte, most significant first, while the byte's top bit is set.
std::uint32_t ReadVarLen(MidiCursor& cursor);
bool IsHeaderChunkId(MidiCursor& cursor);
bool IsTrackChunkId(MidiCursor& cursor);
// "MThd", header length, format, track count and division; on a wrong identifier the last
// three read as 0.
bool GetHeaderChunk(MidiCursor& cursor, TMidiChunkInfo& info);
// "MTrk" and the track length, which reads as 0 on a wrong identifier.
bool GetTrackChunk(MidiCursor& cursor, TMidiChunkInfo& info);

// Which chunk header was as it must be; both are read whatever the first one held.
struct MidiChunksRead {
  bool Header = false;
  bool Track = false;
};
// Reads both chunk headers into `info`, which callers keep only when both are right.
MidiChunksRead GetMidiChunks(MidiCursor& cursor, TMidiChunkInfo& info);
bool CheckMidiFormat(std::uint16_t format);
bool CheckMidiFileLength(std::size_t fileSize, std::uint32_t headerLength,
                         std::uint32_t trackLength);

inline constexpr std::size_t kMidiEventBufferSize = 10000;
inline constexpr std::size_t kMidiEventStartLimit = 9988;  // no event begins at or after this
inline constexpr std::uint32_t kMidiCueTempo = 500000;     // microseconds per quarter note
inline constexpr std::uint8_t kMidiCueRunningStatus = 0x80;
// Stream event types, in the top byte of an event's third word.
inline constexpr std::uint32_t kMidiEventShort = 0x00000000;
inline constexpr std::uint32_t kMidiEventTempo = 0x01000000;
inline constexpr std::uint32_t kMidiEventLong = 0x80000000;

// The track of a checked file and where its filling stands. The track ends at its stated
// length or at the end of the file, whichever comes first; an event that runs past that end
// counts as the end of the track.
struct MidiTrackFiller {
  std::span<const std::uint8_t> Image;  // the whole file
  std::size_t TrackStart = 0;           // the first byte after the track chunk header
  std::size_t TrackEnd = 0;
  std::size_t ReadPos = 0;
  std::uint32_t PendingDelta = 0;  // ticks the next stream event waits
  std::uint8_t RunningStatus = kMidiCueRunningStatus;
  std::uint32_t Tempo = kMidiCueTempo;  // the last tempo event met, 500000 at every cue
  std::uint16_t Division = 0;           // the file's; 0 counts the time in ticks alone

  // The track of `image` whose chunk header ends at `trackStart`, timed by `division`; cued.
  MidiTrackFiller(std::span<const std::uint8_t> image, std::size_t trackStart,
                  std::uint32_t trackLength, std::uint16_t division);
  MidiTrackFiller() = default;

  // Back to the first event, with its delta time pending.
  void Cue();
  // Writes stream events into `buffer` from offset 0 up to the buffer's end or the end of the
  // track, which rewinds to the first event; returns the bytes written. 0 only for a track
  // without a single event, or once a round shorter than one audio block of the output has
  // been filled (of no ticks, when the division is not known): looped, its events would come
  // faster than the synthesiser takes them, without end. A system-exclusive message too long
  // for any buffer is skipped.
  std::size_t Fill(std::span<std::uint8_t, kMidiEventBufferSize> buffer);

 private:
  enum class Step { Next, Full, End };
  void Rewind();
  Step PutEvent(std::span<std::uint8_t, kMidiEventBufferSize> buffer, std::size_t& offset);

  // Time, in units of 1 / the tick length's denominator of a microsecond (ticks when the
  // division is not known), up to the round's threshold: of this round up to the last event
  // put, and since it.
  std::int64_t Time(std::uint32_t ticks) const;
  std::int64_t Threshold() const;
  std::int64_t timed_ = 0;
  std::int64_t pendingTime_ = 0;
  bool timeless_ = false;
};

}  // namespace murek
