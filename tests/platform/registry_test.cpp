/*
 * Tests ReadRegistryString and ReadInstallFolder, which read values from an INI-style registry.ini
 * under the XDG config folder. The fixture points XDG_CONFIG_HOME at a fresh temporary folder for
 * each test, and the tests write the file with CRLF line ends, so every test starts from a known
 * file or from none. The cases expect section and value names to match without regard to case.
 * ReadInstallFolder also demands that the stored Path is an existing absolute folder.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/test_support.h"

namespace murek::platform {
namespace {

using test::ScopedEnv;

using test::TempDir;
using test::WriteFile;

class RegistryTest : public testing::Test {
 protected:
  // Writes the file at the path the reader uses while XDG_CONFIG_HOME points at config_.
  void WriteRegistry(const std::string& bytes) const {
    WriteFile(config_ / "murek/registry.ini", bytes);
  }

  // config_ is declared before xdg_, so the folder exists before the variable is set and is
  // removed only after xdg_ is destroyed.
  const TempDir config_;
  const ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.Path().c_str()};
};

TEST_F(RegistryTest, ReadsTheEntryOfTheKeySection) {
  WriteRegistry(
      "[Software\\Maker\\Game]\r\n"
      "Path=/opt/game\r\n"
      "Title=\"Sample ゲーム\"\r\n"
      "Empty=\r\n"
      "[Software\\Maker]\r\n"
      "Other=1\r\n");
  // The key must equal the whole section name. A parent section, a deeper key or forward slashes
  // find nothing, and a value is not taken from another section. The quotes around Title are
  // stripped, and Empty= gives an empty string, not an absent value.
  const struct {
    const char* key;
    const char* value;
    std::optional<std::string> expected;
  } cases[] = {
      {"Software\\Maker\\Game", "Path", "/opt/game"},
      {"software\\MAKER\\game", "path", "/opt/game"},
      {"Software\\Maker\\Game", "Title", "Sample ゲーム"},
      {"Software\\Maker\\Game", "Empty", ""},
      {"Software\\Maker\\Game", "Other", std::nullopt},
      {"Software\\Maker", "Path", std::nullopt},
      {"Software\\Maker\\Game\\Sub", "Path", std::nullopt},
      {"Software/Maker/Game", "Path", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    EXPECT_EQ(ReadRegistryString(c.key, c.value), c.expected);
  }
}

TEST_F(RegistryTest, MissingFileHasNoValues) {
  EXPECT_EQ(ReadRegistryString("Software\\Maker\\Game", "Path"), std::nullopt);
  EXPECT_EQ(ReadInstallFolder("Software\\Maker\\Game"), std::nullopt);
}

TEST_F(RegistryTest, FallsBackToHomeConfigWhenXdgConfigHomeIsUnsetOrEmpty) {
  const TempDir home;
  const ScopedEnv homeEnv("HOME", home.Path().c_str());
  WriteFile(home / ".config/murek/registry.ini", "[K]\r\nV=home\r\n");
  WriteRegistry("[K]\r\nV=xdg\r\n");
  // With both files present, the XDG one wins.
  EXPECT_EQ(ReadRegistryString("K", "V"), "xdg");
  // The loop first unsets the variable (nullptr) and then sets it empty. Both must fall back to
  // $HOME/.config.
  for (const char* xdg : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(xdg == nullptr ? "unset" : "empty");
    const ScopedEnv xdgEnv("XDG_CONFIG_HOME", xdg);
    EXPECT_EQ(ReadRegistryString("K", "V"), "home");
  }
}

TEST_F(RegistryTest, InstallFolderMustBeAnExistingAbsoluteFolder) {
  const TempDir games;
  std::filesystem::create_directory(games / "game");
  std::filesystem::create_directory(games / test::Utf8(u8"ゲーム"));
  WriteFile(games / "file", "");
  // A folder comes back only if it exists, is absolute and converts to CP932. A trailing separator
  // is kept, because the expected value is the stored text itself.
  const struct {
    const char* name;
    std::optional<std::string> stored;
    bool installed;
  } cases[] = {
      {"folder", games / "game", true},
      {"folder with separator", games / "game/", true},
      {"CP932 name", games / "ゲーム", true},
      {"missing folder", games / "missing", false},
      {"regular file", games / "file", false},
      {"relative", std::filesystem::relative(games / "game").string(), false},
      {"empty", "", false},
      {"not CP932", games / "game\x81", false},
      {"no Path value", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a stored value the section gets an unrelated entry, so the section exists but has no
    // Path.
    WriteRegistry("[Software\\Maker\\Game]\r\n" + (c.stored ? "Path=" + *c.stored : "X=1") +
                  "\r\n");
    const auto folder = ReadInstallFolder("Software\\Maker\\Game");
    // An accepted folder comes back as the exact stored string.
    EXPECT_EQ(folder, c.installed ? c.stored : std::nullopt);
  }
}

}  // namespace
}  // namespace murek::platform
