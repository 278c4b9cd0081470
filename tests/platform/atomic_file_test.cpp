/*
 * Tests WriteFileAtomic and CopyFileAtomic on real files in temporary folders: content replaced
 * whole, permission bits kept or derived, and failures that leave the old file and no temporary
 * entry behind. Write failures are forced by lowering RLIMIT_FSIZE, either with SIGXFSZ ignored so
 * the write returns an error and throws FileError, or in a forked child left to be killed by the
 * signal. The child's leftover temporary file checks that a later write in the same folder removes
 * dead writers' files, while names that differ from that pattern in any part stay.
 */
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

using test::Entries;
using test::ReadFile;
using test::TempDir;

mode_t PermissionsOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  // Keeps the permission bits with setuid, setgid and sticky, dropping the file type bits.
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
  // Without ignoring SIGXFSZ, the kernel would kill the test process on the first write past the
  // limit instead of failing it.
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
  // The limit is raised again before the signal's old action comes back, so no later write can
  // trigger it.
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
  // Every write goes to the same path; the folder listing after each one shows no temporary file
  // survived, and the shorter writes check that old content is not left past the new end.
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
  // A new file gets the same mode as a file just created by test::WriteFile in the same folder.
  EXPECT_EQ(PermissionsOf(dir / "new"), PermissionsOf(dir / "reference"));
}

TEST(AtomicFileTest, ReplacedFileKeepsItsPermissionBits) {
  const TempDir dir;
  const std::string path = dir / "save01.dat";
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}}) {
    SCOPED_TRACE(mode);
    test::WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    // Replacing must carry the old file's mode over to the new content.
    WriteFileAtomic(path, "new");
    EXPECT_EQ(PermissionsOf(path), mode);
  }
}

TEST(AtomicFileTest, FailedWriteLeavesOldFileWholeAndNoTemporaryFile) {
  const TempDir dir;
  const std::string path = dir / "mesflag.mfg";
  const std::string old = "old content\r\n";
  test::WriteFile(path, old);

  // 4096 bytes against a 64-byte limit fails part way through the write.
  const auto error = WithFileSizeLimit(64, [&] { WriteFileAtomic(path, std::string(4096, 'n')); });

  ASSERT_TRUE(error.has_value());
  // The error names the path and reports the size failure.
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
    // A folder as target must fail without replacing it or touching its contents.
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
    // Only the child gets the 64-byte limit, and SIGXFSZ is reset to its default so the kernel
    // kills it mid-write, leaving its temporary file behind.
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_DFL);
    WriteFileAtomic(path, std::string(4096, 'x'));
    // _exit skips the test framework's teardown in the child.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Only a death by SIGXFSZ counts; any other ending returns 0 and fails the test.
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ ? child : 0;
}

TEST(AtomicFileTest, LeftoversOfKilledWritersGoAndEveryOtherFileStays) {
  const TempDir dir;
  const pid_t killed = KilledWriter(dir / "usermemo.txt");
  ASSERT_NE(killed, 0);
  // One entry means the killed child's temporary file is there to be cleaned up.
  ASSERT_EQ(Entries(dir.Path()).size(), 1u) << "the killed writer left no file";
  const std::string dead = std::to_string(killed);
  // The test's parent process is alive, so a file named with its id stands for a write in
  // progress.
  const std::string alive = std::to_string(getppid());
  const std::vector<std::string> leftovers = {".murek-write:" + dead + ":0123abcd",
                                              ".murek-write:" + dead + ":ffffffff"};
  // Each kept name misses the leftover pattern in one point: a live id, 7 or 9 digits, uppercase
  // or non-hex digits, a leading zero, an empty or non-numeric id, no leading dot, a trailing
  // character, no suffix, or another naming scheme.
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
  // A matching leftover in a subfolder must stay, since only the written file's own folder is
  // cleaned.
  test::WriteFile(dir / "save/.murek-write:" + dead + ":0123abcd", "another folder");

  WriteFileAtomic(dir / "game.ini", "new");

  std::vector<std::string> expected = kept;
  expected.push_back("game.ini");
  expected.push_back("save");
  std::sort(expected.begin(), expected.end());
  // The killed child's real leftover is gone too, since it is in neither list.
  EXPECT_EQ(Entries(dir.Path()), expected);
  for (const auto& name : kept) EXPECT_EQ(ReadFile(dir / name), "kept") << name;
  EXPECT_EQ(Entries(dir / "save").size(), 1u);
}

TEST(AtomicFileTest, MissingFolderIsAnError) {
  const TempDir dir;
  // A missing folder throws and creates nothing in the parent.
  EXPECT_THROW(WriteFileAtomic(dir / "missing/game.ini", "data"), FileError);
  EXPECT_TRUE(Entries(dir.Path()).empty());
}

