#include "platform/midi_stream.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "support/midi_bytes.h"
#include "support/midi_doubles.h"

namespace murek::platform {
namespace {

using test::RecordingMidiDevice;
using test::StreamBuffer;
using Event = RecordingMidiDevice::Event;

class MidiStreamTest : public testing::Test {
 protected:
  MidiStreamTest() { pacer_.RunTo(kStart); }

  std::uint64_t Queue(const StreamBuffer& buffer) {
    std::uint64_t number = 0;
    EXPECT_EQ(stream_->Out(buffer.bytes, number), MidiError::None);
    return number;
  }

  static constexpr std::int64_t kStart = 1'000'000;
  test::SteppedMidiPacer pacer_;
  RecordingMidiDevice device_{pacer_};
  std::vector<std::pair<std::int64_t, std::uint64_t>> done_;
  std::function<void(std::uint64_t)> onDone_;
  std::unique_ptr<MidiStream> stream_ =
      std::make_unique<MidiStream>(device_, pacer_, [this](std::uint64_t buffer) {
        done_.push_back({pacer_.Now(), buffer});
        if (onDone_) onDone_(buffer);
      });
};

TEST_F(MidiStreamTest, SendsEachEventItsDeltaAfterTheOneBefore) {
  const struct {
    const char* what;
    std::uint16_t division;
    StreamBuffer buffer;
    std::vector<std::int64_t> times;  // after the restart
  } cases[] = {
      {"ticks of a millisecond at 500 a beat",
       500,
       StreamBuffer().Short(0, 0x403C90).Short(10, 0x003C90).Short(5, 0x403E90),
       {0, 10000, 15000}},
      {"96 a beat carries the fractions, so nothing drifts",
       96,
       StreamBuffer().Short(1, 0x403C90).Short(1, 0x403C90).Short(1, 0x403C90).Short(93, 0x90),
       {5208, 10416, 15625, 500000}},
      {"a tempo event changes the pace from there on",
       500,
       StreamBuffer()
           .Short(2, 0x403C90)
           .Tempo(3, 250000)
           .Short(4, 0x403C90)
           .Tempo(0, 2000000)
           .Short(1, 0x403C90),
       {2000, 7000, 11000}},
      {"25 frames of 40 ticks, whatever the tempo",
       static_cast<std::uint16_t>(0xE728),
       StreamBuffer().Tempo(0, 1000).Short(7, 0x403C90).Short(3, 0x403C90),
       {7000, 10000}},
      {"29.97 frames of 1 tick",
       static_cast<std::uint16_t>(0xE301),
       StreamBuffer().Short(2997, 0x403C90),
       {100'000'000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stream_->Reset();
    ASSERT_EQ(stream_->SetTempo(500000), MidiError::None);
    ASSERT_EQ(stream_->SetTimeDivision(c.division), MidiError::None);
    Queue(c.buffer);
    device_.Take();
    const std::int64_t start = pacer_.Now();
    stream_->Restart();
    pacer_.RunFor(c.times.back());
    stream_->Pause();
    std::vector<std::int64_t> times;
    for (const Event& event : device_.Take()) {
      if (event.what.starts_with("short")) times.push_back(event.time - start);
    }
    EXPECT_EQ(times, c.times);
  }
}

// A looping piece at a tempo of no time, or of a microsecond, would be sent without end in no
// time at all: the synthesiser gets no more than one audio block takes, block by block.
TEST_F(MidiStreamTest, NoMoreEventsThanOneAudioBlockTakesGoOutInIt) {
  for (const std::uint32_t tempo : {0u, 1u, 100u}) {
    SCOPED_TRACE(tempo);
    stream_->Reset();
    ASSERT_EQ(stream_->SetTimeDivision(96), MidiError::None);
    ASSERT_EQ(stream_->SetTempo(tempo), MidiError::None);
    // Each buffer played queues the next, as the player's refill does.
    onDone_ = [this](std::uint64_t) {
      Queue(StreamBuffer().Short(1, 0x403C90).Short(1, 0x003C90));
    };
    Queue(StreamBuffer().Short(1, 0x403C90).Short(1, 0x003C90));
    device_.Take();
    stream_->Restart();
    constexpr int kBlocks = 10;
    const std::int64_t start = pacer_.Now();
    pacer_.RunFor(kBlocks * MidiStream::kBlockMicroseconds);
    stream_->Pause();
    onDone_ = nullptr;
    // Events sent and buffers reported, block by block.
    std::vector<int> perBlock(kBlocks + 1);
    const auto count = [&](std::int64_t time) {
      ++perBlock[static_cast<std::size_t>((time - start) / MidiStream::kBlockMicroseconds)];
    };
    for (const Event& event : device_.Take()) {
      if (event.what.starts_with("short")) count(event.time);
    }
    for (const auto& [time, buffer] : std::exchange(done_, {})) count(time);
    for (const int sent : perBlock) EXPECT_LE(sent, MidiStream::kEventsPerBlock);
    // 96 ticks of 100 microseconds a quarter note: about a tick a microsecond, every event.
    if (tempo == 100) {
      EXPECT_EQ(perBlock[1], MidiStream::kEventsPerBlock);
    }
  }
}

TEST_F(MidiStreamTest, ReportsABufferWhenItsLastEventIsSentAndGoesOnFromThere) {
  ASSERT_EQ(stream_->SetTimeDivision(500), MidiError::None);
  const std::uint64_t first = Queue(StreamBuffer().Short(3, 0x403C90).Short(2, 0x003C90));
  onDone_ = [this](std::uint64_t) {
    if (done_.size() < 3) Queue(StreamBuffer().Short(4, 0x403D90));
  };
  stream_->Restart();
  pacer_.RunFor(100000);
  const std::vector<Event> expected = {{kStart, "active"},
                                       {kStart + 3000, "short 403C90"},
                                       {kStart + 5000, "short 003C90"},
                                       {kStart + 9000, "short 403D90"},
                                       {kStart + 13000, "short 403D90"}};
  EXPECT_EQ(device_.Take(), expected);
  ASSERT_EQ(done_.size(), 3u);
  EXPECT_EQ(done_[0], std::make_pair(kStart + 5000, first));
  EXPECT_EQ(done_[1].first, kStart + 9000);
  EXPECT_EQ(done_[2].first, kStart + 13000);
  EXPECT_NE(done_[1].second, first);
}

TEST_F(MidiStreamTest, PauseHoldsTheTimeAndResetDropsWhatIsQueued) {
  ASSERT_EQ(stream_->SetTimeDivision(500), MidiError::None);
  Queue(StreamBuffer().Short(10, 0x403C90).Short(10, 0x003C90).Short(10, 0x403E90));
  pacer_.RunFor(50000);
  EXPECT_TRUE(device_.Take().empty()) << "a new stream waits for its restart";

  stream_->Restart();
  pacer_.RunFor(15000);
  stream_->Pause();
  stream_->Pause();
  pacer_.RunFor(100000);
  stream_->Restart();
  pacer_.RunFor(5000);
  const std::int64_t t = kStart + 50000;
  EXPECT_EQ(device_.Take(), (std::vector<Event>{{t, "active"},
                                                {t + 10000, "short 403C90"},
                                                {t + 15000, "silence"},
                                                {t + 15000, "inactive"},
                                                {t + 115000, "active"},
                                                {t + 120000, "short 003C90"}}));

  stream_->Reset();
  pacer_.RunFor(100000);
  EXPECT_EQ(device_.Take(), (std::vector<Event>{{t + 120000, "silence"}}));
  EXPECT_TRUE(done_.empty()) << "a dropped buffer is not reported";

  Queue(StreamBuffer().Short(7, 0x403F90));
  pacer_.RunFor(10000);
  EXPECT_EQ(device_.Take(), (std::vector<Event>{{t + 227000, "short 403F90"}}))
      << "counted from its first pump after the reset, not from the last event";
}

TEST_F(MidiStreamTest, PassesLongMessagesWithoutTheirPadding) {
  ASSERT_EQ(stream_->SetTimeDivision(500), MidiError::None);
  Queue(StreamBuffer().Long(1, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}).Long(1, {}).Short(1, 0xC0));
  stream_->Restart();
  pacer_.RunFor(10000);
  EXPECT_EQ(device_.Take(), (std::vector<Event>{{kStart, "active"},
                                                {kStart + 1000, "long F0 7E 7F 09 01 F7"},
                                                {kStart + 2000, "long"},
                                                {kStart + 3000, "short 0000C0"}}));
}

TEST_F(MidiStreamTest, RefusesWhatItCannotPlay) {
  const std::vector<std::uint8_t> good = StreamBuffer().Short(0, 0x90).Long(0, {1, 2, 3}).bytes;
  for (const std::size_t cut :
       {std::size_t{1}, std::size_t{11}, std::size_t{13}, good.size() - 1}) {
    SCOPED_TRACE(cut);
    std::uint64_t number = 0;
    EXPECT_EQ(stream_->Out(std::span(good).first(good.size() - cut), number),
              MidiError::InvalidParameter);
  }
  for (const std::uint16_t division : {0x0000, 0xE800, 0xE928, 0x8001}) {
    SCOPED_TRACE(division);
    EXPECT_EQ(stream_->SetTimeDivision(division), MidiError::InvalidParameter);
  }
  stream_->Restart();
  pacer_.RunFor(1'000'000);
  EXPECT_EQ(device_.Take(), (std::vector<Event>{{kStart, "active"}})) << "nothing was queued";
  EXPECT_NE(MidiErrorText(MidiError::BadDevice), MidiErrorText(MidiError::InvalidParameter));
}

TEST_F(MidiStreamTest, ClosingSilencesAndLeavesThePacer) {
  Queue(StreamBuffer().Short(0, 0x403C90));
  stream_->Restart();
  pacer_.RunFor(0);
  ASSERT_EQ(pacer_.Streams(), 1u);
  stream_.reset();
  EXPECT_EQ(pacer_.Streams(), 0u);
  EXPECT_EQ(device_.Take(), (std::vector<Event>{{kStart, "active"},
                                                {kStart, "short 403C90"},
                                                {kStart, "inactive"},
                                                {kStart, "silence"}}));
}

// The real pacer's thread sends the events in order and never before their time, and a
// stream closed while it waits goes at once.
TEST(ThreadMidiPacer, PlaysOnItsOwnThread) {
  ThreadMidiPacer pacer;
  RecordingMidiDevice device(pacer);
  std::mutex mutex;
  std::condition_variable reported;
  int buffers = 0;
  auto stream = std::make_unique<MidiStream>(device, pacer, [&](std::uint64_t) {
    const std::lock_guard lock(mutex);
    ++buffers;
    reported.notify_all();
  });
  ASSERT_EQ(stream->SetTimeDivision(500), MidiError::None);
  std::uint64_t number = 0;
  const auto buffer = StreamBuffer().Short(0, 0x403C90).Short(3, 0x003C90).Short(3, 0x403E90);
  ASSERT_EQ(stream->Out(buffer.bytes, number), MidiError::None);
  ASSERT_EQ(stream->Out(StreamBuffer().Short(1'000'000, 0x90).bytes, number), MidiError::None);
  const std::int64_t start = pacer.Now();
  stream->Restart();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(reported.wait_for(lock, std::chrono::seconds(10), [&] { return buffers == 1; }));
  }
  stream.reset();
  const std::vector<Event> events = device.Take();
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].what, "active");
  // Times count from the start, not from a first event that a busy machine sent late.
  EXPECT_GE(events[1].time, start);
  EXPECT_EQ(events[1].what, "short 403C90");
  EXPECT_EQ(events[2].what, "short 003C90");
  EXPECT_GE(events[2].time, start + 3000);
  EXPECT_EQ(events[3].what, "short 403E90");
  EXPECT_GE(events[3].time, start + 6000);
  EXPECT_EQ(events[4].what, "inactive");
  EXPECT_EQ(events[5].what, "silence");
  EXPECT_EQ(buffers, 1) << "the second buffer's event was a thousand seconds away";
}

