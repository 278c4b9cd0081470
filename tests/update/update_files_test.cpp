#include "update/update_files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "support/test_support.h"

namespace murek::update {
namespace {

using test::ReadFile;
using test::TempDir;
using test::Utf8;
using test::WriteFile;

class UpdateFilesTest : public testing::Test {
 protected:
  UpdateFilesTest() {
    WriteFile(tool_ / "update/murek/START.qsn", "new start");
    WriteFile(tool_ / "update/murek/bg/sky.png", "new sky");
    WriteFile(install_ / "murek/start.qsn", "old start");
    WriteFile(install_ / "murek/BG/.keep", "");
  }

  const TempDir tool_;
  const TempDir install_;
  const UpdateFolders folders_{platform::MakeProgramFolder(tool_.Path()),
                               platform::MakeProgramFolder(install_.Path())};
};

TEST_F(UpdateFilesTest, SourceDirIsTheToolsUpdateFolder) {
  EXPECT_EQ(folders_.SourceDir(), tool_.Path() + "update\\");
}

TEST_F(UpdateFilesTest, LinesResolveInsideBothFoldersWithoutRegardToCase) {
  const struct {
    std::string_view line;
    std::optional<FileCopy> paths;
  } cases[] = {
      {"murek\\START.qsn", FileCopy{"update/murek/START.qsn", "murek/start.qsn"}},
      {"MUREK\\bg\\sky.png", FileCopy{"update/murek/bg/sky.png", "murek/BG/sky.png"}},
      {"murek/new/ソ.txt", FileCopy{Utf8(u8"update/murek/new/ソ.txt"), Utf8(u8"murek/new/ソ.txt")}},
      {"readme.txt", FileCopy{"update/readme.txt", "readme.txt"}},
      {"", std::nullopt},
      {"murek\\", std::nullopt},
      {"..\\murek.bin", std::nullopt},
      {"murek\\..\\..\\x", std::nullopt},
      {"murek\\.\\START.qsn", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"\\etc\\passwd", std::nullopt},
      {"C:\\murek.exe", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const std::optional<FileCopy> resolved = folders_.Resolve(c.line);
    ASSERT_EQ(resolved.has_value(), c.paths.has_value());
    if (!resolved) continue;
    EXPECT_EQ(resolved->source, tool_ / c.paths->source);
    EXPECT_EQ(resolved->destination, install_ / c.paths->destination);
  }
  EXPECT_EQ(folders_.InstallFile("Murek\\Start.QSN"), install_ / "murek/start.qsn");
}

TEST_F(UpdateFilesTest, CopyMakesMissingFoldersAndReplacesFiles) {
  const struct {
    std::string_view line;
    std::string_view bytes;
  } cases[] = {
      {"murek\\START.qsn", "new start"},
      {"murek\\bg\\sky.png", "new sky"},
      {"murek\\new\\deeper\\ソ.txt", "deep"},
  };
  WriteFile(tool_ / Utf8(u8"update/murek/new/deeper/ソ.txt"), "deep");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const std::optional<FileCopy> paths = folders_.Resolve(c.line);
    ASSERT_TRUE(paths);
    CopyUpdateFile(paths->source, paths->destination);
    EXPECT_EQ(ReadFile(paths->destination), c.bytes);
  }
  EXPECT_FALSE(std::filesystem::exists(install_ / "murek/START.qsn")) << "replaced, not doubled";
  EXPECT_FALSE(std::filesystem::exists(install_ / "murek/bg")) << "the folder there is used";
}

TEST_F(UpdateFilesTest, ReadOnlySourceArrivesWritable) {
  ASSERT_EQ(chmod((tool_ / "update/murek/START.qsn").c_str(), 0444), 0);
  ASSERT_EQ(chmod((install_ / "murek/start.qsn").c_str(), 0444), 0);
  const std::optional<FileCopy> paths = folders_.Resolve("murek\\START.qsn");
  ASSERT_TRUE(paths);
  CopyUpdateFile(paths->source, paths->destination);
  struct stat info {};
  ASSERT_EQ(stat(paths->destination.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(ReadFile(paths->destination), "new start");
}

TEST_F(UpdateFilesTest, FailedCopyLeavesTheInstalledFileAsItWas) {
  WriteFile(tool_ / "update/murek/save/x", "");
  WriteFile(install_ / "murek/save/kept", "kept");
  WriteFile(install_ / "murek/file", "a file");
  const struct {
    const char* name;
    std::string_view line;
    std::string_view unchanged;
  } cases[] = {
      {"missing in update", "murek\\START.qsn.missing", "murek/start.qsn"},
      {"destination is a folder", "murek\\save", "murek/save/kept"},
      {"a file where a folder must go", "murek\\file\\inside", "murek/file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<FileCopy> paths = folders_.Resolve(c.line);
    ASSERT_TRUE(paths);
    const std::string before = ReadFile(install_ / std::string(c.unchanged));
    EXPECT_THROW(CopyUpdateFile(paths->source, paths->destination), platform::FileError);
    EXPECT_EQ(ReadFile(install_ / std::string(c.unchanged)), before);
  }
}

}  // namespace
}  // namespace murek::update
