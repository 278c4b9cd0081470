/*
 * Checks how UpdateFolders turns the update list's Windows-style lines into a source file under
 * the tool's "update" folder and a destination under the install folder, and how Copy writes them.
 * The fixture spells the same names in different case on each side, so every test also exercises
 * the case-insensitive lookup. The tests cover which lines are refused, case and trailing-dot
 * folding, links on either side, failures that must leave installed files untouched, and per-run
 * caching refreshed by NewRun. They also cover an install folder reached through a link and the
 * cleanup of temporary files left by killed copies.
 */
#include "update/update_files.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/test_support.h"

namespace murek::update {
namespace {

using test::Entries;
using test::ReadFile;
using test::TempDir;
using test::Utf8;
using test::WriteFile;

class UpdateFilesTest : public testing::Test {
 protected:
  // The update side has "START.qsn" and "bg" while the install side has "start.qsn" and "BG", so
  // every match below must ignore case; the empty ".keep" only makes "BG" exist as a folder.
  UpdateFilesTest() {
    WriteFile(tool_ / "update/murek/START.qsn", "new start");
    WriteFile(tool_ / "update/murek/bg/sky.png", "new sky");
    WriteFile(install_ / "murek/start.qsn", "old start");
    WriteFile(install_ / "murek/BG/.keep", "");
  }

