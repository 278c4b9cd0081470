// Doubles of the MIDI output: a pacer whose time moves only when a test runs it, pumping the
// streams on the test's own thread, and a device that records what reaches it and when.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/midi_stream.h"

namespace murek::test {

class SteppedMidiPacer final : public platform::MidiPacer {
 public:
  std::int64_t Now() override { return now_; }
  void Attach(platform::MidiStream& stream) override { streams_.push_back(&stream); }
  void Detach(platform::MidiStream& stream) override;
  void Wake() override {}

  // Pumps every stream at each time an event falls due, up to `time` microseconds, and then
  // stands at `time`.
  void RunTo(std::int64_t time);
  void RunFor(std::int64_t microseconds) { RunTo(now_ + microseconds); }
  std::size_t Streams() const { return streams_.size(); }

 private:
  std::int64_t now_ = 0;
  std::vector<platform::MidiStream*> streams_;
};

// Records "short 403C90", "long F0 7E F7", "silence", "active" and "inactive", each with the
// pacer's time in microseconds.
class RecordingMidiDevice final : public platform::MidiDevice {
 public:
  struct Event {
    std::int64_t time;
    std::string what;
    bool operator==(const Event&) const = default;
  };

  explicit RecordingMidiDevice(platform::MidiPacer& pacer) : pacer_(pacer) {}
  platform::MidiPacer& Pacer() override { return pacer_; }
  void ShortMessage(std::uint32_t message) override;
  void LongMessage(std::span<const std::uint8_t> message) override;
  void Silence() override { Record("silence"); }
  void SetActive(bool active) override { Record(active ? "active" : "inactive"); }

  // Takes what was recorded so far.
  std::vector<Event> Take();

 private:
  void Record(std::string what);

  platform::MidiPacer& pacer_;
  std::mutex mutex_;
  std::vector<Event> events_;
};

// Devices 0 to n - 1 of a list.
class ListedMidiPort final : public platform::MidiPort {
 public:
  explicit ListedMidiPort(std::vector<platform::MidiDevice*> devices)
      : devices_(std::move(devices)) {}
  platform::MidiDevice* Device(int id) override {
    return id >= 0 && id < static_cast<int>(devices_.size()) ? devices_[id] : nullptr;
  }

 private:
  std::vector<platform::MidiDevice*> devices_;
};

// How far from its exact time each click of a click track reached the synthesiser, late
// positive, in microseconds: the track looping for `seconds` from the stream's start on a
// RenderedMidiPacer of `step` frames at 44100 Hz, rendered in blocks of 1024 frames as the
// audio callback renders them.
struct OnsetErrors {
  double worst = 0;
  double rms = 0;
  std::size_t clicks = 0;
};
OnsetErrors ClickTrackOnsets(int step, double seconds);

}  // namespace murek::test
