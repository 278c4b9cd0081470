/*
 * Plays sound through the SDL backend on SDL's disk audio driver, which writes the mixed samples
 * to a file. Tests wait on that file's growth and then check the samples for volume gains,
 * overlapping and looped copies, the channel limit, the device resting while silent, failed loads,
 * the synthesiser's mixing and the media player's end reports. The variables that choose the
 * driver, its file and its delay must be set before SdlAudio opens the device, and the order of
 * the fixtures' members provides this. Tests that read the file back destroy their outputs first,
 * then call DiskAudio::Close, which closes the device. A last test runs with no device at all.
 */
#include "platform/desktop/sdl_sound.h"
#include "platform/desktop/sdl_synthesiser.h"
#include "platform/midi_devices.h"
#include "platform/wave_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/little_endian.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

using test::RunEventsFor;
using test::ScopedEnv;
using test::TempDir;
using test::WaitFor;

constexpr int kRate = 44100;
constexpr std::int16_t kAmplitude = 16000;
// 200 ms at the mixer's rate: long enough that copies started together overlap.
constexpr int kFrames = 8820;

// A 16-bit stereo wave file at the mixer's rate, so it plays unconverted: a square wave at
// +-kAmplitude, `frames` long. `statedFrames` is the length its header claims.
std::string SquareWave(int frames, int statedFrames) {
  std::string samples;
  // frame / 50 % 2 flips the sign every 50 frames, a 100-frame period. At 44100 Hz that is 441 Hz,
  // with each sample at +16000 or -16000.
  for (int frame = 0; frame < frames; ++frame) {
    const auto sample = static_cast<std::uint16_t>(
        static_cast<std::int16_t>(frame / 50 % 2 == 0 ? kAmplitude : -kAmplitude));
    // Each frame writes the same sample to both channels, 2 little-endian bytes apiece, so a frame
    // is 4 bytes.
    for (int channel = 0; channel < 2; ++channel) AppendLittleEndian(samples, sample, 2);
  }
  // The header claims statedFrames * 4 bytes of data. For example, SquareWave(4410, 8820) claims
  // 35280 bytes but holds only 17640.
  return PcmWaveFile(kRate, 2, 16, samples, static_cast<std::uint32_t>(statedFrames) * 4);
}

std::string SquareWave(int frames) { return SquareWave(frames, frames); }

// Files no sound may be read from: waiting for a writer, or without end.
void MakeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }
void LinkToZero(const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }

int Peak(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  for (const std::int16_t sample : samples) peak = std::max(peak, std::abs(int{sample}));
  return peak;
}

// How many samples have a magnitude within 1% of `level`.
int CountNear(const std::vector<std::int16_t>& samples, double level) {
  // For a level of 16000 this counts magnitudes from 15840 to 16160; a level of 0 counts exact
  // zeros only.
  return static_cast<int>(std::count_if(samples.begin(), samples.end(), [level](std::int16_t s) {
    return std::abs(std::abs(s) - level) <= level * 0.01;
  }));
}

// The audio device on SDL's disk driver, which writes everything it plays to a file; the
// output is the device's stream of 16-bit stereo samples.
class DiskAudio {
 public:
  // file_ is declared before path_, so the string exists when ScopedEnv sets SDL_DISKAUDIOFILE.
  // path_ comes before audio_, so the variable is set before SdlAudio opens the device.
  explicit DiskAudio(std::string file)
      : file_(std::move(file)), path_("SDL_DISKAUDIOFILE", file_.c_str()) {}

  SdlAudio& Audio() { return *audio_; }

  // Waits until the device has written `bytes` more, so the sound gets mixed for a while.
  bool Advance(std::uintmax_t bytes) const {
    const std::uintmax_t start = Size();
    return WaitFor([&] { return Size() >= start + bytes; });
  }

  // Bytes the device has written so far.
  std::uintmax_t Size() const {
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(file_, ignored);
    // Before the driver has created the file, file_size fails and the size reads as 0.
    return ignored ? 0 : size;
  }

