// The MIDI stream in place of the system's: buffers of stream events (delta time, stream
// number, event word, message bytes) sent to a device at their times, by the file's time
// division and the current tempo. The device's pacer calls each stream's Pump, on a thread of
// its own or on the audio thread that renders the device's samples; the stream's owner calls
// the rest on the GUI thread. Buffers are copied when queued.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace murek::platform {

enum class MidiError { None, BadDevice, InvalidParameter };

// The error channel's text for `error`, CP932.
std::string MidiErrorText(MidiError error);

// How long a tick lasts, in microseconds as numerator over denominator: the tempo
// (microseconds a quarter note) over the ticks a quarter note, or, in the SMPTE form, a second
// over the frames and ticks a frame. The denominator depends on the division alone.
struct MidiTickLength {
  std::int64_t numerator;
  std::int64_t denominator;
};
MidiTickLength TickLengthOf(std::uint16_t division, std::uint32_t tempo);

class MidiPacer;
class MidiStream;

// Where the events sound: a synthesiser. Messages come on the pacer's thread, SetActive on
// the GUI thread.
class MidiDevice {
 public:
  virtual ~MidiDevice() = default;
  // What the streams on the device run on: a device that renders its own samples paces them
  // by its sample clock, so each event sounds at its time and not at a block's start.
  virtual MidiPacer& Pacer() = 0;
  // Status in bits 0-7, the data bytes in bits 8-15 and 16-23.
  virtual void ShortMessage(std::uint32_t message) = 0;
  // The bytes of a long message as the file holds them: a system-exclusive message, 0xF0
  // first, or, from an escape, any bytes a device on a MIDI cable would get as they stand
  // (channel messages among them, or the rest of a system-exclusive message).
  virtual void LongMessage(std::span<const std::uint8_t> message) = 0;
  // Every note off and every controller back to its default.
  virtual void Silence() = 0;
  // Whether a stream plays on the device, so its output may rest while none does.
  virtual void SetActive(bool active) = 0;
};

// The MIDI output devices. GUI thread.
class MidiPort {
 public:
  virtual ~MidiPort() = default;
  // Device `id`, counted from 0; nullptr when there is no such device.
  virtual MidiDevice* Device(int id) = 0;
};

// Runs the Pump of every attached stream whenever it asked to be run, or soon after Wake.
class MidiPacer {
 public:
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

  virtual ~MidiPacer() = default;
  // Microseconds on a clock that never goes back.
  virtual std::int64_t Now() = 0;
  virtual void Attach(MidiStream& stream) = 0;
  // Returns once no Pump of `stream` runs or will run.
  virtual void Detach(MidiStream& stream) = 0;
  // Some stream may want its Pump sooner than it last said. Any thread.
  virtual void Wake() = 0;
};

// The real pacer: one thread on the monotonic clock, started with the first stream.
class ThreadMidiPacer final : public MidiPacer {
 public:
  ThreadMidiPacer() = default;
  ~ThreadMidiPacer() override;
  ThreadMidiPacer(const ThreadMidiPacer&) = delete;
  ThreadMidiPacer& operator=(const ThreadMidiPacer&) = delete;

  std::int64_t Now() override;
  void Attach(MidiStream& stream) override;
  void Detach(MidiStream& stream) override;
  void Wake() override;

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<MidiStream*> streams_;
  MidiStream* pumping_ = nullptr;
  bool woken_ = false;
  bool quit_ = false;
  std::thread thread_;
};

// Paces streams by the samples an audio output renders: its callback renders each block in
// pieces and sends every event before the piece that starts at the renderer's step nearest
// the event's time. The clock is the samples rendered, so it stands while the output rests,
// when no stream plays.
class RenderedMidiPacer final : public MidiPacer {
 public:
  // `step`: the frames the renderer makes at a time, whose first frame alone can start a note
  // (FluidSynth's 64); 1 for a renderer that starts one at any frame.
  RenderedMidiPacer(int sampleRate, int step);
  RenderedMidiPacer(const RenderedMidiPacer&) = delete;
  RenderedMidiPacer& operator=(const RenderedMidiPacer&) = delete;

