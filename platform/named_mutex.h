// A system-wide named mutex: an exclusive flock on a lock file in the user's runtime folder,
// or in /tmp when the runtime folder is unset or no lock file can be made there. The kernel
// drops the lock when the holder exits, crashed or not, so a stale lock file is harmless;
// the file itself is never removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace murek::platform {

class NamedMutex {
 public:
  // Takes the mutex without waiting; nothing when another holder has it. Held until the
  // returned object is destroyed. Throws FileError, naming each lock file tried and why it
  // failed, when the mutex can be taken nowhere.
  static std::optional<NamedMutex> TryAcquire(std::string_view name);

  // "$XDG_RUNTIME_DIR/<name>.lock", or FallbackLockPath when that is unset or empty.
  static std::string LockPath(std::string_view name);
  // "/tmp/<name>-<uid>.lock".
  static std::string FallbackLockPath(std::string_view name);

  NamedMutex(NamedMutex&& other) noexcept;
  NamedMutex& operator=(NamedMutex&& other) noexcept;
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;
  ~NamedMutex();

 private:
  explicit NamedMutex(int fd) : fd_(fd) {}

  int fd_;
};

}  // namespace murek::platform