  // tool_ and install_ are declared before folders_, so they are constructed first and their paths
  // exist when folders_ is built from them.
  const TempDir tool_;
  const TempDir install_;
  UpdateFolders folders_{platform::MakeProgramFolder(tool_.Path()),
                         platform::MakeProgramFolder(install_.Path())};
};

TEST_F(UpdateFilesTest, SourceDirIsTheToolsUpdateFolder) {
  // The source directory is the tool's path string followed directly by "update" and a backslash,
  // the form the Windows-style paths take.
  EXPECT_EQ(folders_.SourceDir(), tool_.Path() + "update\\");
}

// The source keeps the spelling found under "update" and the destination the spelling found in the
// install folder, while parts that exist nowhere keep the line's own spelling. For example,
// "MUREK\\bg\\sky.png" gives "update/murek/bg/sky.png" and "murek/BG/sky.png". Refused lines throw
// LineRefused: they escape either folder, are absolute or carry a drive, end in no file name once
// dots and blanks are dropped, or hold control bytes or characters Windows refuses.
TEST_F(UpdateFilesTest, LinesResolveInsideBothFoldersWithoutRegardToCase) {
  const struct {
    std::string_view line;
    std::optional<FileCopy> paths;
  } cases[] = {
      {"murek\\START.qsn", FileCopy{"update/murek/START.qsn", "murek/start.qsn"}},
      {"MUREK\\bg\\sky.png", FileCopy{"update/murek/bg/sky.png", "murek/BG/sky.png"}},
      {"murek/new/ソ.txt", FileCopy{Utf8(u8"update/murek/new/ソ.txt"), Utf8(u8"murek/new/ソ.txt")}},
      {"readme.txt", FileCopy{"update/readme.txt", "readme.txt"}},
      // Windows drops the dots and blanks a name ends in, and a folder's single last dot.
      {"murek\\START.qsn ", FileCopy{"update/murek/START.qsn", "murek/start.qsn"}},
      {"murek\\START.qsn. . ", FileCopy{"update/murek/START.qsn", "murek/start.qsn"}},
      {"murek.\\bg.\\sky.png.", FileCopy{"update/murek/bg/sky.png", "murek/BG/sky.png"}},
      // Windows folds ".", ".." and doubled separators.
      {"murek\\..\\murek\\START.qsn", FileCopy{"update/murek/START.qsn", "murek/start.qsn"}},
      {".\\murek\\START.qsn", FileCopy{"update/murek/START.qsn", "murek/start.qsn"}},
      {"murek\\.\\START.qsn", FileCopy{"update/murek/START.qsn", "murek/start.qsn"}},
      {"murek\\\\START.qsn", FileCopy{"update/murek/START.qsn", "murek/start.qsn"}},
      {"murek\\bg\\..\\..\\readme.txt", FileCopy{"update/readme.txt", "readme.txt"}},
      {"murek\\...", std::nullopt},
      {"murek\\ ", std::nullopt},
      {"", std::nullopt},
      {"murek\\", std::nullopt},
      {"murek\\..", std::nullopt},
      {"..\\murek.bin", std::nullopt},
      {"murek\\..\\..\\x", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"\\etc\\passwd", std::nullopt},
      {"C:\\murek.exe", std::nullopt},
      // Control bytes and each character Windows refuses in a name.
      {"murek\\a\x01.txt", std::nullopt},
      {"murek\\a\tb.txt", std::nullopt},
      {"murek\\a<b.txt", std::nullopt},
      {"murek\\a>b.txt", std::nullopt},
      {"murek\\a:b.txt", std::nullopt},
      {"murek\\a\"b.txt", std::nullopt},
      {"murek\\a|b.txt", std::nullopt},
      {"murek\\a?b.txt", std::nullopt},
      {"murek\\a*b.txt", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    if (!c.paths) {
      EXPECT_THROW(folders_.Resolve(c.line), LineRefused);
      continue;
    }
    const FileCopy resolved = folders_.Resolve(c.line);
    EXPECT_EQ(resolved.source, tool_ / c.paths->source);
    EXPECT_EQ(resolved.destination, install_ / c.paths->destination);
  }
  // InstallFile alone gives the destination with the install folder's existing spelling.
  EXPECT_EQ(folders_.InstallFile("Murek\\Start.QSN"), install_ / "murek/start.qsn");
}

// Each line's source is copied and its destination read back, so a missing "new/deeper" must be
// created on the way.
TEST_F(UpdateFilesTest, CopyMakesMissingFoldersAndReplacesFiles) {
  const struct {
    std::string_view line;
    std::string_view bytes;
  } cases[] = {
      {"murek\\START.qsn", "new start"},
      {"murek\\bg\\sky.png", "new sky"},
      {"murek\\new\\deeper\\ソ.txt", "deep"},
      {"murek\\new\\b.txt. ", "b"},
  };
  // These two sources are not in the fixture, and the lines using them name folders the install
  // side lacks.
  WriteFile(tool_ / "update/murek/new/b.txt", "b");
  WriteFile(tool_ / Utf8(u8"update/murek/new/deeper/ソ.txt"), "deep");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const FileCopy paths = folders_.Resolve(c.line);
    folders_.Copy(paths);
    EXPECT_EQ(ReadFile(paths.destination), c.bytes);
  }
  // The line says "START.qsn", but the existing "start.qsn" was overwritten instead of a second
  // file appearing beside it.
  EXPECT_FALSE(std::filesystem::exists(install_ / "murek/START.qsn")) << "replaced, not doubled";
  EXPECT_FALSE(std::filesystem::exists(install_ / "murek/bg")) << "the folder there is used";
  // "b.txt. " loses its trailing dot and blank, so the copy lands as "b.txt".
  EXPECT_EQ(ReadFile(install_ / "murek/new/b.txt"), "b") << "named as Windows names it";
}

// Both files are made read-only (0444). Copy must still replace the installed one, and the result
// has mode 0644 rather than the source's bits.
TEST_F(UpdateFilesTest, ReadOnlySourceArrivesWritable) {
  ASSERT_EQ(chmod((tool_ / "update/murek/START.qsn").c_str(), 0444), 0);
  ASSERT_EQ(chmod((install_ / "murek/start.qsn").c_str(), 0444), 0);
  const FileCopy paths = folders_.Resolve("murek\\START.qsn");
  folders_.Copy(paths);
  struct stat info {};
  ASSERT_EQ(stat(paths.destination.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(ReadFile(paths.destination), "new start");
}

// Each case makes Copy throw FileError, and the file named in "unchanged" must read the same bytes
// afterwards.
TEST_F(UpdateFilesTest, FailedCopyLeavesTheInstalledFileAsItWas) {
  // This makes "update/murek/save" a folder, so the second case has a folder both as source and as
  // destination.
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
    const FileCopy paths = folders_.Resolve(c.line);
    const std::string before = ReadFile(install_ / std::string(c.unchanged));
    EXPECT_THROW(folders_.Copy(paths), platform::FileError);
    EXPECT_EQ(ReadFile(install_ / std::string(c.unchanged)), before);
  }
}

// Nothing outside the update's folder is copied, and nothing outside the install folder is
// written, whatever links the two hold.
TEST_F(UpdateFilesTest, LinksNeitherBringFilesInNorLeadCopiesOut) {
  // The fixture sets up links in the update folder and in the install folder that lead outside,
  // inside, or to nothing.
  const TempDir outside;
  WriteFile(outside / "passwd", "secret");
  WriteFile(outside / "folder/f.txt", "outside");
  WriteFile(tool_ / "update/murek/linkdir/x.txt", "x");
  WriteFile(tool_ / "update/murek/inner/y.txt", "y");
  std::filesystem::create_directories(tool_ / "update/linked");
  // A file link in the update pointing at a file outside both folders.
  std::filesystem::create_symlink(outside / "passwd", tool_ / "update/murek/evil.txt");
  std::filesystem::remove_all(tool_ / "update/linked");
  std::filesystem::create_directory_symlink(outside / "folder", tool_ / "update/linked");
  std::filesystem::create_directory_symlink(outside / "folder", install_ / "murek/linkdir");
  // A link that stays inside the install folder, which Copy follows, so the "inner" case lands in
  // "BG".
  std::filesystem::create_directory_symlink(install_ / "murek/BG", install_ / "murek/inner");
  WriteFile(tool_ / "update/murek/gone/z.txt", "z");
  WriteFile(tool_ / "update/murek/dangling.txt", "d");
  // Both targets are missing, so "gone" is a folder link and "dangling.txt" a file link that lead
  // nowhere.
  std::filesystem::create_directory_symlink(install_ / "murek/none", install_ / "murek/gone");
  std::filesystem::create_symlink(install_ / "murek/none.txt", install_ / "murek/dangling.txt");
  const struct {
    const char* what;
    std::string_view line;
    std::string_view copiedTo;  // where the copy is read, or empty for a refusal
    std::string_view cause;     // what standard error says of a refusal
  } cases[] = {
      {"a link in the update", "murek\\evil.txt", "", "A link is no file of the update."},
      {"a file behind a link in the update", "linked\\f.txt", "",
       "A link is no file of the update."},
      {"a folder of the game leading out of it", "murek\\linkdir\\x.txt", "",
       "A folder on the way leads out of the install folder."},
      {"a folder of the game leading inside it", "murek\\inner\\y.txt", "murek/BG/y.txt", ""},
      {"a folder of the game leading nowhere", "murek\\gone\\z.txt", "",
       "A folder on the way is a link that leads nowhere."},
      {"a file of the game leading nowhere, replaced", "murek\\dangling.txt", "murek/dangling.txt",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FileCopy paths = folders_.Resolve(c.line);
    // An empty copiedTo marks a case that must be refused; the others must copy the source's bytes
    // to copiedTo.
    if (!c.copiedTo.empty()) {
      folders_.Copy(paths);
      EXPECT_EQ(ReadFile(install_ / std::string(c.copiedTo)), ReadFile(paths.source));
      continue;
    }
    try {
      folders_.Copy(paths);
      ADD_FAILURE() << "copied";
    } catch (const platform::FileError& error) {
      // what() carries the English cause, while Reason() holds a separate non-empty text for the
      // player.
      EXPECT_THAT(error.what(), testing::HasSubstr(std::string(c.cause)));
      EXPECT_FALSE(error.Reason().empty()) << "the player is told why";
    }
    // After each refusal, neither the linked source nor the linked folder may have appeared in the
    // install folder.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(install_ / "murek/evil.txt")));
    EXPECT_FALSE(std::filesystem::exists(install_ / "linked"));
  }
  // The file outside is unchanged, nothing was written into the folder outside, and no link target
  // was created.
  EXPECT_EQ(ReadFile(outside / "passwd"), "secret");
  EXPECT_FALSE(std::filesystem::exists(outside / "folder/x.txt"));
  // The dangling file link was replaced by a regular file rather than followed, so its target
  // "none.txt" never appears.
  EXPECT_FALSE(std::filesystem::exists(install_ / "murek/none.txt")) << "the link is replaced";
  EXPECT_FALSE(std::filesystem::exists(install_ / "murek/none"));
}

// Each folder is read once a run: the copies the run makes are found by the lines after them
// in any spelling, as Windows finds them, and what others place meanwhile at the next run.
TEST_F(UpdateFilesTest, ARunFindsItsOwnCopiesAndTheNextWhatOthersPlaced) {
  WriteFile(tool_ / "update/murek/new/Pic.png", "pic");
  WriteFile(tool_ / "update/murek/bg/cloud.png", "cloud");
  // The second line creates "New" with that spelling, so the third and fourth find "New/Pic.png"
  // rather than adding another folder or file.
  for (const std::string_view line : {"murek\\bg\\cloud.png", "murek\\New\\Pic.png",
                                      "MUREK\\NEW\\PIC.PNG", "murek\\new\\pic.png"}) {
    SCOPED_TRACE(std::string(line));
    const FileCopy paths = folders_.Resolve(line);
    folders_.Copy(paths);
  }
  // "murek" holds only BG, New and start.qsn, which shows that "cloud.png" went into the existing
  // "BG".
  EXPECT_EQ(Entries(install_ / "murek"), (std::vector<std::string>{"BG", "New", "start.qsn"}));
  EXPECT_EQ(Entries(install_ / "murek/New"), std::vector<std::string>{"Pic.png"});

  // A file written behind the cache's back in another case is only found after NewRun starts a new
  // run.
  WriteFile(install_ / "murek/BG/SKY.PNG", "placed by another");
  folders_.NewRun();
  const FileCopy paths = folders_.Resolve("murek\\bg\\sky.png");
  EXPECT_EQ(paths.destination, install_ / "murek/BG/SKY.PNG");
}

// The update's folder itself must be a folder of the update: a link in its place, wherever it
// leads and however it is spelled, brings nothing in.
TEST_F(UpdateFilesTest, ALinkInPlaceOfTheUpdateFolderBringsNothingIn) {
  const TempDir outside;
  WriteFile(outside / "murek/START.qsn", "outside");
  WriteFile(tool_ / "elsewhere/murek/START.qsn", "beside the update");
  const struct {
    const char* what;
    std::string target;
    std::string_view name;
  } cases[] = {
      {"a folder outside", outside.Path(), "update"},
      {"a folder beside it in the tool's folder", tool_ / "elsewhere", "update"},
      {"a folder outside, spelled otherwise", outside.Path(), "UPDATE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both spellings are removed, so each case starts with only the link standing for the update
    // folder.
    std::filesystem::remove_all(tool_ / "update");
    std::filesystem::remove_all(tool_ / "UPDATE");
    std::filesystem::create_directory_symlink(c.target, tool_ / std::string(c.name));
    const FileCopy paths = folders_.Resolve("murek\\START.qsn");
    try {
      folders_.Copy(paths);
      ADD_FAILURE() << "copied";
    } catch (const platform::FileError& error) {
      // Whatever the link leads to, Copy fails with this fixed reason and the installed file keeps
      // its old bytes.
      EXPECT_EQ(error.Reason(), "リンクはコピーできません。");
    }
    EXPECT_EQ(ReadFile(install_ / "murek/start.qsn"), "old start");
  }
}

// An install folder named through a link is the folder it led to at the start: the copies go
// there, and nowhere once the link leads elsewhere.
TEST_F(UpdateFilesTest, AnInstallFolderNamedThroughALinkIsTheFolderItLedTo) {
  const TempDir named;
  const TempDir other;
  std::filesystem::create_directory_symlink(install_.Path(), named / "game");
  WriteFile(tool_ / "update/murek/new/a.txt", "new a");
  // The install folder is named through the link "game", which leads to install_ at this point.
  const UpdateFolders folders(platform::MakeProgramFolder(tool_.Path()),
                              platform::MakeProgramFolder(named / "game"));
  folders.Copy(folders.Resolve("murek\\new\\a.txt"));
  EXPECT_EQ(ReadFile(install_ / "murek/new/a.txt"), "new a");

  std::filesystem::remove(named / "game");
  std::filesystem::create_directory_symlink(other.Path(), named / "game");
  // Once the link leads elsewhere, Copy throws InstallFolderGone, and neither the new target nor
  // the original folder is written.
  EXPECT_THROW(folders.Copy(folders.Resolve("murek\\START.qsn")), InstallFolderGone);
  EXPECT_EQ(Entries(other.Path()), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(install_ / "murek/start.qsn"), "old start");
}

// A copy killed mid-write leaves its temporary file; the next start removes those of writers
// gone, in every folder the list names, and leaves a running writer's alone.
TEST_F(UpdateFilesTest, TheNextStartRemovesWhatKilledCopiesLeft) {
  // The child exits at once and is reaped by waitpid, so its pid names a writer no longer running.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  // Temporary files are named ".murek-write:" followed by the writer's pid and a hex suffix. One
  // belongs to the reaped child and sits in "BG"; the other bears this test's own pid and sits in
  // "murek".
  const std::string left =
      install_ / ("murek/BG/.murek-write:" + std::to_string(gone) + ":0000abcd");
  const std::string running =
      install_ / ("murek/.murek-write:" + std::to_string(getpid()) + ":0000abcd");
  WriteFile(left, std::string(4096, 'x'));
  WriteFile(running, "in progress");
  // The folders searched come from these lines, including one that case-folds to "BG". The refused
  // "..\\bad" does not make RemoveLeftovers throw.
  folders_.RemoveLeftovers({"murek\\bg\\sky.png", "murek\\START.qsn", "..\\bad"});
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(running));
}

}  // namespace
}  // namespace murek::update
