#include "platform/midi_stream.h"

#include <algorithm>
#include <chrono>

namespace murek::platform {
namespace {

constexpr std::uint32_t kTypeMask = 0xFF000000;
constexpr std::uint32_t kShort = 0x00000000;
constexpr std::uint32_t kTempo = 0x01000000;
constexpr std::uint32_t kLong = 0x80000000;
constexpr std::size_t kEventHeader = 12;

std::uint32_t LittleEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

bool IsSmpte(std::uint16_t division) { return (division & 0x8000) != 0; }

}  // namespace

MidiTickLength TickLengthOf(std::uint16_t division, std::uint32_t tempo) {
  if (!IsSmpte(division)) return {tempo, division};
  const int frames = -static_cast<std::int8_t>(division >> 8);
  const int ticks = division & 0xFF;
  // 29 stands for the 29.97 frames a second of drop-frame time code.
  if (frames == 29) return {100'000'000, 2997LL * ticks};
  return {1'000'000, std::int64_t{frames} * ticks};
}

std::string MidiErrorText(MidiError error) {
  switch (error) {
    case MidiError::None:
      return "エラーはありません.";
    case MidiError::BadDevice:
      return "指定された MIDI 出力デバイスはありません.";
    case MidiError::InvalidParameter:
      return "MIDI ストリームに渡された値が正しくありません.";
  }
  return {};
}

ThreadMidiPacer::~ThreadMidiPacer() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::int64_t ThreadMidiPacer::Now() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ThreadMidiPacer::Attach(MidiStream& stream) {
  const std::lock_guard lock(mutex_);
  streams_.push_back(&stream);
  woken_ = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  changed_.notify_all();
}

void ThreadMidiPacer::Detach(MidiStream& stream) {
  std::unique_lock lock(mutex_);
  std::erase(streams_, &stream);
  changed_.wait(lock, [&] { return pumping_ != &stream; });
}

void ThreadMidiPacer::Wake() {
  {
    const std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

void ThreadMidiPacer::Run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    woken_ = false;
    std::int64_t next = kNever;
    // Pumped without the lock: a finished buffer's report queues the next one through Wake.
    for (std::size_t i = 0; i < streams_.size(); ++i) {
      pumping_ = streams_[i];
      lock.unlock();
      const std::int64_t due = pumping_->Pump(Now());
      lock.lock();
      pumping_ = nullptr;
      changed_.notify_all();
      next = std::min(next, due);
    }
    if (woken_ || quit_) continue;
    if (next == kNever) {
      changed_.wait(lock);
    } else {
      changed_.wait_until(lock,
                          std::chrono::steady_clock::time_point(std::chrono::microseconds(next)));
    }
  }
}

RenderedMidiPacer::RenderedMidiPacer(int sampleRate, int step)
    : rate_(std::max(sampleRate, 1)), step_(std::max(step, 1)) {}

std::int64_t RenderedMidiPacer::Microseconds(std::int64_t frame) const {
  return frame * 1'000'000 / rate_;
}

std::int64_t RenderedMidiPacer::Now() { return Microseconds(rendered_.load()); }

void RenderedMidiPacer::Attach(MidiStream& stream) {
  const std::lock_guard lock(mutex_);
  streams_.push_back(&stream);
}

void RenderedMidiPacer::Detach(MidiStream& stream) {
  const std::lock_guard lock(mutex_);
  std::erase(streams_, &stream);
}

std::int64_t RenderedMidiPacer::FrameFor(std::int64_t due, std::int64_t from) const {
  // A pump at frame f sends what is due up to half a step after f (Render): f must reach
  // due * rate / 10^6 - step / 2, rounded up, and then up to a step.
  const std::int64_t scaled = 2 * due * rate_ - step_ * 1'000'000;
  const std::int64_t frame = scaled <= 0 ? 0 : (scaled + 1'999'999) / 2'000'000;
  return std::max(from, (frame + step_ - 1) / step_ * step_);
}

void RenderedMidiPacer::Render(int frames, const std::function<void(int, int)>& render) {
  // Farther than this is past any block; it also keeps FrameFor's products in range.
  constexpr std::int64_t kFar = 1'000'000'000;
  const std::lock_guard lock(mutex_);
  int first = 0;
  while (first < frames) {
    const std::int64_t at = rendered_.load();
    const std::int64_t now = Microseconds(at);
    // What falls due before the middle of the step goes out at its start.
    const std::int64_t ahead = (2 * at + step_) * 1'000'000 / (2 * rate_) - now;
    std::int64_t next = MidiPacer::kNever;
    for (MidiStream* stream : streams_) next = std::min(next, stream->Pump(now, ahead));
    int count = frames - first;
    if (next - now < kFar) {
      const std::int64_t until = FrameFor(next, at);
      // Due already: a buffer was reported, and the one it queued is sent from here.
      if (until == at) continue;
      count = static_cast<int>(std::min<std::int64_t>(count, until - at));
    }
    render(first, count);
    first += count;
    rendered_ += count;
  }
}

MidiStream::MidiStream(MidiDevice& device, MidiPacer& pacer, BufferDone done)
    : device_(device), pacer_(pacer), done_(std::move(done)) {
  pacer_.Attach(*this);
}

MidiStream::~MidiStream() {
  pacer_.Detach(*this);
  device_.SetActive(false);
  device_.Silence();
}

MidiError MidiStream::SetTimeDivision(std::uint16_t division) {
  if (IsSmpte(division)) {
    const int frames = -static_cast<std::int8_t>(division >> 8);
    if ((frames != 24 && frames != 25 && frames != 29 && frames != 30) || (division & 0xFF) == 0) {
      return MidiError::InvalidParameter;
    }
  } else if (division == 0) {
    return MidiError::InvalidParameter;
  }
  const std::lock_guard lock(mutex_);
  division_ = division;
  carry_ = 0;
  return MidiError::None;
}

MidiError MidiStream::SetTempo(std::uint32_t tempo) {
  const std::lock_guard lock(mutex_);
  tempo_ = tempo & 0xFFFFFF;
  return MidiError::None;
}

MidiError MidiStream::Out(std::span<const std::uint8_t> events, std::uint64_t& buffer) {
  Buffer queued;
  queued.bytes.assign(events.begin(), events.end());
  for (std::size_t at = 0; at < queued.bytes.size();) {
    if (queued.bytes.size() - at < kEventHeader) return MidiError::InvalidParameter;
    Event event{LittleEndianAt(queued.bytes, at), LittleEndianAt(queued.bytes, at + 8),
                at + kEventHeader};
    at += kEventHeader;
    if ((event.word & kTypeMask) == kLong) {
      const std::size_t padded = ((event.word & 0xFFFFFF) + 3) / 4 * 4;
      if (queued.bytes.size() - at < padded) return MidiError::InvalidParameter;
      at += padded;
    }
    queued.events.push_back(event);
  }
  {
    const std::lock_guard lock(mutex_);
    queued.number = buffer = ++buffers_;
    queue_.push_back(std::move(queued));
  }
  pacer_.Wake();
  return MidiError::None;
}

// The device hears of the change under the lock, so it never hears of it after an event
// sent under the new state.
void MidiStream::Pause() {
  const std::lock_guard lock(mutex_);
  if (!running_) return;
  running_ = false;
  pausedAt_ = pacer_.Now();
  device_.Silence();
  device_.SetActive(false);
}

void MidiStream::Restart() {
  {
    const std::lock_guard lock(mutex_);
    if (running_) return;
    device_.SetActive(true);
    running_ = true;
    if (!fresh_) base_ += pacer_.Now() - pausedAt_;
  }
  pacer_.Wake();
}

void MidiStream::Reset() {
  const std::lock_guard lock(mutex_);
  queue_.clear();
  fresh_ = true;
  device_.Silence();
}

std::int64_t MidiStream::Pump(std::int64_t now, std::int64_t ahead) {
  const std::int64_t reach = now + ahead;
  std::unique_lock lock(mutex_);
  while (running_ && !queue_.empty()) {
    Buffer& buffer = queue_.front();
    const bool played = buffer.next == buffer.events.size();
    std::int64_t due = now;
    std::int64_t span = 0;
    MidiTickLength length{};
    if (!played) {
      if (fresh_) {
        base_ = now;
        carry_ = 0;
        fresh_ = false;
      }
      length = TickLengthOf(division_, tempo_);
      span = std::int64_t{buffer.events[buffer.next].delta} * length.numerator + carry_;
      due = base_ + span / length.denominator;
      if (due > reach) return due;
    }
    if (reach - blockStart_ >= kBlockMicroseconds) {
      blockStart_ = reach;
      sentInBlock_ = 0;
    }
    if (sentInBlock_ == kEventsPerBlock) return blockStart_ + kBlockMicroseconds;
    ++sentInBlock_;
    if (played) {
      const std::uint64_t number = buffer.number;
      queue_.pop_front();
      // Reported without the lock: the report queues the next buffer.
      // Then back to the pacer, so even a piece that takes no time lets its stream go.
      lock.unlock();
      done_(number);
      return now;
    }
    const Event& event = buffer.events[buffer.next];
    base_ = due;
    carry_ = span % length.denominator;
    ++buffer.next;
    Send(buffer, event);
  }
  return MidiPacer::kNever;
}

void MidiStream::Send(const Buffer& buffer, const Event& event) {
  switch (event.word & kTypeMask) {
    case kShort:
      device_.ShortMessage(event.word & 0xFFFFFF);
      break;
    case kTempo:
      // Time code ignores the tempo.
      tempo_ = event.word & 0xFFFFFF;
      break;
    case kLong:
      device_.LongMessage(std::span(buffer.bytes).subspan(event.message, event.word & 0xFFFFFF));
      break;
    default:
      break;
  }
}

}  // namespace murek::platform
