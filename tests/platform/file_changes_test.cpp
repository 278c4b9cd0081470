#include "platform/file_changes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Each change the layer makes on the disk is told once it is there to see, and only then:
// a change that failed, or that had nothing to do, is none.
TEST(FileChangesTest, TheHookHearsEachChangeOnceItIsOnTheDisk) {
  const test::TempDir dir;
  std::vector<std::string> heard;
  const FileChangeHook before = SetFileChangeHook([&](const std::string& path) {
    // What the hook sees is the disk after the change.
    heard.push_back(path + (std::filesystem::exists(path) ? " there" : " gone"));
  });
  WriteFileAtomic(dir / "a", "1");
  CopyFileAtomic(dir / "a", dir / "b");
  RenameFile(dir / "b", dir / "c");
  AppendToFile(dir / "j", "1");
  RemoveFile(dir / "a");
  RemoveFile(dir / "a");                                      // nothing to remove
  EXPECT_THROW(RenameFile(dir / "c", dir / "c"), FileError);  // the name is taken
  EXPECT_THROW(WriteFileAtomic(dir / "none/d", "1"), FileError);
  EXPECT_THROW(AppendToFile(dir / "none/j", "1"), FileError);
  EXPECT_THAT(heard, ElementsAre(dir / "a there", dir / "b there", dir / "c there", dir / "j there",
                                 dir / "a gone"));

  EXPECT_TRUE(SetFileChangeHook(before));
  heard.clear();
  WriteFileAtomic(dir / "a", "2");
  EXPECT_THAT(heard, IsEmpty());
}

}  // namespace
}  // namespace murek::platform