  // Closes the device and returns every sample it played.
  std::vector<std::int16_t> Close() {
    // Destroying SdlAudio first closes the device, so the file stops growing before it is read.
    audio_.reset();
    const std::string bytes = test::ReadFile(file_);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

 private:
  std::string file_;
  ScopedEnv path_;
  std::unique_ptr<SdlAudio> audio_ = std::make_unique<SdlAudio>();
};

class SdlSoundTest : public testing::Test {
 protected:
  SdlSoundTest() { test::WriteFile(square_, SquareWave(kFrames)); }

  TempDir dir_;
  // These are set at construction, before any DiskAudio in a test or derived fixture creates
  // SdlAudio.
  ScopedEnv driver_{"SDL_AUDIODRIVER", "disk"};
  // A few times faster than real time.
  ScopedEnv delay_{"SDL_DISKAUDIODELAY", "5"};
  const std::string square_ = dir_ / "square.wav";
};

TEST_F(SdlSoundTest, VolumeIsTheExactGainOfEverySample) {
  struct Case {
    int volume;
    double level;
  };
  // Volumes are in hundredths of a decibel. -600 is -6 dB, a gain of 10^-0.3 ≈ 0.501, so 16000
  // becomes about 8019; -2000 is a tenth, -10000 is silence, and 250 stays at full level rather
  // than louder.
  const Case cases[] = {
      {0, kAmplitude},
      {-600, kAmplitude * std::pow(10.0, -0.3)},
      {-2000, kAmplitude / 10.0},
      {-10000, 0.0},
      {250, kAmplitude},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    DiskAudio disk(dir_ / ("volume" + std::to_string(c.volume) + ".raw"));
    {
      ASSERT_TRUE(disk.Audio().Audible());
      SdlWaveOutput waves(disk.Audio());
      ASSERT_TRUE(waves.Load("ok", square_));
      waves.SetVolume("ok", c.volume);
      waves.Play("ok");
      // The block ends once the copy is done, which destroys the output before Close reads the
      // file.
      ASSERT_TRUE(WaitFor([&] { return waves.Copies("ok") == 0; }));
    }
    const auto samples = disk.Close();
    EXPECT_NEAR(Peak(samples), c.level, c.level * 0.01 + 0.5);
    if (c.level > 0) {
      // 17640 samples, two for each of the 8820 frames, must sit at the gained level.
      EXPECT_EQ(CountNear(samples, c.level), kFrames * 2);
    }
  }
}

TEST_F(SdlSoundTest, VolumeChangesWhilePlaying) {
  DiskAudio disk(dir_ / "out.raw");
  {
    SdlWaveOutput waves(disk.Audio());
    ASSERT_TRUE(waves.Load("bgm", square_));
    waves.SetLooped("bgm", true);
    waves.Play("bgm");
    // 32768 bytes is 8192 frames, about 186 ms, mixed before the volume change and as much again
    // after it.
    ASSERT_TRUE(disk.Advance(32768));
    waves.SetVolume("bgm", -600);
    ASSERT_TRUE(disk.Advance(32768));
    waves.Stop("bgm");
    EXPECT_EQ(waves.Copies("bgm"), 0);
  }
  const auto samples = disk.Close();
  const auto last = std::find_if(samples.rbegin(), samples.rend(), [](auto s) { return s != 0; });
  ASSERT_NE(last, samples.rend());
  EXPECT_EQ(Peak(samples), kAmplitude);
  // The last non-zero sample comes after the change, so it must be at -6 dB: about 8019, within
  // 80.
  EXPECT_NEAR(std::abs(int{*last}), kAmplitude * std::pow(10.0, -0.3), kAmplitude * 0.005);
}

TEST_F(SdlSoundTest, CopiesOfAPlainSlotOverlap) {
  DiskAudio disk(dir_ / "out.raw");
  {
    SdlWaveOutput waves(disk.Audio());
    ASSERT_TRUE(waves.Load("ok", square_));
    // Slot names match regardless of case, so this Play of "OK" counts as a copy of "ok".
    waves.Play("OK");
    waves.Play("ok");
    EXPECT_EQ(waves.Copies("ok"), 2);
    ASSERT_TRUE(WaitFor([&] { return waves.Copies("ok") == 0; }));
  }
  // Two copies started together add up to 32000 where they overlap, which is still within the
  // 16-bit range.
  EXPECT_EQ(Peak(disk.Close()), 2 * kAmplitude);
}

TEST_F(SdlSoundTest, LoopedSlotRestartsInsteadOfAddingCopies) {
  DiskAudio disk(dir_ / "out.raw");
  {
    SdlWaveOutput waves(disk.Audio());
    ASSERT_TRUE(waves.Load("bgm", square_));
    waves.SetLooped("bgm", true);
    for (int i = 0; i < 3; ++i) waves.Play("bgm");
    EXPECT_EQ(waves.Copies("bgm"), 1);
    // It loops: still there after several times its length.
    ASSERT_TRUE(disk.Advance(kFrames * 4 * 3));
    EXPECT_EQ(waves.Copies("bgm"), 1);
    waves.Stop("bgm");
  }
  // A peak of exactly 16000 shows that the restarts never had two copies sounding at once.
  EXPECT_EQ(Peak(disk.Close()), kAmplitude);
}

TEST_F(SdlSoundTest, WhenEveryChannelIsBusyTheOldestPlainCopyGivesWay) {
  DiskAudio disk(dir_ / "out.raw");
  SdlWaveOutput waves(disk.Audio());
  ASSERT_TRUE(waves.Load("bgm", square_));
  ASSERT_TRUE(waves.Load("ok", square_));
  waves.SetLooped("bgm", true);
  waves.Play("bgm");
  for (int i = 0; i < 40; ++i) waves.Play("ok");
  EXPECT_EQ(waves.Copies("bgm"), 1);
  // After 41 plays, 32 copies remain: the looped bgm and 31 plain ones. Nine plain plays displaced
  // earlier copies while bgm stayed.
  EXPECT_EQ(waves.Copies("ok"), 31);
}

// A resting device writes nothing, and what starts after plays whole, as do the copies
// that ended before it rested.
TEST_F(SdlSoundTest, DeviceRestsWhileSilentAndWakesForTheNextPlay) {
  test::EnsureQtApplication();
  DiskAudio disk(dir_ / "out.raw");
  const auto rests = [&] { return disk.Audio().Resting(); };
  std::size_t loopStart = 0;
  {
    EXPECT_TRUE(disk.Audio().Resting()) << "nothing plays yet";
    SdlWaveOutput waves(disk.Audio());
    ASSERT_TRUE(waves.Load("ok", square_));
    for (int play = 0; play < 2; ++play) {
      SCOPED_TRACE(play);
      waves.Play("ok");
      EXPECT_FALSE(disk.Audio().Resting());
      ASSERT_TRUE(WaitFor(rests));
      EXPECT_EQ(waves.Copies("ok"), 0);
      RunEventsFor(20);
      // The size is taken after 20 ms of events and must not change over the following 100 ms,
      // while the device rests.
      const std::uintmax_t written = disk.Size();
      // Some twenty buffers' time at the test's delay.
      RunEventsFor(100);
      EXPECT_EQ(disk.Size(), written);
    }
    waves.SetLooped("ok", true);
    // Halving the byte count gives the index of the first sample after the two plain plays.
    loopStart = disk.Size() / 2;
    waves.Play("ok");
    ASSERT_TRUE(disk.Advance(kFrames * 4 * 2));
    EXPECT_FALSE(disk.Audio().Resting()) << "a looped copy keeps it awake";
    waves.Stop("ok");
    EXPECT_TRUE(WaitFor(rests));
  }
  const auto samples = disk.Close();
  ASSERT_LE(loopStart, samples.size());
  const auto loop = samples.begin() + static_cast<std::ptrdiff_t>(loopStart);
  // Exactly 2 × 8820 × 2 = 35280 full-level samples come before the loop, so resting cut nothing
  // from either play.
  EXPECT_EQ(CountNear({samples.begin(), loop}, kAmplitude), 2 * kFrames * 2) << "two whole plays";
  // Past the buffer that may have been mixed before it woke.
  EXPECT_GE(CountNear({loop, samples.end()}, kAmplitude), kFrames * 2);
}

TEST_F(SdlSoundTest, StopEndsEveryCopy) {
  DiskAudio disk(dir_ / "out.raw");
  SdlWaveOutput waves(disk.Audio());
  ASSERT_TRUE(waves.Load("ok", square_));
  waves.Play("ok");
  waves.Play("ok");
  ASSERT_EQ(waves.Copies("ok"), 2);
  waves.Stop("Ok");
  EXPECT_EQ(waves.Copies("ok"), 0);
}

TEST_F(SdlSoundTest, UnfilledSlotClicksAndClearedSlotIsSilent) {
  DiskAudio disk(dir_ / "out.raw");
  {
    SdlWaveOutput waves(disk.Audio());
    // 1578 samples at 22050 Hz.
    EXPECT_EQ(waves.Milliseconds("beep"), 71);
    waves.Play("beep");
    EXPECT_EQ(waves.Copies("beep"), 1);
    ASSERT_TRUE(WaitFor([&] { return waves.Copies("beep") == 0; }));

    waves.Clear("beep");
    EXPECT_EQ(waves.Milliseconds("beep"), 0);
    // A cleared slot is 0 ms long, and Play adds no copy for it.
    waves.Play("beep");
    EXPECT_EQ(waves.Copies("beep"), 0);
  }
  EXPECT_GT(Peak(disk.Close()), 0);
}

TEST_F(SdlSoundTest, LoadingOrClearingStopsOnlyThatSlotsCopies) {
  DiskAudio disk(dir_ / "out.raw");
  SdlWaveOutput waves(disk.Audio());
  // Looped, so the short clicks are still sounding when counted.
  for (const char* name : {"a", "b"}) {
    waves.SetLooped(name, true);
    waves.Play(name);
    ASSERT_EQ(waves.Copies(name), 1) << name;
  }
  ASSERT_TRUE(waves.Load("a", square_));
  EXPECT_EQ(waves.Copies("a"), 0);
  EXPECT_EQ(waves.Copies("b"), 1);

  waves.SetLooped("a", true);
  waves.Play("a");
  ASSERT_EQ(waves.Copies("a"), 1);
  waves.Clear("a");
  EXPECT_EQ(waves.Copies("a"), 0);
  waves.Clear("b");
  EXPECT_EQ(waves.Copies("b"), 0);
}

TEST_F(SdlSoundTest, LoadingGivesAFreshSlotAtFullVolumeNotLooped) {
  DiskAudio disk(dir_ / "out.raw");
  {
    SdlWaveOutput waves(disk.Audio());
    // Loop and volume set before Load are reset by it, and the upper-case name still reaches
    // "effect".
    waves.SetLooped("effect", true);
    waves.SetVolume("effect", -10000);
    ASSERT_TRUE(waves.Load("EFFECT", square_));
    EXPECT_EQ(waves.Milliseconds("effect"), 200);
    waves.Play("effect");
    // The copy ends, which shows it is not looped; its 16000 peak shows it plays at full volume.
    ASSERT_TRUE(WaitFor([&] { return waves.Copies("effect") == 0; }));
  }
  EXPECT_EQ(Peak(disk.Close()), kAmplitude);
}

TEST_F(SdlSoundTest, FailedLoadKeepsTheOldSound) {
  const std::string whole = SquareWave(kFrames);
  const auto writes = [](std::string bytes) {
    return [bytes](const std::string& path) { test::WriteFile(path, bytes); };
  };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"text", writes("not a wave at all")},
      {"empty", writes("")},
      {"header cut", writes(whole.substr(0, 30))},
      {"samples cut", writes(SquareWave(kFrames / 2, kFrames))},
      {"missing", [](const std::string&) {}},
      {"fifo", MakeFifo},
      {"device", LinkToZero},
  };
  DiskAudio disk(dir_ / "out.raw");
  SdlWaveOutput waves(disk.Audio());
  ASSERT_TRUE(waves.Load("effect", square_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_ / (std::string(c.what) + ".wav");
    c.make(path);
    // After each failed Load, the 200 ms square wave must still be in the slot and playable. Stop
    // removes its copy before the next case.
    EXPECT_FALSE(waves.Load("effect", path));
    EXPECT_EQ(waves.Milliseconds("effect"), 200);
    waves.Play("effect");
    EXPECT_EQ(waves.Copies("effect"), 1);
    waves.Stop("effect");
  }
}

