#include "platform/desktop/sound_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/midi_devices.h"
#include "platform/wave_file.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

using test::ScopedEnv;
using test::TempDir;

class SoundModuleTest : public testing::Test {
 protected:
  SoundModuleTest() {
    test::EnsureQtApplication();
    // A tenth of a second of silence: 8-bit mono, whose middle value is 128.
    test::WriteFile(wave_, PcmWaveFile(22050, 1, 8, std::string(2205, '\x80')));
    test::WriteFile(text_, "not a wave");
  }

  TempDir dir_;
  ScopedEnv driver_{"SDL_AUDIODRIVER", "dummy"};
  const std::string wave_ = dir_ / "wave.wav";
  const std::string text_ = dir_ / "text.wav";
};

// Nothing is loaded until the outputs are first used; then the module's decoders judge the
// files, and the music's end comes back through the player the engine holds.
TEST_F(SoundModuleTest, LoadsTheModuleAtTheFirstUse) {
  SoundModule sound(MUREK_SOUND_MODULE);
  EXPECT_FALSE(sound.Loaded());
  std::vector<MediaEnd> ends;
  sound.Media().OnEnd = [&ends](MediaEnd end) { ends.push_back(end); };
  EXPECT_TRUE(sound.Waves().Load("effect", wave_));
  EXPECT_TRUE(sound.Loaded());
  EXPECT_FALSE(sound.Waves().Load("effect", text_));
  ASSERT_TRUE(sound.Media().Open(wave_));
  ASSERT_TRUE(sound.Media().Play(true));
  ASSERT_TRUE(test::WaitFor([&] { return !ends.empty(); }));
  EXPECT_EQ(ends, std::vector{MediaEnd::Successful});
}

// Without its module the engine goes on silent, saying why once; a file is taken when it is a
// regular file that can be read, as no decoder can judge it.
TEST_F(SoundModuleTest, RunsSilentWithoutItsModule) {
  SoundModule sound(dir_ / "missing-sound.so");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(sound.Waves().Load("effect", wave_));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("missing-sound.so"), std::string::npos) << said;
  EXPECT_TRUE(sound.Waves().Load("effect", text_));
  EXPECT_FALSE(sound.Waves().Load("effect", dir_ / "missing.wav"));
  EXPECT_FALSE(sound.Waves().Load("effect", dir_.Path()));
  sound.Waves().Play("effect");
  EXPECT_FALSE(sound.Media().Play(false));
  EXPECT_TRUE(sound.Media().Open(wave_));
  EXPECT_TRUE(sound.Media().Play(true));
  EXPECT_TRUE(sound.Media().Stop());
  EXPECT_FALSE(sound.Media().Open(dir_ / "missing.wav"));
  EXPECT_FALSE(sound.Media().Play(false));
}

// Device 0 is the synthesiser, whose module loads when a stream first asks for the device;
// with the module or without it, it takes messages.
TEST_F(SoundModuleTest, TheSynthesiserIsMidiDeviceZeroWhenThereIsASoundFont) {
  const bool soundFont = !MidiOutputDevices().empty();
  for (const bool module : {true, false}) {
    SCOPED_TRACE(module);
    SoundModule sound(module ? std::string(MUREK_SOUND_MODULE) : dir_ / "missing-sound.so");
    testing::internal::CaptureStderr();
    EXPECT_EQ(sound.Midi().Device(1), nullptr);
    EXPECT_EQ(sound.Midi().Device(-1), nullptr);
    EXPECT_FALSE(sound.Loaded());
    MidiDevice* const device = sound.Midi().Device(0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(device != nullptr, soundFont);
    EXPECT_EQ(sound.Loaded(), soundFont);
    if (device == nullptr) continue;
    EXPECT_EQ(sound.Midi().Device(0), device) << "one synthesiser";
    MidiStream stream(*device, device->Pacer(), [](std::uint64_t) {});
    std::uint64_t buffer = 0;
    const std::vector<std::uint8_t> note = {0, 0, 0, 0, 0, 0, 0, 0, 0x90, 0x3C, 0x40, 0};
    EXPECT_EQ(stream.Out(note, buffer), MidiError::None);
    stream.Restart();
  }
}

}  // namespace
}  // namespace murek::platform
