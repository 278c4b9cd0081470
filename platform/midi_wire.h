// MIDI bytes read as a device at the end of a MIDI cable reads them, for a synthesiser that
// takes messages, not bytes: what a file's escape event (0xF7) or a system-exclusive message
// in pieces sends it arrives as the messages the bytes hold. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace murek::platform {

class MidiWireReader {
 public:
  // A channel message: status in bits 0-7, the data bytes in bits 8-15 and 16-23.
  using ShortSink = std::function<void(std::uint32_t message)>;
  // A whole system-exclusive message, 0xF0 first and 0xF7 last.
  using SysExSink = std::function<void(std::span<const std::uint8_t> message)>;

  // A system-exclusive message longer than this is dropped, not held without end.
  static constexpr std::size_t kMaxSysExBytes = 64 * 1024;

  // Reads `bytes`, handing each message completed on the way to its sink. Channel messages
  // may go on under running status; a system-exclusive message runs from 0xF0 to 0xF7 or to
  // the next status byte, over as many pieces as it takes. Real-time bytes are passed over
  // wherever they stand; system common messages are passed over with their data bytes and
  // end the running status. Data bytes that belong to nothing are passed over.
  void Read(std::span<const std::uint8_t> bytes, const ShortSink& onShort,
            const SysExSink& onSysEx);
  // Forgets the message under way and the running status: the next byte starts afresh.
  void Reset();

  // The data bytes that follow the status byte `status` in its message: 0 for real-time and
  // system-exclusive bytes, whose lengths are not set.
  static int DataBytesOf(std::uint8_t status);

 private:
  void EndSysEx(const SysExSink& onSysEx);

  std::uint8_t status_ = 0;  // the running status; 0 for none
  std::uint8_t data_[2] = {};
  int have_ = 0;  // data bytes of the channel message under way
  int skip_ = 0;  // data bytes of a system common message still to pass over
  bool inSysEx_ = false;
  std::vector<std::uint8_t> sysEx_;
};

}  // namespace murek::platform
