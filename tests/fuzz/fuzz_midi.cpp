// MIDI files: the chunk headers read from any bytes, and the track of whatever they hold
// turned into stream buffers round after round, each buffer laid out as the output reads it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "media/midi_file.h"
#include "require.h"

namespace {

std::uint32_t LittleEndianAt(const std::uint8_t* at) {
  return at[0] | at[1] << 8 | at[2] << 16 | std::uint32_t{at[3]} << 24;
}

// Walks the stream events of one buffer; false when they do not tile it.
bool WellFormed(std::span<const std::uint8_t> buffer) {
  std::size_t at = 0;
  while (at < buffer.size()) {
    if (at >= murek::kMidiEventStartLimit || buffer.size() - at < 12) return false;
    if (LittleEndianAt(&buffer[at + 4]) != 0) return false;
    const std::uint32_t event = LittleEndianAt(&buffer[at + 8]);
    at += 12;
    if ((event & 0xFF000000) == murek::kMidiEventLong) {
      const std::size_t n = event & 0xFFFFFF;
      const std::size_t padded = (n + 3) / 4 * 4;
      if (padded > buffer.size() - at) return false;
      for (std::size_t i = n; i < padded; ++i) {
        if (buffer[at + i] != 0) return false;
      }
      at += padded;
    } else if ((event & 0xFF000000) == murek::kMidiEventShort) {
      const std::uint8_t status = event & 0xFF;
      if (status < 0x80 || status >= 0xF0) return false;
    } else if ((event & 0xFF000000) != murek::kMidiEventTempo) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using murek::fuzz::Require;
  const std::span<const std::uint8_t> image(data, size);
  murek::MidiCursor cursor{image};
  murek::TMidiChunkInfo info;
  murek::GetMidiChunks(cursor, info);
  Require(cursor.Pos == (size < 22 ? size : 22), "the chunk headers take 22 bytes");
  Require(murek::CheckMidiFileLength(size, info.HeaderLength, info.TrackLength) ==
              (size >= std::uint64_t{info.HeaderLength} + info.TrackLength + 16),
          "the length check does not wrap");

  // The filler trusts nothing of the track: it is run on whatever the header says.
  murek::MidiTrackFiller filler(image, 22, info.TrackLength, info.Division);
  Require(filler.TrackStart <= filler.TrackEnd && filler.TrackEnd <= size, "track inside");
  std::array<std::uint8_t, murek::kMidiEventBufferSize> buffer{};
  bool empty = false;
  for (int fill = 0; fill < 6; ++fill) {
    const std::size_t bytes = filler.Fill(buffer);
    Require(bytes <= buffer.size(), "within the buffer");
    Require(WellFormed(std::span(buffer).first(bytes)), "events tile the buffer");
    Require(filler.ReadPos >= filler.TrackStart && filler.ReadPos <= filler.TrackEnd,
            "reads stay inside the track");
    Require(!empty || bytes == 0, "a track that filled nothing stays empty until it is cued");
    empty = bytes == 0;
  }
  return 0;
}