class SdlSynthesiserTest : public SdlSoundTest {
 protected:
  void SetUp() override {
    const std::vector<MidiOutputDevice> devices = MidiOutputDevices();
    if (devices.empty()) GTEST_SKIP() << "no soundfont in " << kSoundFontFolder;
    test::EnsureQtApplication();
    device_ = SdlSynthesiser::Open(disk_.Audio(), devices.front().soundFont);
    // Open returns a MidiDevice; the cast reaches MixInto, which these tests call directly rather
    // than through the audio device.
    synthesiser_ = dynamic_cast<SdlSynthesiser*>(device_.get());
    ASSERT_NE(synthesiser_, nullptr);
  }

  // What the synthesiser adds to `frames` frames of `channels` channels that hold `level`.
  std::vector<std::int16_t> Mixed(int frames, int channels, std::int16_t level) {
    // Every sample starts at level, so any difference from level is what MixInto added.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * channels), level);
    synthesiser_->MixInto(samples, channels);
    return samples;
  }

  DiskAudio disk_{dir_ / "out.raw"};
  std::unique_ptr<MidiDevice> device_;
  SdlSynthesiser* synthesiser_ = nullptr;
};

TEST_F(SdlSynthesiserTest, AddsItsNotesToTheMixAndFallsSilentWhenSilenced) {
  const auto unchanged = [](const std::vector<std::int16_t>& samples, std::int16_t level) {
    return std::all_of(samples.begin(), samples.end(), [&](std::int16_t s) { return s == level; });
  };
  EXPECT_TRUE(unchanged(Mixed(1024, 2, 1000), 1000)) << "no note, nothing added";
  synthesiser_->ShortMessage(0x7F3C90);
  synthesiser_->ShortMessage(0x7F4090);
  // kRate / 10 frames is 100 ms.
  const int peak = Peak(Mixed(kRate / 10, 2, 0));
  EXPECT_GT(peak, 300) << "two notes sound";
  EXPECT_GT(Peak(Mixed(kRate / 10, 1, 0)), 300) << "also into one channel";
  const std::vector<std::int16_t> high = Mixed(kRate / 10, 2, 32000);
  // 32000 plus the notes would pass 32767, and wrapping would turn samples negative, so a minimum
  // above 0 shows the sum is clipped.
  EXPECT_GT(*std::min_element(high.begin(), high.end()), 0) << "clipped, not wrapped round";

  synthesiser_->Silence();
  // Three seconds of mixing lets the tail die away; after that the output must stay below 1% of
  // the two notes' peak.
  Mixed(3 * kRate, 2, 0);  // the reverberation dies away
  EXPECT_LT(Peak(Mixed(kRate / 10, 2, 0)), peak / 100);
  synthesiser_->ShortMessage(0x7F3C90);
  synthesiser_->ShortMessage(0x003C80);
  Mixed(3 * kRate, 2, 0);
  EXPECT_LT(Peak(Mixed(kRate / 10, 2, 0)), peak / 100) << "a note-off ends the note";
}

