#include "media/midi_file.h"

#include <algorithm>
#include <cstring>

#include "platform/midi_stream.h"

namespace murek {
namespace {

std::uint8_t ReadByte(MidiCursor& cursor) {
  if (cursor.Pos >= cursor.Image.size()) return 0;
  return cursor.Image[cursor.Pos++];
}

bool IsChunkId(MidiCursor& cursor, const char (&id)[5]) {
  bool same = true;
  for (int i = 0; i < 4; ++i) same = ReadByte(cursor) == static_cast<std::uint8_t>(id[i]) && same;
  return same;
}

void PutLittleEndian32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr std::size_t kEventHeaderSize = 12;

std::size_t PaddedToFour(std::size_t n) { return (n + 3) / 4 * 4; }

// Reads the track up to its end; a read past it means the track has ended.
class TrackReader {
 public:
  TrackReader(const MidiTrackFiller& track, std::size_t pos)
      : image_(track.Image), end_(track.TrackEnd), pos_(pos) {}

  std::size_t Pos() const { return pos_; }
  bool Byte(std::uint8_t& value) {
    if (pos_ >= end_) return false;
    value = image_[pos_++];
    return true;
  }
  bool Skip(std::size_t count) {
    if (count > end_ - pos_) return false;
    pos_ += count;
    return true;
  }
  bool VarLen(std::uint32_t& value) {
    value = 0;
    std::uint8_t byte = 0x80;
    while ((byte & 0x80) != 0) {
      if (!Byte(byte)) return false;
      value = (value << 7) | (byte & 0x7F);
    }
    return true;
  }
  const std::uint8_t* At(std::size_t pos) const { return image_.data() + pos; }

 private:
  std::span<const std::uint8_t> image_;
  std::size_t end_;
  std::size_t pos_;
};

// Data bytes after a system status other than the exclusive and meta ones.
std::size_t SystemDataBytes(std::uint8_t status) {
  if (status == 0xF2) return 2;
  return status == 0xF1 || status == 0xF3 ? 1 : 0;
}

}  // namespace

std::uint32_t ReadBigEndian32(MidiCursor& cursor) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | ReadByte(cursor);
  return value;
}

std::uint16_t ReadBigEndian16(MidiCursor& cursor) {
  const std::uint8_t high = ReadByte(cursor);
  return static_cast<std::uint16_t>((high << 8) | ReadByte(cursor));
}

std::uint32_t ReadVarLen(MidiCursor& cursor) {
  std::uint32_t value = 0;
  std::uint8_t byte = 0x80;
  while ((byte & 0x80) != 0 && cursor.Pos < cursor.Image.size()) {
    byte = ReadByte(cursor);
    value = (value << 7) | (byte & 0x7F);
  }
  return value;
}

bool IsHeaderChunkId(MidiCursor& cursor) { return IsChunkId(cursor, "MThd"); }
bool IsTrackChunkId(MidiCursor& cursor) { return IsChunkId(cursor, "MTrk"); }

bool GetHeaderChunk(MidiCursor& cursor, TMidiChunkInfo& info) {
  const bool right = IsHeaderChunkId(cursor);
  info.HeaderLength = ReadBigEndian32(cursor);
  info.Format = ReadBigEndian16(cursor);
  info.Tracks = ReadBigEndian16(cursor);
  info.Division = ReadBigEndian16(cursor);
  if (!right) info.Format = info.Tracks = info.Division = 0;
  return right;
}

bool GetTrackChunk(MidiCursor& cursor, TMidiChunkInfo& info) {
  const bool right = IsTrackChunkId(cursor);
  info.TrackLength = ReadBigEndian32(cursor);
  if (!right) info.TrackLength = 0;
  return right;
}

MidiChunksRead GetMidiChunks(MidiCursor& cursor, TMidiChunkInfo& info) {
  MidiChunksRead read;
  read.Header = GetHeaderChunk(cursor, info);
  read.Track = GetTrackChunk(cursor, info);
  return read;
}

bool CheckMidiFormat(std::uint16_t format) { return format == 0; }

bool CheckMidiFileLength(std::size_t fileSize, std::uint32_t headerLength,
                         std::uint32_t trackLength) {
  // In 64 bits: two lengths near 4 GB must not wrap round to a small sum.
  return fileSize >= std::uint64_t{headerLength} + trackLength + 16;
}

MidiTrackFiller::MidiTrackFiller(std::span<const std::uint8_t> image, std::size_t trackStart,
                                 std::uint32_t trackLength, std::uint16_t division)
    : Image(image),
      TrackStart(std::min(trackStart, image.size())),
      TrackEnd(TrackStart + std::min<std::size_t>(trackLength, image.size() - TrackStart)),
      Division(division) {
  Cue();
}

void MidiTrackFiller::Cue() {
  Tempo = kMidiCueTempo;
  Rewind();
  timeless_ = false;
  RunningStatus = kMidiCueRunningStatus;
}

void MidiTrackFiller::Rewind() {
  TrackReader reader(*this, TrackStart);
  PendingDelta = 0;
  reader.VarLen(PendingDelta);
  ReadPos = reader.Pos();
  timed_ = 0;
  pendingTime_ = std::min(Time(PendingDelta), Threshold());
}

