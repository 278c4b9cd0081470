#include "platform/midi_wire.h"

namespace murek::platform {
namespace {

constexpr std::uint8_t kSysEx = 0xF0;
constexpr std::uint8_t kEndOfSysEx = 0xF7;
constexpr std::uint8_t kFirstRealTime = 0xF8;

}  // namespace

int MidiWireReader::DataBytesOf(std::uint8_t status) {
  if (status < 0x80) return 0;
  if (status < 0xF0) return status >= 0xC0 && status < 0xE0 ? 1 : 2;
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 1;
    case 0xF2:
      return 2;
    default:
      return 0;
  }
}

void MidiWireReader::Read(std::span<const std::uint8_t> bytes, const ShortSink& onShort,
                          const SysExSink& onSysEx) {
  for (const std::uint8_t byte : bytes) {
    if (byte >= kFirstRealTime) continue;
    if (byte < 0x80) {
      if (inSysEx_) {
        // Too long to be anything a synthesiser takes: dropped whole.
        if (sysEx_.size() < kMaxSysExBytes) {
          sysEx_.push_back(byte);
        } else {
          inSysEx_ = false;
          sysEx_.clear();
        }
      } else if (skip_ > 0) {
        --skip_;
      } else if (status_ != 0) {
        data_[have_++] = byte;
        if (have_ == DataBytesOf(status_)) {
          onShort(status_ | std::uint32_t{data_[0]} << 8 | std::uint32_t{data_[1]} << 16);
          have_ = 0;
          data_[1] = 0;
        }
      }
      continue;
    }
    // Any other status byte ends a system-exclusive message, as its own end does.
    if (inSysEx_) EndSysEx(onSysEx);
    if (byte == kEndOfSysEx) continue;
    have_ = 0;
    data_[1] = 0;
    skip_ = 0;
    if (byte == kSysEx) {
      status_ = 0;
      inSysEx_ = true;
      sysEx_.assign(1, kSysEx);
    } else if (byte < 0xF0) {
      status_ = byte;
    } else {
      status_ = 0;
      skip_ = DataBytesOf(byte);
    }
  }
}

void MidiWireReader::EndSysEx(const SysExSink& onSysEx) {
  sysEx_.push_back(kEndOfSysEx);
  onSysEx(sysEx_);
  inSysEx_ = false;
  sysEx_.clear();
}

void MidiWireReader::Reset() {
  status_ = 0;
  have_ = 0;
  data_[1] = 0;
  skip_ = 0;
  inSysEx_ = false;
  sysEx_.clear();
}

}  // namespace murek::platform
