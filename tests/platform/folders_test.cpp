#include "platform/folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "platform/files.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

using test::TempDir;
using test::WriteFile;
using testing::UnorderedElementsAre;

// A folder holding each kind of entry: a file, a folder, links to both, a dangling link and a
// FIFO.
class FoldersTest : public testing::Test {
 protected:
  FoldersTest() {
    WriteFile(dir_ / "file.txt", "text");
    WriteFile(dir_ / "sub/inner.txt", "inner");
    EXPECT_EQ(symlink("sub", (dir_ / "to-sub").c_str()), 0);
    EXPECT_EQ(symlink("file.txt", (dir_ / "to-file").c_str()), 0);
    EXPECT_EQ(symlink("nowhere", (dir_ / "dangling").c_str()), 0);
    EXPECT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  }

  // The FileError `step` throws, checked to name `path`, the action and the cause.
  template <typename Step>
  void ExpectFailure(Step step, std::string_view action, const std::string& path, int cause) {
    try {
      step();
      ADD_FAILURE() << "no failure";
    } catch (const FileError& error) {
      EXPECT_EQ(error.ErrorNumber(), cause);
      EXPECT_EQ(std::string(error.what()),
                "Cannot " + std::string(action) + " \"" + path + "\". " + std::strerror(cause));
    }
  }

  TempDir dir_;
};

TEST_F(FoldersTest, KindFollowsLinks) {
  const struct {
    const char* name;
    PathKind kind;
  } cases[] = {
      {"file.txt", PathKind::File},   {"sub", PathKind::Folder},
      {"sub/", PathKind::Folder},     {"to-sub", PathKind::Folder},
      {"to-file", PathKind::File},    {"dangling", PathKind::Missing},
      {"missing", PathKind::Missing}, {"file.txt/x", PathKind::Missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KindOf(dir_ / c.name), c.kind);
  }
  EXPECT_EQ(KindOf("/dev/null"), PathKind::File);
}

TEST_F(FoldersTest, AStampChangesWithTheFileButNotWithItsLinks) {
  const std::optional<FileStamp> file = StampOf(dir_ / "file.txt");
  ASSERT_TRUE(file);
  EXPECT_EQ(StampOf(dir_ / "file.txt"), file);
  EXPECT_NE(StampOf(dir_ / "to-file"), file) << "the link itself";
  EXPECT_TRUE(StampOf(dir_ / "dangling"));
  EXPECT_FALSE(StampOf(dir_ / "missing"));
  // Another file put in its place, of the same size, is another file.
  WriteFile(dir_ / "other.txt", "txet");
  std::filesystem::rename(dir_ / "other.txt", dir_ / "file.txt");
  EXPECT_NE(StampOf(dir_ / "file.txt"), file);
  const std::optional<FileStamp> replaced = StampOf(dir_ / "file.txt");
  WriteFile(dir_ / "file.txt", "longer text");
  EXPECT_NE(StampOf(dir_ / "file.txt"), replaced) << "written anew";
}

TEST_F(FoldersTest, MakeFolderMakesOneOrFindsItThere) {
  for (const char* name : {"new", "new", "sub", "to-sub", "made/"}) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(MakeFolder(dir_ / name));
    EXPECT_EQ(KindOf(dir_ / name), PathKind::Folder);
  }
}

TEST_F(FoldersTest, MakeFolderSaysWhyItCannot) {
  const struct {
    const char* name;
    int cause;
  } cases[] = {
      {"file.txt", EEXIST},  // a file holds the name
      {"to-file", EEXIST},   // so does a link to one
      {"dangling", EEXIST},  // and a link to nothing
      {"none/new", ENOENT},  // the folder to hold it is missing
      {"file.txt/new", ENOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFailure([&] { MakeFolder(dir_ / c.name); }, "create folder", dir_ / c.name, c.cause);
  }
  EXPECT_EQ(KindOf(dir_ / "file.txt"), PathKind::File);
  EXPECT_EQ(test::ReadFile(dir_ / "file.txt"), "text");
}

TEST_F(FoldersTest, ListFolderGivesEachEntryWithItsKind) {
  std::vector<std::tuple<std::string, bool, bool, bool>> entries;
  for (const FolderEntry& entry : ListFolder(dir_.Path())) {
    entries.emplace_back(entry.name, entry.folder, entry.link, entry.regular);
  }
  EXPECT_THAT(entries, UnorderedElementsAre(std::tuple("file.txt", false, false, true),
                                            std::tuple("sub", true, false, false),
                                            std::tuple("to-sub", true, true, false),
                                            std::tuple("to-file", false, true, true),
                                            std::tuple("dangling", false, true, false),
                                            std::tuple("fifo", false, false, false)));
}

TEST_F(FoldersTest, ListFolderSaysWhyItCannot) {
  ExpectFailure([&] { ListFolder(dir_ / "missing"); }, "read folder", dir_ / "missing", ENOENT);
  ExpectFailure([&] { ListFolder(dir_ / "file.txt"); }, "read folder", dir_ / "file.txt", ENOTDIR);
}

TEST_F(FoldersTest, RemoveFileRemovesAFileOrFindsItGone) {
  RemoveFile(dir_ / "file.txt");
  EXPECT_EQ(KindOf(dir_ / "file.txt"), PathKind::Missing);
  EXPECT_NO_THROW(RemoveFile(dir_ / "file.txt"));
  ExpectFailure([&] { RemoveFile(dir_ / "sub"); }, "remove", dir_ / "sub", EISDIR);
  EXPECT_EQ(KindOf(dir_ / "sub"), PathKind::Folder);
}

TEST_F(FoldersTest, RenameFileMovesAnEntryButReplacesNone) {
  RenameFile(dir_ / "file.txt", dir_ / "renamed.txt");
  EXPECT_EQ(KindOf(dir_ / "file.txt"), PathKind::Missing);
  EXPECT_EQ(test::ReadFile(dir_ / "renamed.txt"), "text");
  const struct {
    const char* from;
    const char* to;
    int cause;
  } cases[] = {
      {"renamed.txt", "sub/inner.txt", EEXIST},  // the target stays as it was
      {"renamed.txt", "dangling", EEXIST},       // a link to nothing holds the name too
      {"missing", "new.txt", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    ExpectFailure([&] { RenameFile(dir_ / c.from, dir_ / c.to); }, "rename",
                  (dir_ / c.from) + "\" to \"" + (dir_ / c.to), c.cause);
  }
  EXPECT_EQ(test::ReadFile(dir_ / "sub/inner.txt"), "inner");
  EXPECT_EQ(test::ReadFile(dir_ / "renamed.txt"), "text");
}

TEST_F(FoldersTest, ClearReadOnlyLetsTheOwnerWriteAndKeepsTheOtherBits) {
  ASSERT_EQ(chmod((dir_ / "file.txt").c_str(), 0454), 0);
  ClearReadOnly(dir_ / "file.txt");
  struct stat info {};
  ASSERT_EQ(stat((dir_ / "file.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0654u);
  ExpectFailure([&] { ClearReadOnly(dir_ / "missing"); }, "change the attributes of",
                dir_ / "missing", ENOENT);
}

}  // namespace
}  // namespace murek::platform