TEST_F(SdlSynthesiserTest, KeepsTheDeviceAwakeWhileActiveAndSoundsThroughIt) {
  const auto rests = [&] { return disk_.Audio().Resting(); };
  // The device must be resting first, so any wake comes from the SetActive call.
  ASSERT_TRUE(WaitFor(rests));
  device_->SetActive(true);
  EXPECT_FALSE(disk_.Audio().Resting());
  const std::size_t start = disk_.Size() / 2;
  device_->ShortMessage(0x7F3C90);
  // kRate * 4 / 5 bytes is 35280 bytes, or 8820 frames: 200 ms of output.
  ASSERT_TRUE(disk_.Advance(kRate * 4 / 5));
  device_->SetActive(false);
  device_->Silence();
  EXPECT_TRUE(WaitFor(rests));
  // The synthesiser is destroyed before Close reads the file.
  device_.reset();
  const std::vector<std::int16_t> samples = disk_.Close();
  ASSERT_LE(start, samples.size());
  EXPECT_GT(Peak({samples.begin() + static_cast<std::ptrdiff_t>(start), samples.end()}), 300);
}

class SdlSoundMediaTest : public SdlSoundTest {
 protected:
  SdlSoundMediaTest() {
    test::EnsureQtApplication();
    test::WriteFile(short_, SquareWave(kRate / 20));
    player_.OnEnd = [this](MediaEnd end) {
      ends_.push_back(end);
      // Once any report arrives on another thread, the flag stays false.
      onGuiThread_ = onGuiThread_ && QThread::currentThread() == qApp->thread();
    };
  }

