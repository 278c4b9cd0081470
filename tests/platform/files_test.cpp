#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/folders.h"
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
    std::vector<std::uint8_t> kept(9, 'x');
    EXPECT_EQ(ReadWholeFile(c.path, kept), c.status) << "into a byte vector";
    EXPECT_EQ(std::string(kept.begin(), kept.end()), c.bytes);
  }
}

// Files under /proc state no size; the read goes on to the end regardless.
TEST(FilesTest, ReadsPastASizeOfZero) {
  std::string bytes;
  ASSERT_EQ(ReadWholeFile("/proc/self/status", bytes), ReadStatus::Ok);
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
}

// Only regular files are read, and only up to the limit: nothing else may block the engine
// or fill its memory. The check answers as the read would.
TEST(FilesTest, WhatIsNoRegularFileOrTooLargeIsUnreadable) {
  const test::TempDir dir;
  const std::string fifo = dir / "START.qsn";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = dir / "zero.bmp";
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::string socketPath = dir / "socket";
  const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Sparse: they take no room on the disk.
  const std::string atLimit = dir / "at_limit.ini";
  const std::string overLimit = dir / "over_limit.ini";
  test::WriteFile(atLimit, "");
  test::WriteFile(overLimit, "");
  std::filesystem::resize_file(atLimit, kMaxFileBytes);
  std::filesystem::resize_file(overLimit, kMaxFileBytes + 1);
  std::filesystem::create_directory(dir / "folder");
  const std::string tooLarge = "File larger than 256 MB";
  // The player's box says why in Japanese.
  const std::string notRegular = "通常のファイルではありません。";
  const struct {
    std::string path;
    ReadStatus status;
    std::string error;
    std::string reason;
  } cases[] = {
      {fifo, ReadStatus::Unreadable, CannotOpenText(fifo, "Not a regular file"), notRegular},
      {zero, ReadStatus::Unreadable, CannotOpenText(zero, "Not a regular file"), notRegular},
      // Opening one fails with its own error.
      {socketPath, ReadStatus::Unreadable, CannotOpenText(socketPath, ENXIO), std::strerror(ENXIO)},
      {overLimit, ReadStatus::Unreadable, CannotOpenText(overLimit, tooLarge),
       "ファイルが 256 MB を超えています。"},
      {dir / "folder", ReadStatus::Missing, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_EQ(CheckWholeFile(c.path, &error), c.status);
    EXPECT_EQ(error, c.error);
    std::string bytes = "left over";
    error.clear();
    EXPECT_EQ(ReadWholeFile(c.path, bytes, &error), c.status);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(error, c.error);
    std::optional<FileError> failure = FileError("left over");
    bytes = "left over";
    EXPECT_EQ(ReadWholeFile(c.path, bytes, failure), c.status);
    EXPECT_EQ(bytes, "");
    ASSERT_EQ(failure.has_value(), !c.error.empty());
    if (failure) {
      EXPECT_EQ(failure->what(), c.error);
      EXPECT_EQ(PlayerText(*failure),
                "ファイルを読み込めませんでした。\n\r" + c.path + "\n\r理由 : " + c.reason);
    }
  }
  EXPECT_EQ(CheckWholeFile(atLimit), ReadStatus::Ok);
  EXPECT_EQ(CheckWholeFile(overLimit, nullptr, kMaxFileBytes + 1), ReadStatus::Ok);
  // A limit of bytes is said in bytes.
  std::string error;
  EXPECT_EQ(CheckWholeFile(atLimit, &error, 1000), ReadStatus::Unreadable);
  EXPECT_EQ(error, CannotOpenText(atLimit, "File larger than 1000 bytes"));
  std::string bytes;
  std::optional<FileError> failure;
  EXPECT_EQ(ReadWholeFile(atLimit, bytes, failure, 1000), ReadStatus::Unreadable);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Reason(), "ファイルが 1000 バイトを超えています。");
  close(socketFd);
}

TEST(FilesTest, OnlyARegularFileStatingMoreThanTheLimitIsLongerThanIt) {
  const test::TempDir dir;
  test::WriteFile(dir / "short", std::string(100, 'x'));
  test::WriteFile(dir / "long", std::string(101, 'x'));
  std::filesystem::create_directory(dir / "folder");
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    bool longer;
  } cases[] = {{dir / "short", false}, {dir / "long", true},     {dir / "folder", false},
               {fifo, false},          {dir / "missing", false}, {"/proc/self/mem", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsFileLongerThan(c.path, 100), c.longer);
  }
}

