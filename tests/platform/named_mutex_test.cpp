#include "platform/named_mutex.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/files.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

using test::ScopedEnv;

class Pipe {
 public:
  Pipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int ReadEnd() const { return fds_[0]; }
  int WriteEnd() const { return fds_[1]; }
  void CloseRead() { Close(fds_[0]); }
  void CloseWrite() { Close(fds_[1]); }
  // One byte, or false at end of file.
  bool ReadByte() {
    char byte;
    return read(fds_[0], &byte, 1) == 1;
  }
  void WriteByte() {
    const char byte = 'x';
    if (write(fds_[1], &byte, 1) != 1) throw std::runtime_error("pipe write failed");
  }

 private:
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  int fds_[2];
};

constexpr const char* kName = "vivirerezev";

class NamedMutexTest : public ::testing::Test {
 protected:
  test::TempDir runtimeDir_;
  ScopedEnv env_{"XDG_RUNTIME_DIR", runtimeDir_.Path().c_str()};
};

TEST_F(NamedMutexTest, SecondAcquireFailsUntilTheFirstIsDestroyed) {
  std::optional<NamedMutex> first = NamedMutex::TryAcquire(kName);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(NamedMutex::TryAcquire(kName).has_value());
  EXPECT_TRUE(NamedMutex::TryAcquire("other").has_value());

  first.reset();
  EXPECT_TRUE(NamedMutex::TryAcquire(kName).has_value());
}

