#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

using test::ReadFile;
using test::TempDir;

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

mode_t PermissionsOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Runs `write` with files limited to `limit` bytes and SIGXFSZ ignored, so that writing
// past the limit fails with EFBIG; restores both before returning the error text.
template <typename Write>
std::optional<std::string> WithFileSizeLimit(rlim_t limit, Write write) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  struct sigaction ignore {};
  struct sigaction oldAction {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &oldAction);
  rlimit lowered = old;
  lowered.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &lowered);
  std::optional<std::string> error;
  try {
    write();
  } catch (const FileError& e) {
    error = e.what();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &oldAction, nullptr);
  return error;
}

TEST(AtomicFileTest, WritesNewReplacedAndEmptyFiles) {
  const TempDir dir;
  const std::string path = dir / "game.ini";
  const struct {
    const char* name;
    std::string bytes;
  } writes[] = {
      {"new file", "first\r\n"},
      {"replaced by longer", std::string(100000, 'x')},
      {"replaced by shorter", "short"},
      {"replaced by empty", ""},
      {"binary bytes", std::string("\0\xFF\r\n\x83\x5C", 6)},
  };
  for (const auto& write : writes) {
    SCOPED_TRACE(write.name);
    WriteFileAtomic(path, write.bytes);
    EXPECT_EQ(ReadFile(path), write.bytes);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"game.ini"});
  }
}

TEST(AtomicFileTest, NewFileGetsTheModeOfAnyNewFile) {
  const TempDir dir;
  test::WriteFile(dir / "reference", "");
  WriteFileAtomic(dir / "new", "data");
  EXPECT_EQ(PermissionsOf(dir / "new"), PermissionsOf(dir / "reference"));
}

TEST(AtomicFileTest, ReplacedFileKeepsItsPermissionBits) {
  const TempDir dir;
  const std::string path = dir / "save01.dat";
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}}) {
    SCOPED_TRACE(mode);
    test::WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    WriteFileAtomic(path, "new");
    EXPECT_EQ(PermissionsOf(path), mode);
  }
}

TEST(AtomicFileTest, FailedWriteLeavesOldFileWholeAndNoTemporaryFile) {
  const TempDir dir;
  const std::string path = dir / "mesflag.mfg";
  const std::string old = "old content\r\n";
  test::WriteFile(path, old);

  const auto error = WithFileSizeLimit(64, [&] { WriteFileAtomic(path, std::string(4096, 'n')); });

  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find(path), std::string::npos) << *error;
  EXPECT_NE(error->find("too large"), std::string::npos) << *error;
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"mesflag.mfg"});
}

TEST(AtomicFileTest, FailedRenameOverAFolderLeavesItAndNoTemporaryFile) {
  const TempDir dir;
  const std::string folder = dir / "save";
  test::WriteFile(folder + "/inside", "kept");

  try {
    WriteFileAtomic(folder, "data");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(folder), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFile(folder + "/inside"), "kept");
  EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"save"});
}

// The id of a process that the kernel killed in the middle of writing `path`, or 0.
pid_t KilledWriter(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_DFL);
    WriteFileAtomic(path, std::string(4096, 'x'));
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ ? child : 0;
}

TEST(AtomicFileTest, LeftoversOfKilledWritersGoAndEveryOtherFileStays) {
  const TempDir dir;
  const pid_t killed = KilledWriter(dir / "usermemo.txt");
  ASSERT_NE(killed, 0);
  ASSERT_EQ(Entries(dir.Path()).size(), 1u) << "the killed writer left no file";
  const std::string dead = std::to_string(killed);
  const std::string alive = std::to_string(getppid());
  const std::vector<std::string> leftovers = {".murek-write:" + dead + ":0123abcd",
                                              ".murek-write:" + dead + ":ffffffff"};
  const std::vector<std::string> kept = {
      ".murek-write:" + alive + ":0123abcd",  // a write in progress
      ".murek-write:" + dead + ":0123abc",
      ".murek-write:" + dead + ":0123abcde",
      ".murek-write:" + dead + ":0123ABCD",
      ".murek-write:" + dead + ":0123abcg",
      ".murek-write:0" + dead + ":0123abcd",
      ".murek-write::0123abcd",
      ".murek-write:x:0123abcd",
      "murek-write:" + dead + ":0123abcd",
      ".murek-write:" + dead + ":0123abcd~",
      ".murek-write:" + dead,
      "game.ini.tmp0123abcd",
      "mesflag.mfg"};
  for (const auto& name : leftovers) test::WriteFile(dir / name, "left");
  for (const auto& name : kept) test::WriteFile(dir / name, "kept");
  test::WriteFile(dir / "save/.murek-write:" + dead + ":0123abcd", "another folder");

  WriteFileAtomic(dir / "game.ini", "new");

  std::vector<std::string> expected = kept;
  expected.push_back("game.ini");
  expected.push_back("save");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(dir.Path()), expected);
  for (const auto& name : kept) EXPECT_EQ(ReadFile(dir / name), "kept") << name;
  EXPECT_EQ(Entries(dir / "save").size(), 1u);
}

TEST(AtomicFileTest, MissingFolderIsAnError) {
  const TempDir dir;
  EXPECT_THROW(WriteFileAtomic(dir / "missing/game.ini", "data"), FileError);
  EXPECT_TRUE(Entries(dir.Path()).empty());
}

}  // namespace
}  // namespace murek::platform