// The player's box says in Japanese what could not be done with which file and why; the
// English text stays what() for stderr.
TEST(FilesTest, APlayersBoxTellsAFileErrorInJapanese) {
  const test::TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  const struct {
    const char* what;
    std::function<void()> fail;
    std::string text;
  } cases[] = {
      {"a write into a missing folder", [&] { WriteFileAtomic(dir / "none/game.ini", "x"); },
       "ファイルに書き込めませんでした。\n\r" + (dir / "none/game.ini") +
           "\n\r理由 : ファイルまたはフォルダが見つかりません。"},
      {"a folder removed as a file", [&] { RemoveFile(dir / "folder"); },
       "ファイルを削除できませんでした。\n\r" + (dir / "folder") +
           "\n\r理由 : 同じ名前のフォルダがあります。"},
      {"a rename onto a name taken", [&] { RenameFile(dir / "folder", dir / "folder"); },
       "ファイルの名前を変更できませんでした。\n\r" + (dir / "folder") +
           "\n\r理由 : 同じ名前のファイルが既にあります。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.fail();
      ADD_FAILURE() << "no failure";
    } catch (const FileError& error) {
      EXPECT_EQ(PlayerText(error), c.text);
      EXPECT_EQ(std::string(error.what()).rfind("Cannot ", 0), 0u) << error.what();
    }
  }
  // Words of its own where no errno value says why; other errors as they are.
  EXPECT_EQ(
      PlayerText(FileError("Cannot read \"x\".", 0, FileAction::Read, "/g/x", "壊れています。")),
      "ファイルを読み込めませんでした。\n\r/g/x\n\r理由 : 壊れています。");
  EXPECT_EQ(PlayerText(std::invalid_argument("'abc' is not a valid integer value")),
            "'abc' is not a valid integer value");
}

// A file under /proc states a size of 0 but may hold megabytes: the limit holds while reading.
TEST(FilesTest, TheLimitHoldsWhileReading) {
  const std::string path = "/proc/kallsyms";
  if (CheckWholeFile(path) != ReadStatus::Ok) GTEST_SKIP() << path << " cannot be read here";
  std::string bytes;
  std::string error;
  ASSERT_EQ(ReadWholeFile(path, bytes, &error), ReadStatus::Ok) << error;
  if (bytes.size() <= std::size_t{1} << 20) GTEST_SKIP() << path << " holds less than 1 MB";
  EXPECT_EQ(ReadWholeFile(path, bytes, &error, std::size_t{1} << 20), ReadStatus::Unreadable);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(error, CannotOpenText(path, "File larger than 1 MB"));
}

TEST(FilesTest, AFileThatOpensButCannotBeReadIsUnreadable) {
  // Address 0 of the process is never mapped, so reading there fails.
  std::string bytes = "left over";
  std::string error;
  EXPECT_EQ(ReadWholeFile("/proc/self/mem", bytes, &error), ReadStatus::Unreadable);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(error, CannotOpenText("/proc/self/mem", EIO));
}

TEST(FilesTest, AppendingMakesTheFileAndAddsAtItsEnd) {
  const test::TempDir dir;
  AppendToFile(dir / "log", "one\n");
  AppendToFile(dir / "log", "");
  AppendToFile(dir / "log", "two\n");
  EXPECT_EQ(test::ReadFile(dir / "log"), "one\ntwo\n");
  std::filesystem::create_directory(dir / "folder");
  try {
    AppendToFile(dir / "folder", "x");
    ADD_FAILURE() << "appended to a folder";
  } catch (const FileError& error) {
    EXPECT_EQ(PlayerText(error), "ファイルに書き込めませんでした。\n\r" + (dir / "folder") +
                                     "\n\r理由 : 同じ名前のフォルダがあります。");
  }
}

// A link where the program keeps a file of its own may lead into a save or out of the game:
// neither the append nor the unlinked read goes through it, whether its target is there or not.
TEST(FilesTest, AppendAndTheUnlinkedReadNeverGoThroughALink) {
  const test::TempDir dir;
  test::WriteFile(dir / "001.sav", "save");
  std::filesystem::create_symlink(dir / "001.sav", dir / "to-save");
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  for (const char* link : {"to-save", "dangling"}) {
    SCOPED_TRACE(link);
    EXPECT_THROW(AppendToFile(dir / link, "S003=\"x\"\n"), FileError);
    std::string bytes = "left";
    std::optional<FileError> failure;
    EXPECT_EQ(ReadWholeFileNotLinked(dir / link, bytes, failure), ReadStatus::Missing);
    EXPECT_EQ(bytes, "");
  }
  EXPECT_EQ(test::ReadFile(dir / "001.sav"), "save");
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
  std::string bytes;
  std::optional<FileError> failure;
  EXPECT_EQ(ReadWholeFileNotLinked(dir / "001.sav", bytes, failure), ReadStatus::Ok);
  EXPECT_EQ(bytes, "save");
}

}  // namespace
}  // namespace murek::platform