std::int64_t MidiTrackFiller::Threshold() const {
  if (Division == 0) return 1;
  const std::int64_t denominator = platform::TickLengthOf(Division, Tempo).denominator;
  return denominator > 0 ? platform::MidiStream::kBlockMicroseconds * denominator : 1;
}

std::int64_t MidiTrackFiller::Time(std::uint32_t ticks) const {
  if (Division == 0 || platform::TickLengthOf(Division, Tempo).denominator <= 0) return ticks;
  return std::int64_t{ticks} * platform::TickLengthOf(Division, Tempo).numerator;
}

// One event at ReadPos into the buffer at `offset`; ReadPos moves only past what is done.
MidiTrackFiller::Step MidiTrackFiller::PutEvent(
    std::span<std::uint8_t, kMidiEventBufferSize> buffer, std::size_t& offset) {
  const auto put = [&](std::uint32_t event) {
    PutLittleEndian32(&buffer[offset], PendingDelta);
    PutLittleEndian32(&buffer[offset + 4], 0);
    PutLittleEndian32(&buffer[offset + 8], event);
    PendingDelta = 0;
    timed_ = std::min(timed_ + pendingTime_, Threshold());
    pendingTime_ = 0;
    offset += kEventHeaderSize;
  };
  TrackReader reader(*this, ReadPos);
  std::uint8_t status = 0;
  if (!reader.Byte(status)) return Step::End;
  if ((status & 0x80) == 0) {
    status = RunningStatus;
    reader = TrackReader(*this, ReadPos);
  } else if (status < 0xF0) {
    RunningStatus = status;
  }

  if (status < 0xF0) {
    if (offset >= kMidiEventStartLimit) {
      // The status stays as running status, so the next fill reads the data bytes right.
      ReadPos = reader.Pos();
      return Step::Full;
    }
    const std::size_t dataAt = reader.Pos();
    const bool oneByte = status >= 0xC0 && status <= 0xDF;
    if (!reader.Skip(oneByte ? 1 : 2)) return Step::End;
    std::uint32_t event = kMidiEventShort | status | std::uint32_t{*reader.At(dataAt)} << 8;
    if (!oneByte) event |= std::uint32_t{*reader.At(dataAt + 1)} << 16;
    put(event);
  } else if (status == 0xF0 || status == 0xF7) {
    std::uint32_t length = 0;
    if (!reader.VarLen(length)) return Step::End;
    const std::size_t at = reader.Pos();
    if (!reader.Skip(length)) return Step::End;
    const std::size_t lead = status == 0xF0 ? 1 : 0;
    const std::size_t n = std::size_t{length} + lead;
    const std::size_t padded = PaddedToFour(n);
    if (offset + padded >= kMidiEventStartLimit) {
      if (offset > 0) return Step::Full;
      // Fits in no buffer: passed over, its time kept for the next event.
    } else {
      put(kMidiEventLong | static_cast<std::uint32_t>(n));
      std::uint8_t* const message = &buffer[offset];
      if (lead != 0) message[0] = status;
      std::memcpy(message + lead, reader.At(at), length);
      std::fill(message + n, message + padded, std::uint8_t{0});
      offset += padded;
    }
  } else if (status == 0xFF) {
    std::uint8_t type = 0;
    std::uint32_t length = 0;
    if (!reader.Byte(type) || !reader.VarLen(length) || type == 0x2F) return Step::End;
    const std::size_t at = reader.Pos();
    if (!reader.Skip(length)) return Step::End;
    if (type == 0x51) {
      // Three bytes whatever the length says, as far as the track goes.
      Tempo = 0;
      for (std::size_t i = at; i < at + 3; ++i) Tempo = Tempo << 8 | (i < TrackEnd ? Image[i] : 0);
      if (offset >= kMidiEventStartLimit) return Step::Full;
      put(kMidiEventTempo | Tempo);
    }
  } else if (!reader.Skip(SystemDataBytes(status))) {
    return Step::End;
  }

  // Skipped events keep their time: it is added to the next one's.
  std::uint32_t delta = 0;
  if (!reader.VarLen(delta)) return Step::End;
  PendingDelta += delta;
  pendingTime_ = std::min(pendingTime_ + Time(delta), Threshold());
  ReadPos = reader.Pos();
  return Step::Next;
}

std::size_t MidiTrackFiller::Fill(std::span<std::uint8_t, kMidiEventBufferSize> buffer) {
  if (timeless_) return 0;
  std::size_t offset = 0;
  // A round that meets no event before the end goes on from the first event once, so a fill
  // is empty only for a track without a single event.
  bool fromFirst = false;
  {
    const std::size_t at = ReadPos;
    const std::uint32_t pending = PendingDelta;
    Rewind();
    fromFirst = ReadPos == at;
    ReadPos = at;
    PendingDelta = pending;
  }
  for (;;) {
    switch (PutEvent(buffer, offset)) {
      case Step::Next:
        break;
      case Step::Full:
        return offset;
      case Step::End:
        // The time since the last event sent goes with the end-of-track event.
        timeless_ = timed_ < Threshold();
        // The end-of-track event's own delta is dropped: the next round follows at once.
        Rewind();
        if (offset > 0 || fromFirst || timeless_) return offset;
        fromFirst = true;
        break;
    }
  }
}

}  // namespace murek