TEST(AtomicFileCopyTest, CopiesNewAndReplacedFilesWhole) {
  const TempDir dir;
  const std::string source = dir / "update/a.dat";
  const std::string target = dir / "game/a.dat";
  test::WriteFile(target, "old");
  const struct {
    const char* name;
    std::string bytes;
  } copies[] = {
      {"short", "new\r\n"},
      {"binary", std::string("\0\xFF\r\n\x83\x5C", 6)},
      {"several pieces", std::string(200001, 'p')},
      {"empty", ""},
  };
  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.name);
    test::WriteFile(source, copy.bytes);
    CopyFileAtomic(source, target);
    EXPECT_EQ(ReadFile(target), copy.bytes);
    // The source must be left unchanged by the copy.
    EXPECT_EQ(ReadFile(source), copy.bytes);
    EXPECT_EQ(Entries(dir / "game"), std::vector<std::string>{"a.dat"});
  }
}

TEST(AtomicFileCopyTest, CopyIsWritableWithTheSourcesOtherBits) {
  const TempDir dir;
  const std::string source = dir / "source";
  const std::string target = dir / "target";
  const struct {
    mode_t source;
    std::optional<mode_t> oldTarget;
    mode_t copy;
  } cases[] = {
      {0644, std::nullopt, 0644}, {0444, std::nullopt, 0644}, {0400, std::nullopt, 0600},
      {0555, std::nullopt, 0755}, {0750, std::nullopt, 0750}, {04755, std::nullopt, 0755},
      {0644, 0444, 0644},         {0444, 0600, 0644},         {0755, 0644, 0755},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " over " + std::to_string(c.oldTarget.value_or(0)));
    // Both files are removed each round, so no old target lingers between cases and a read-only
    // source can be written again.
    std::filesystem::remove(target);
    if (c.oldTarget) {
      test::WriteFile(target, "old");
      ASSERT_EQ(chmod(target.c_str(), *c.oldTarget), 0);
    }
    std::filesystem::remove(source);
    test::WriteFile(source, "data");
    ASSERT_EQ(chmod(source.c_str(), c.source), 0);
    CopyFileAtomic(source, target);
    EXPECT_EQ(PermissionsOf(target), c.copy);
    EXPECT_EQ(ReadFile(target), "data");
  }
}

TEST(AtomicFileCopyTest, FailedCopyLeavesTheOldFileWholeAndNoTemporaryFile) {
  const TempDir dir;
  test::WriteFile(dir / "from/large", std::string(4096, 'n'));
  test::WriteFile(dir / "from/folder/inside", "");
  ASSERT_EQ(mkfifo((dir / "from/fifo").c_str(), 0644), 0);
  const std::string target = dir / "to/target";
  const std::string old = "old content\r\n";
  const struct {
    const char* name;
    std::string source;
    std::string named;
    rlim_t sizeLimit;
  } cases[] = {
      {"missing source", dir / "from/missing", dir / "from/missing", RLIM_INFINITY},
      {"source is a folder", dir / "from/folder", dir / "from/folder", RLIM_INFINITY},
      {"source is a FIFO, not waited for", dir / "from/fifo", dir / "from/fifo", RLIM_INFINITY},
      {"target file system full", dir / "from/large", target, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(target, old);
    const auto error = WithFileSizeLimit(c.sizeLimit, [&] { CopyFileAtomic(c.source, target); });
    ASSERT_TRUE(error.has_value());
    // Source problems name the source path; the write failure names the target.
    EXPECT_NE(error->find(c.named), std::string::npos) << *error;
    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(Entries(dir / "to"), std::vector<std::string>{"target"});
  }
}

// A copy asked to stop between two pieces leaves the target as it was, whether there was one
// or not, and nothing of its own.
TEST(AtomicFileCopyTest, AStoppedCopyLeavesTheTargetAsItWasAndNoTemporaryFile) {
  const TempDir dir;
  test::WriteFile(dir / "from/large", std::string(5 << 16, 'n'));  // five pieces
  const std::string target = dir / "to/target";
  for (const bool old : {true, false}) {
    for (const int stopAfter : {1, 4, 5}) {
      SCOPED_TRACE(std::string(old ? "replacing" : "new") + ", stopped after piece " +
                   std::to_string(stopAfter));
      std::filesystem::remove_all(dir / "to");
      std::filesystem::create_directories(dir / "to");
      if (old) test::WriteFile(target, "old");
      int asked = 0;
      // The callback is asked once per piece and stops the copy on the stopAfter-th call, even
      // after the last piece.
      EXPECT_THROW(CopyFileAtomic(dir / "from/large", target, [&] { return ++asked == stopAfter; }),
                   CopyStopped);
      // Once the callback says stop it is not called again.
      EXPECT_EQ(asked, stopAfter);
      EXPECT_EQ(Entries(dir / "to"),
                old ? std::vector<std::string>{"target"} : std::vector<std::string>{});
      if (old) {
        EXPECT_EQ(ReadFile(target), "old");
      }
    }
  }
}

TEST(AtomicFileCopyTest, TargetThatIsAFolderStays) {
  const TempDir dir;
  test::WriteFile(dir / "source", "data");
  test::WriteFile(dir / "target/inside", "kept");
  // A folder as copy target throws FileError and keeps its contents, with no temporary file beside
  // it.
  EXPECT_THROW(CopyFileAtomic(dir / "source", dir / "target"), FileError);
  EXPECT_EQ(ReadFile(dir / "target/inside"), "kept");
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"source", "target"}));
}

}  // namespace
}  // namespace murek::platform
