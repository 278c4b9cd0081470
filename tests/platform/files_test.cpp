#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace murek::platform {
namespace {

TEST(FilesTest, ReadsTheWholeFileOrSaysWhyNot) {
  const test::TempDir dir;
  const std::string big(100000, 'x');
  test::WriteFile(dir / "data.bin", std::string("a\0b", 3));
  test::WriteFile(dir / "empty.txt", "");
  test::WriteFile(dir / "big.txt", big);
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  const struct {
    std::string path;
    ReadStatus status;
    std::string bytes;
  } cases[] = {
      {dir / "data.bin", ReadStatus::Ok, std::string("a\0b", 3)},
      {dir / "empty.txt", ReadStatus::Ok, ""},
      {dir / "big.txt", ReadStatus::Ok, big},
      {dir / "missing.txt", ReadStatus::Missing, ""},
      {dir / "folder", ReadStatus::Missing, ""},
      {dir / "folder/", ReadStatus::Missing, ""},
      {dir / "data.bin/inside", ReadStatus::Missing, ""},
      {dir / "dangling", ReadStatus::Missing, ""},
      {"", ReadStatus::Missing, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes = "left over";
    std::string error;
    EXPECT_EQ(ReadWholeFile(c.path, bytes, &error), c.status);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(error, "");
  }
}

// Files under /proc state no size; the read goes on to the end regardless.
TEST(FilesTest, ReadsPastASizeOfZero) {
  std::string bytes;
  ASSERT_EQ(ReadWholeFile("/proc/self/status", bytes), ReadStatus::Ok);
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
}

TEST(FilesTest, AFileThatOpensButCannotBeReadIsUnreadable) {
  // Address 0 of the process is never mapped, so reading there fails.
  std::string bytes = "left over";
  std::string error;
  EXPECT_EQ(ReadWholeFile("/proc/self/mem", bytes, &error), ReadStatus::Unreadable);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(error, CannotOpenText("/proc/self/mem", EIO));
}

}  // namespace
}  // namespace murek::platform
