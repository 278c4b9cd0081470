// A system-wide named mutex: an exclusive flock on a lock file in the user's runtime folder.
// The kernel drops the lock when the holder exits, crashed or not, so a stale lock file is
// harmless; the file itself is never removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace murek::platform {

class NamedMutex {
 public:
  // Takes the mutex without waiting; nothing when another holder has it (or the lock file
  // cannot be opened). Held until the returned object is destroyed.
  static std::optional<NamedMutex> TryAcquire(std::string_view name);

  // "$XDG_RUNTIME_DIR/<name>.lock", or "/tmp/<name>-<uid>.lock" when that is unset or empty.
  static std::string LockPath(std::string_view name);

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