  // The start of the piece being rendered, or of the next.
  std::int64_t Now() override;
  void Attach(MidiStream& stream) override;
  void Detach(MidiStream& stream) override;
  // A stream woken is pumped at the next piece anyway.
  void Wake() override {}

  // The audio thread's: renders the next `frames` frames through `render(first, count)`,
  // frames `first` to `first + count - 1` of the block, with the streams pumped before each.
  void Render(int frames, const std::function<void(int first, int count)>& render);

 private:
  std::int64_t Microseconds(std::int64_t frame) const;
  // The first frame from `from` on, at a step, whose pump sends what is due at `due`.
  std::int64_t FrameFor(std::int64_t due, std::int64_t from) const;

  const std::int64_t rate_;
  const std::int64_t step_;
  std::mutex mutex_;
  std::vector<MidiStream*> streams_;
  std::atomic<std::int64_t> rendered_{0};
};

class MidiStream {
 public:
  // What the synthesiser takes in one block of the audio output (1024 frames at 44100 Hz):
  // events due beyond it, and the reports of buffers played, wait for the next block, so a
  // piece of no time, or of a tempo of a microsecond, neither spins the pacer nor floods the
  // synthesiser.
  static constexpr std::int64_t kBlockMicroseconds = 1024 * 1'000'000 / 44100;
  static constexpr int kEventsPerBlock = 256;

  // Reports, on the pacer's thread, that every event of the queued buffer numbered so has
  // been sent. Buffers dropped by Reset are not reported.
  using BufferDone = std::function<void(std::uint64_t buffer)>;

  // Opened paused, at 96 ticks a quarter note and 500000 microseconds a quarter note.
  MidiStream(MidiDevice& device, MidiPacer& pacer, BufferDone done);
  // Silences the device; no Pump runs afterwards.
  ~MidiStream();
  MidiStream(const MidiStream&) = delete;
  MidiStream& operator=(const MidiStream&) = delete;

  // Ticks per quarter note, or the SMPTE form: frames a second (24, 25, 29 for 29.97 or 30)
  // negated in the top byte and ticks a frame in the low byte.
  MidiError SetTimeDivision(std::uint16_t division);
  // Microseconds a quarter note; a tempo event in a buffer changes it too.
  MidiError SetTempo(std::uint32_t tempo);
  // Queues a copy of `events` and gives its number in `buffer`. Each event waits its delta
  // time after the one before, also across buffers. Refused when the events do not fill the
  // bytes exactly.
  MidiError Out(std::span<const std::uint8_t> events, std::uint64_t& buffer);
  // Holds the time and silences the device.
  void Pause();
  void Restart();
  // Silences the device and drops every queued buffer; the next buffer's first event waits
  // its delta time from when it is first pumped.
  void Reset();

  // The pacer's: sends every event due by `now` + `ahead`, reports finished buffers, and
  // answers when the next event is due (MidiPacer::kNever while paused or without events).
  // A piece starting counts its time from `now`.
  std::int64_t Pump(std::int64_t now, std::int64_t ahead = 0);

 private:
  struct Event {
    std::uint32_t delta = 0;
    std::uint32_t word = 0;
    std::size_t message = 0;  // offset of a long message's bytes
  };
  struct Buffer {
    std::uint64_t number = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<Event> events;
    std::size_t next = 0;
  };

  void Send(const Buffer& buffer, const Event& event);

  MidiDevice& device_;
  MidiPacer& pacer_;
  const BufferDone done_;

  std::mutex mutex_;
  std::deque<Buffer> queue_;
  std::uint64_t buffers_ = 0;
  std::uint16_t division_ = 96;
  std::uint32_t tempo_ = 500000;
  bool running_ = false;
  // The time of the last event sent, and the part of a microsecond left over from it in
  // units of 1 / the division's denominator, so long pieces do not drift.
  std::int64_t base_ = 0;
  std::int64_t carry_ = 0;
  // The next event counts from when it is first pumped, not from the last event sent.
  bool fresh_ = true;
  std::int64_t pausedAt_ = 0;
  // The audio block the events sent now fall into, and how many were sent in it.
  std::int64_t blockStart_ = std::numeric_limits<std::int64_t>::min() / 2;
  int sentInBlock_ = 0;
};

}  // namespace murek::platform
