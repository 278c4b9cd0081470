#include "platform/folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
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

// The scratch folder is the session's runtime folder when the session made it, else the cache
// folder, which a new account may not have yet; a relative variable names no folder. What is
// made for it is the owner's alone; what was there stays as it was.
TEST(UserScratchFolderTest, RuntimeFolderElseCacheFolderMadeForTheOwner) {
  enum class Variable { Made, NotMade, Relative, Unset };
  enum class Place { Runtime, Cache, HomeCache };
  const struct {
    Variable runtime;
    Variable cache;
    Place place;
  } cases[] = {
      {Variable::Made, Variable::Made, Place::Runtime},
      {Variable::Made, Variable::Unset, Place::Runtime},
      {Variable::NotMade, Variable::Made, Place::Cache},
      {Variable::NotMade, Variable::NotMade, Place::Cache},
      {Variable::NotMade, Variable::Unset, Place::HomeCache},
      {Variable::Relative, Variable::Made, Place::Cache},
      {Variable::Relative, Variable::NotMade, Place::Cache},
      {Variable::Relative, Variable::Relative, Place::HomeCache},
      {Variable::Unset, Variable::Made, Place::Cache},
      {Variable::Unset, Variable::NotMade, Place::Cache},
      {Variable::Unset, Variable::Relative, Place::HomeCache},
      {Variable::Unset, Variable::Unset, Place::HomeCache},
  };
  const auto modeOf = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  };
  for (const auto& c : cases) {
    constexpr const char* kNames[] = {"made", "not made", "relative", "unset"};
    SCOPED_TRACE(std::string("runtime folder ") + kNames[static_cast<int>(c.runtime)] +
                 ", cache folder " + kNames[static_cast<int>(c.cache)]);
    const TempDir root;
    const std::string home = root / "home";
    std::filesystem::create_directories(home);
    // Folders that were there keep their modes.
    std::filesystem::create_directories(root / "run");
    ASSERT_EQ(chmod((root / "run").c_str(), 0700), 0);
    std::filesystem::create_directories(root / "cache");
    ASSERT_EQ(chmod((root / "cache").c_str(), 0751), 0);
    const auto value = [&](Variable variable, const char* name) -> std::optional<std::string> {
      switch (variable) {
        case Variable::Made:
          return root / name;
        case Variable::NotMade:
          return root / (std::string(name) + "-new");
        case Variable::Relative:
          return std::string(name);
        case Variable::Unset:
          break;
      }
      return std::nullopt;
    };
    const std::optional<std::string> runtime = value(c.runtime, "run");
    const std::optional<std::string> cache = value(c.cache, "cache");
    const test::ScopedEnv homeEnv("HOME", home.c_str());
    const test::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime ? runtime->c_str() : nullptr);
    const test::ScopedEnv cacheEnv("XDG_CACHE_HOME", cache ? cache->c_str() : nullptr);
    const std::string base = c.place == Place::Runtime ? *runtime
                             : c.place == Place::Cache ? *cache
                                                       : home + "/.cache";
    try {
      EXPECT_EQ(UserScratchFolder(), base + "/murek/");
    } catch (const FileError& error) {
      ADD_FAILURE() << error.what();
      continue;
    }
    EXPECT_EQ(KindOf(base + "/murek"), PathKind::Folder);
    EXPECT_EQ(modeOf(base + "/murek"), 0700u);
    const bool cacheKept = c.place == Place::Cache && c.cache == Variable::Made;
    EXPECT_EQ(modeOf(base), cacheKept ? 0751u : 0700u);
    EXPECT_EQ(KindOf(root / "run-new"), PathKind::Missing) << "the session's to make";
    if (c.place != Place::HomeCache) {
      EXPECT_EQ(KindOf(home + "/.cache"), PathKind::Missing);
    }
  }
}

TEST(UserScratchFolderTest, NoneWithoutAFolderNamed) {
  const test::ScopedEnv home("HOME", "home");
  const test::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  const test::ScopedEnv cache("XDG_CACHE_HOME", nullptr);
  EXPECT_EQ(UserScratchFolder(), std::nullopt);
}

}  // namespace
}  // namespace murek::platform