  const std::string short_ = dir_ / "short.wav";
  DiskAudio disk_{dir_ / "out.raw"};
  SdlMediaPlayer player_{disk_.Audio()};
  std::vector<MediaEnd> ends_;
  bool onGuiThread_ = true;
};

TEST_F(SdlSoundMediaTest, EndOfANotifiedPlayArrivesOnTheGuiThread) {
  // One note of 125 ms: a standard MIDI file of one track at 96 ticks a beat.
  const std::string midi = dir_ / "note.mid";
  // The length 34 is passed explicitly because the bytes include NULs, which would end a C string
  // early.
  test::WriteFile(midi, std::string("MThd\0\0\0\6\0\0\0\1\0\x60"
                                    "MTrk\0\0\0\x0c\0\x90\x3c\x64\x18\x80\x3c\0\0\xff\x2f\0",
                                    34));
  for (const std::string& music : {short_, midi}) {
    SCOPED_TRACE(music);
    ends_.clear();
    ASSERT_TRUE(player_.Open(music));
    ASSERT_TRUE(player_.Play(true));
    ASSERT_TRUE(WaitFor([&] { return !ends_.empty(); }));
    // Another 100 ms of events would catch a second report, but exactly one Successful is
    // expected.
    RunEventsFor(100);
    EXPECT_EQ(ends_, std::vector{MediaEnd::Successful});
    EXPECT_TRUE(onGuiThread_);
  }
}

