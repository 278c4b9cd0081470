#include "platform/midi_devices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace murek::platform {
namespace {

TEST(MidiOutputDevices, TheSynthesiserIsDeviceZeroWithTheFirstSoundFontFound) {
  const test::TempDir dir;
  EXPECT_TRUE(MidiOutputDevices(dir.Path()).empty());
  std::filesystem::create_directory(dir / "default-GM.sf2");  // a folder is no soundfont
  EXPECT_TRUE(MidiOutputDevices(dir.Path()).empty());
  for (const char* name : {"FluidR3_GM.sf2", "TimGM6mb.sf2"}) {
    test::WriteFile(dir / name, "sfbk");
    const std::vector<MidiOutputDevice> devices = MidiOutputDevices(dir.Path());
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].soundFont, dir.Path() + "/" + name);
    EXPECT_LE(devices[0].name.size(), 31u);
    EXPECT_FALSE(devices[0].name.empty());
  }
}

}  // namespace
}  // namespace murek::platform
