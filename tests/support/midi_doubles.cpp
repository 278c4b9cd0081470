#include "support/midi_doubles.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace murek::test {

void SteppedMidiPacer::Detach(platform::MidiStream& stream) { std::erase(streams_, &stream); }

void SteppedMidiPacer::RunTo(std::int64_t time) {
  for (;;) {
    std::int64_t next = kNever;
    // A copy: a report of a finished buffer may open or close streams.
    for (platform::MidiStream* stream : std::vector(streams_)) {
      next = std::min(next, stream->Pump(now_));
    }
    if (next > time) break;
    now_ = std::max(now_, next);
  }
  now_ = std::max(now_, time);
}

void RecordingMidiDevice::ShortMessage(std::uint32_t message) {
  char text[16];
  std::snprintf(text, sizeof text, "short %06X", message);
  Record(text);
}

void RecordingMidiDevice::LongMessage(std::span<const std::uint8_t> message) {
  std::string what = "long";
  for (const std::uint8_t byte : message) {
    char text[4];
    std::snprintf(text, sizeof text, " %02X", byte);
    what += text;
  }
  Record(what);
}

std::vector<RecordingMidiDevice::Event> RecordingMidiDevice::Take() {
  const std::lock_guard lock(mutex_);
  return std::exchange(events_, {});
}

void RecordingMidiDevice::Record(std::string what) {
  const std::lock_guard lock(mutex_);
  events_.push_back({pacer_.Now(), std::move(what)});
}

}  // namespace murek::test