TEST_F(SdlSoundMediaTest, EndIsReportedAgainForEachPlayStartedFromTheReport) {
  ASSERT_TRUE(player_.Open(short_));
  player_.OnEnd = [this](MediaEnd end) {
    ends_.push_back(end);
    // The handler plays again from inside each report until three have arrived, and each of those
    // plays gets its own report.
    if (ends_.size() < 3) player_.Play(true);
  };
  ASSERT_TRUE(player_.Play(true));
  ASSERT_TRUE(WaitFor([&] { return ends_.size() == 3; }));
  EXPECT_EQ(ends_, std::vector(3, MediaEnd::Successful));
}

TEST_F(SdlSoundMediaTest, NoReportAfterStopOrForAPlayWithoutNotify) {
  ASSERT_TRUE(player_.Open(short_));
  ASSERT_TRUE(player_.Play(true));
  // Stopping before the end cancels the notified play's report, and Play(false) asks for no
  // report.
  EXPECT_TRUE(player_.Stop());
  ASSERT_TRUE(player_.Play(false));
  // The device rests once the 50 ms music has ended.
  ASSERT_TRUE(WaitFor([&] { return disk_.Audio().Resting(); }));
  RunEventsFor(100);
  EXPECT_TRUE(ends_.empty());
}

TEST_F(SdlSoundMediaTest, ALaterPlaySupersedesTheReportOfTheEarlierOne) {
  ASSERT_TRUE(player_.Open(short_));
  ASSERT_TRUE(player_.Play(true));
  ASSERT_TRUE(player_.Play(true));
  EXPECT_TRUE(ends_.empty()) << "reports are queued, never made inside Play";
  ASSERT_TRUE(WaitFor([&] { return ends_.size() == 2; }));
  EXPECT_EQ(ends_, (std::vector{MediaEnd::Superseded, MediaEnd::Successful}));
}

