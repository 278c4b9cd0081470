#include "support/midi_doubles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "support/midi_bytes.h"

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

OnsetErrors ClickTrackOnsets(int step, double seconds) {
  constexpr int kRate = 44100;
  constexpr int kBlock = 1024;
  // A click every 7 ticks of 96 a quarter note at 120 a minute: 36458 1/3 microseconds, so
  // the clicks fall at every place of a block and of a step.
  constexpr int kClicks = 16;
  constexpr double kTicks = 7;
  constexpr double kTick = 500000.0 / 96;
  StreamBuffer piece;
  for (int click = 0; click < kClicks; ++click) piece.Short(6, 0x7F2599).Short(1, 0x002599);
  platform::RenderedMidiPacer pacer(kRate, step);
  RecordingMidiDevice device(pacer);
  std::uint64_t buffer = 0;
  platform::MidiStream stream(device, pacer,
                              [&](std::uint64_t) { stream.Out(piece.bytes, buffer); });
  stream.SetTimeDivision(96);
  stream.SetTempo(500000);
  stream.Out(piece.bytes, buffer);
  stream.Restart();
  for (double rendered = 0; rendered < seconds * kRate; rendered += kBlock) {
    pacer.Render(kBlock, [](int, int) {});
  }
  stream.Pause();
  OnsetErrors errors;
  double squares = 0;
  for (const RecordingMidiDevice::Event& event : device.Take()) {
    if (event.what != "short 7F2599") continue;
    const double exact = (6 + kTicks * static_cast<double>(errors.clicks)) * kTick;
    const double error = static_cast<double>(event.time) - exact;
    errors.worst = std::max(errors.worst, std::abs(error));
    squares += error * error;
    ++errors.clicks;
  }
  if (errors.clicks > 0) errors.rms = std::sqrt(squares / static_cast<double>(errors.clicks));
  return errors;
}

}  // namespace murek::test
