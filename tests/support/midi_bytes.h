// Standard MIDI files made from a track's bytes, and stream buffers read back as text, for the
// tests of the MIDI reader, the stream and the player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace murek::test {

inline std::string BigEndian(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i)));
  return out;
}

// A file of one track holding `track`; the header fields as given.
inline std::string SmfFile(const std::string& track, std::uint16_t division = 96,
                           std::uint16_t format = 0) {
  return "MThd" + BigEndian(6, 4) + BigEndian(format, 2) + BigEndian(1, 2) +
         BigEndian(division, 2) + "MTrk" + BigEndian(static_cast<std::uint32_t>(track.size()), 4) +
         track;
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline std::uint32_t LittleEndianAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// Stream events one to a line: "DELTA short 403C90", "DELTA tempo 07A120" or
// "DELTA long F0 7E 00 00" (the padding shown, so its zeros are checked too).
inline std::vector<std::string> StreamEvents(std::span<const std::uint8_t> buffer) {
  std::vector<std::string> events;
  std::size_t at = 0;
  char text[32];
  while (at + 12 <= buffer.size()) {
    std::string line = std::to_string(LittleEndianAt(buffer, at));
    if (LittleEndianAt(buffer, at + 4) != 0) line += " stream?";
    const std::uint32_t event = LittleEndianAt(buffer, at + 8);
    at += 12;
    if ((event & 0x80000000) != 0) {
      const std::size_t n = event & 0xFFFFFF;
      const std::size_t padded = (n + 3) / 4 * 4;
      line += " long";
      for (std::size_t i = 0; i < padded && at + i < buffer.size(); ++i) {
        std::snprintf(text, sizeof text, " %02X", buffer[at + i]);
        line += text;
      }
      at += padded;
    } else {
      std::snprintf(text, sizeof text, " %06X", event & 0xFFFFFF);
      line += ((event >> 24) == 1   ? " tempo"
               : (event >> 24) == 0 ? " short"
                                    : " type?") +
              std::string(text);
    }
    events.push_back(line);
  }
  if (at != buffer.size()) events.push_back("ragged end");
  return events;
}

inline void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Stream buffers written event by event.
struct StreamBuffer {
  std::vector<std::uint8_t> bytes;

  StreamBuffer& Event(std::uint32_t delta, std::uint32_t word) {
    PutLittleEndian(bytes, delta);
    PutLittleEndian(bytes, 0);
    PutLittleEndian(bytes, word);
    return *this;
  }
  StreamBuffer& Short(std::uint32_t delta, std::uint32_t message) { return Event(delta, message); }
  StreamBuffer& Tempo(std::uint32_t delta, std::uint32_t tempo) {
    return Event(delta, 0x01000000 | tempo);
  }
  StreamBuffer& Long(std::uint32_t delta, const std::vector<std::uint8_t>& message) {
    Event(delta, 0x80000000 | static_cast<std::uint32_t>(message.size()));
    bytes.insert(bytes.end(), message.begin(), message.end());
    bytes.resize((bytes.size() + 3) / 4 * 4);
    return *this;
  }
};

}  // namespace murek::test