// A listener hears the rhythm the file gives: over five minutes of a looping click track,
// every click reaches the synthesiser within half its step of its exact time, wherever it
// falls in the audio block.
TEST(RenderedMidiPacer, EveryClickSoundsWithinAMillisecondOfItsTime) {
  const struct {
    int step;
    double worst;  // microseconds
  } cases[] = {
      {1, 1'000'000.0 / 44100 + 1},
      {64, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    const test::OnsetErrors errors = test::ClickTrackOnsets(c.step, 5 * 60);
    EXPECT_GT(errors.clicks, 8000u);
    EXPECT_LE(errors.worst, c.worst);
  }
}

// The audio callback's pieces cover each block once and in order, split only at the
// renderer's steps; a piece of no time sends a block's share and rendering goes on.
TEST(RenderedMidiPacer, RendersEachBlockWholeInPiecesAtItsSteps) {
  constexpr int kStep = 64;
  constexpr int kBlock = 1000;  // not a whole number of steps
  for (const std::uint32_t tempo : {500000u, 0u}) {
    SCOPED_TRACE(tempo);
    RenderedMidiPacer pacer(44100, kStep);
    RecordingMidiDevice device(pacer);
    const StreamBuffer piece = StreamBuffer().Short(5, 0x403C90).Short(3, 0x003C90);
    std::uint64_t number = 0;
    MidiStream stream(device, pacer, [&](std::uint64_t) { stream.Out(piece.bytes, number); });
    ASSERT_EQ(stream.SetTimeDivision(96), MidiError::None);
    ASSERT_EQ(stream.SetTempo(tempo), MidiError::None);
    ASSERT_EQ(stream.Out(piece.bytes, number), MidiError::None);
    stream.Restart();
    std::size_t total = 0;
    for (int block = 0; block < 40; ++block) {
      std::vector<std::pair<int, int>> pieces;
      pacer.Render(kBlock, [&](int first, int count) { pieces.emplace_back(first, count); });
      int covered = 0;
      for (const auto& [first, count] : pieces) {
        EXPECT_EQ(first, covered);
        EXPECT_GT(count, 0);
        if (first > 0) {
          EXPECT_EQ((block * kBlock + first) % kStep, 0) << first;
        }
        covered += count;
      }
      EXPECT_EQ(covered, kBlock);
      const std::size_t sent = device.Take().size();
      EXPECT_LE(sent, static_cast<std::size_t>(MidiStream::kEventsPerBlock));
      total += sent;
    }
    stream.Pause();
    // Of no time: two events a report, a block's share nearly every block.
    if (tempo == 0) {
      EXPECT_GT(total, 35u * MidiStream::kEventsPerBlock / 2);
    }
  }
}

}  // namespace
}  // namespace murek::platform