TEST_F(NamedMutexTest, LockFileIsPrivateAndInTheRuntimeFolder) {
  EXPECT_EQ(NamedMutex::LockPath(kName), runtimeDir_ / "vivirerezev.lock");
  const std::optional<NamedMutex> mutex = NamedMutex::TryAcquire(kName);
  ASSERT_TRUE(mutex.has_value());
  struct stat info {};
  ASSERT_EQ(stat((runtimeDir_ / "vivirerezev.lock").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(NamedMutexTest, MovingKeepsTheLockAndAssigningReleasesTheOldOne) {
  std::optional<NamedMutex> source = NamedMutex::TryAcquire(kName);
  ASSERT_TRUE(source.has_value());
  std::optional<NamedMutex> moved(std::move(*source));
  source.reset();  // The moved-from object must not release the lock.
  EXPECT_FALSE(NamedMutex::TryAcquire(kName).has_value());

  std::optional<NamedMutex> other = NamedMutex::TryAcquire("other");
  ASSERT_TRUE(other.has_value());
  *moved = std::move(*other);  // Drops the first lock, takes over "other".
  EXPECT_TRUE(NamedMutex::TryAcquire(kName).has_value());
  EXPECT_FALSE(NamedMutex::TryAcquire("other").has_value());
}

TEST_F(NamedMutexTest, ChildHoldsTheLockWhileAliveAndReleasesItWhenItDies) {
  struct Case {
    const char* label;
    bool killed;  // Else the child calls _exit while still holding the lock.
  };
  for (const Case& c : {Case{"killed", true}, Case{"exits", false}}) {
    SCOPED_TRACE(c.label);
    Pipe locked;
    Pipe go;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::optional<NamedMutex> mutex = NamedMutex::TryAcquire(kName);
      if (!mutex) _exit(2);
      locked.WriteByte();
      go.ReadByte();
      _exit(0);
    }
    locked.CloseWrite();
    go.CloseRead();
    ASSERT_TRUE(locked.ReadByte()) << "child could not take the lock";
    EXPECT_FALSE(NamedMutex::TryAcquire(kName).has_value());

    if (c.killed) {
      kill(child, SIGKILL);
    } else {
      go.WriteByte();
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(NamedMutex::TryAcquire(kName).has_value());
  }
}

TEST_F(NamedMutexTest, AStartedProgramDoesNotInheritTheLock) {
  std::optional<NamedMutex> mutex = NamedMutex::TryAcquire(kName);
  ASSERT_TRUE(mutex.has_value());
  Pipe execed;  // Close-on-exec: end of file once the child has exec'd.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl("/bin/sleep", "/bin/sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  execed.CloseWrite();
  EXPECT_FALSE(execed.ReadByte());

  mutex.reset();
  EXPECT_TRUE(NamedMutex::TryAcquire(kName).has_value());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST(NamedMutexPathTest, UsesTheRuntimeFolderElseTmpWithTheUserId) {
  const std::string name = "murek-test-" + std::to_string(getpid());
  const std::string fallback = "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(value == nullptr ? "unset" : "empty");
    const ScopedEnv env("XDG_RUNTIME_DIR", value);
    EXPECT_EQ(NamedMutex::LockPath(name), fallback);
    std::optional<NamedMutex> mutex = NamedMutex::TryAcquire(name);
    ASSERT_TRUE(mutex.has_value());
    EXPECT_EQ(access(fallback.c_str(), F_OK), 0);
    EXPECT_FALSE(NamedMutex::TryAcquire(name).has_value());
    mutex.reset();
    unlink(fallback.c_str());
  }
  const ScopedEnv env("XDG_RUNTIME_DIR", "/run/user/1000");
  EXPECT_EQ(NamedMutex::LockPath(name), "/run/user/1000/" + name + ".lock");
}

class NamedMutexFallbackTest : public ::testing::Test {
 protected:
  ~NamedMutexFallbackTest() override { std::filesystem::remove(fallback_); }

  const std::string name_ = "murek-test-" + std::to_string(getpid());
  const std::string fallback_ = NamedMutex::FallbackLockPath(name_);
  test::TempDir dir_;
};

TEST_F(NamedMutexFallbackTest, ARuntimeFolderWithoutRoomForTheLockFallsBackToTmp) {
  EXPECT_EQ(fallback_, "/tmp/" + name_ + "-" + std::to_string(getuid()) + ".lock");
  test::WriteFile(dir_ / "file", "");
  std::filesystem::create_directories(dir_ / ("taken/" + name_ + ".lock"));
  const struct {
    const char* label;
    std::string runtimeDir;
  } cases[] = {{"missing folder", dir_ / "missing"},
               {"a file, no folder", dir_ / "file"},
               {"a folder where the lock file goes", dir_ / "taken"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ScopedEnv env("XDG_RUNTIME_DIR", c.runtimeDir.c_str());
    std::optional<NamedMutex> mutex = NamedMutex::TryAcquire(name_);
    ASSERT_TRUE(mutex.has_value());
    EXPECT_EQ(access(fallback_.c_str(), F_OK), 0);
    // Held there, the mutex is held: no error.
    EXPECT_FALSE(NamedMutex::TryAcquire(name_).has_value());
    mutex.reset();
    EXPECT_TRUE(NamedMutex::TryAcquire(name_).has_value());
    std::filesystem::remove(fallback_);
  }
}

TEST_F(NamedMutexFallbackTest, AMutexThatCanBeTakenNowhereSaysWhereAndWhy) {
  const std::string runtimeLock = dir_ / ("missing/" + name_ + ".lock");
  const ScopedEnv env("XDG_RUNTIME_DIR", (dir_ / "missing").c_str());
  const struct {
    const char* label;
    std::function<void()> block;  // makes the fallback unusable
    int errorNumber;
  } cases[] = {
      {"a folder in the way", [&] { std::filesystem::create_directory(fallback_); }, EISDIR},
      // Another user may have put a link there.
      {"a link in the way", [&] { std::filesystem::create_symlink(dir_ / "target", fallback_); },
       ELOOP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.block();
    try {
      NamedMutex::TryAcquire(name_);
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot lock \"" + runtimeLock + "\". " +
                                               std::strerror(ENOENT) + " (open)\n" +
                                               "Cannot lock \"" + fallback_ + "\". " +
                                               std::strerror(c.errorNumber) + " (open)");
      EXPECT_EQ(error.ErrorNumber(), c.errorNumber);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "target")) << "followed the link";
    std::filesystem::remove(fallback_);
  }
}

}  // namespace
}  // namespace murek::platform
