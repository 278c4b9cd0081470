#include "platform/midi_wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace murek::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Messages = std::vector<std::string>;

// What `reader` makes of `pieces` read one after another: "short 643C90" and
// "sysex F0 7E F7".
Messages ReadPieces(MidiWireReader& reader, const std::vector<Bytes>& pieces) {
  Messages messages;
  char text[16];
  for (const Bytes& piece : pieces) {
    reader.Read(
        piece,
        [&](std::uint32_t message) {
          std::snprintf(text, sizeof text, "%06X", message);
          messages.push_back("short " + std::string(text));
        },
        [&](std::span<const std::uint8_t> message) {
          std::string line = "sysex";
          for (const std::uint8_t byte : message) {
            std::snprintf(text, sizeof text, " %02X", byte);
            line += text;
          }
          messages.push_back(line);
        });
  }
  return messages;
}

TEST(MidiWireReaderTest, BytesBecomeTheMessagesTheyHold) {
  const struct {
    const char* what;
    std::vector<Bytes> pieces;
    Messages messages;
  } cases[] = {
      {"a note-on", {{0x90, 0x3C, 0x64}}, {"short 643C90"}},
      {"notes under running status",
       {{0x90, 0x3C, 0x64, 0x3E, 0x64, 0x3C, 0x00}},
       {"short 643C90", "short 643E90", "short 003C90"}},
      {"program changes of one data byte",
       {{0xC1, 0x05, 0x06, 0xD1, 0x40}},
       {"short 0005C1", "short 0006C1", "short 0040D1"}},
      {"a pitch bend", {{0xE2, 0x00, 0x40}}, {"short 4000E2"}},
      {"a note split over three pieces", {{0x90}, {0x3C}, {0x64}}, {"short 643C90"}},
      {"running status kept from piece to piece",
       {{0x90, 0x3C, 0x64}, {0x3C, 0x00}},
       {"short 643C90", "short 003C90"}},
      {"a whole system-exclusive message",
       {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
       {"sysex F0 7E 7F 09 01 F7"}},
      {"a system-exclusive message in two pieces, the second an escape",
       {{0xF0, 0x43, 0x12}, {0x00, 0xF7}},
       {"sysex F0 43 12 00 F7"}},
      {"a system-exclusive message ended by a status byte",
       {{0xF0, 0x43, 0x12, 0x90, 0x3C, 0x64}},
       {"sysex F0 43 12 F7", "short 643C90"}},
      {"a note after a system-exclusive message",
       {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x91, 0x40, 0x7F}},
       {"sysex F0 7E 7F 09 01 F7", "short 7F4091"}},
      {"real-time bytes inside messages",
       {{0x90, 0xF8, 0x3C, 0xFE, 0x64}, {0xF0, 0x01, 0xFA, 0x02, 0xF7}},
       {"short 643C90", "sysex F0 01 02 F7"}},
      {"data bytes without a status", {{0x3C, 0x64}, {0x3C}}, {}},
      {"a system common message ends running status",
       {{0x90, 0x3C, 0x64, 0xF2, 0x01, 0x02, 0x3C, 0x64, 0xF3, 0x05, 0x90, 0x3E, 0x64}},
       {"short 643C90", "short 643E90"}},
      {"an end of system-exclusive alone", {{0xF7}, {0x3C, 0x64}}, {}},
      {"a message cut short by another", {{0x90, 0x3C, 0x80, 0x3C, 0x00}}, {"short 003C80"}},
      {"nothing", {{}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MidiWireReader reader;
    EXPECT_EQ(ReadPieces(reader, c.pieces), c.messages);
  }
}

TEST(MidiWireReaderTest, ResetForgetsTheMessageUnderWay) {
  MidiWireReader reader;
  ReadPieces(reader, {{0x90, 0x3C, 0x64, 0x3E}, {0xF0, 0x43}});
  reader.Reset();
  EXPECT_EQ(ReadPieces(reader, {{0x12, 0xF7, 0x3E, 0x64}}), Messages{});
  EXPECT_EQ(ReadPieces(reader, {{0x90, 0x3E, 0x64}}), Messages{"short 643E90"});
}

TEST(MidiWireReaderTest, ASystemExclusiveMessageTooLongIsDropped) {
  MidiWireReader reader;
  Bytes longest(MidiWireReader::kMaxSysExBytes - 1, 0x01);
  longest.insert(longest.begin(), 0xF0);
  longest.push_back(0xF7);
  const Messages kept = ReadPieces(reader, {longest});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].size(), std::string("sysex").size() + 3 * (longest.size()));
  Bytes tooLong = longest;
  tooLong.insert(tooLong.end() - 1, 0x01);
  EXPECT_EQ(ReadPieces(reader, {tooLong, {0x90, 0x3C, 0x64}}), Messages{"short 643C90"});
}

}  // namespace
}  // namespace murek::platform