TEST_F(SdlSoundMediaTest, MusicWakesTheDeviceAndItsEndLetsItRest) {
  ASSERT_TRUE(player_.Open(short_));
  ASSERT_TRUE(disk_.Audio().Resting());
  const std::uintmax_t before = disk_.Size();
  ASSERT_TRUE(player_.Play(false));
  EXPECT_FALSE(disk_.Audio().Resting());
  ASSERT_TRUE(WaitFor([&] { return disk_.Audio().Resting(); }));
  // kRate / 20 * 4 = 8820 bytes, the 50 ms of music.
  EXPECT_GE(disk_.Size() - before, std::uintmax_t{kRate / 20 * 4}) << "50 ms of music";
  ASSERT_TRUE(player_.Play(false));
  EXPECT_FALSE(disk_.Audio().Resting());
  EXPECT_TRUE(player_.Stop());
  EXPECT_TRUE(WaitFor([&] { return disk_.Audio().Resting(); }));
}

TEST_F(SdlSoundMediaTest, FailedOpenLeavesNothingOpen) {
  // With nothing open, Play fails but Stop succeeds.
  EXPECT_FALSE(player_.Play(false));
  EXPECT_TRUE(player_.Stop());
  test::WriteFile(dir_ / "text.mid", "not music");
  test::WriteFile(dir_ / "empty.ogg", "");
  MakeFifo(dir_ / "fifo.ogg");
  LinkToZero(dir_ / "zero.wav");
  for (const char* name : {"missing.wav", "text.mid", "empty.ogg", "fifo.ogg", "zero.wav"}) {
    SCOPED_TRACE(name);
    // A good file is opened first, so a failed Open must also close it; Play then fails.
    ASSERT_TRUE(player_.Open(short_));
    EXPECT_FALSE(player_.Open(dir_ / name));
    EXPECT_FALSE(player_.Play(true));
  }
}

TEST_F(SdlSoundTest, OpeningTheDeviceLeavesTheEndingSignalsAlone) {
  DiskAudio disk(dir_ / "out.raw");
  ASSERT_TRUE(disk.Audio().Audible());
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction action {};
    // Passing a null new action only reads the current handler.
    sigaction(signal, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_DFL) << signal;
  }
}

// Without a device: everything plays nothing, and files are judged as with one.
TEST(SdlSoundSilentTest, RunsSilentWhenNoDeviceOpens) {
  TempDir dir;
  const std::string square = dir / "square.wav";
  const std::string text = dir / "text.wav";
  test::WriteFile(square, SquareWave(kFrames));
  test::WriteFile(text, "not a wave");
  // An unknown driver leaves SdlAudio with no device.
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");

  testing::internal::CaptureStderr();
  SdlAudio audio;
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(audio.Audible());
  // The failure must produce exactly one line on stderr, and that line must name the driver.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("no-such-driver"), std::string::npos) << said;

  SdlWaveOutput waves(audio);
  // Without a device, slots still report lengths and judge files as they would with one.
  EXPECT_EQ(waves.Milliseconds("beep"), 71);
  EXPECT_TRUE(waves.Load("beep", square));
  EXPECT_EQ(waves.Milliseconds("beep"), 200);
  EXPECT_FALSE(waves.Load("beep", text));
  EXPECT_FALSE(waves.Load("beep", dir / "missing.wav"));
  MakeFifo(dir / "fifo.wav");
  LinkToZero(dir / "zero.wav");
  for (const char* name : {"fifo.wav", "zero.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(waves.Load("beep", dir / name));
  }
  EXPECT_EQ(waves.Milliseconds("beep"), 200);
  waves.Play("beep");
  EXPECT_EQ(waves.Copies("beep"), 0);

  SdlMediaPlayer player(audio);
  EXPECT_FALSE(player.Play(true));
  EXPECT_TRUE(player.Open(square));
  // The player opens and plays a valid file even though nothing sounds.
  EXPECT_TRUE(player.Play(true));
  EXPECT_TRUE(player.Stop());
  for (const char* name : {"missing.ogg", "fifo.wav", "zero.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(player.Open(dir / name));
    EXPECT_FALSE(player.Play(true));
  }
}

}  // namespace
}  // namespace murek::platform
