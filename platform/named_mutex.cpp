#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace murek::platform {

std::string NamedMutex::LockPath(std::string_view name) {
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir != nullptr && *runtimeDir != '\0') {
    std::string folder(runtimeDir);
    if (folder.back() != '/') folder += '/';
    return folder + std::string(name) + ".lock";
  }
  return FallbackLockPath(name);
}

std::string NamedMutex::FallbackLockPath(std::string_view name) {
  return "/tmp/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
}

std::optional<NamedMutex> NamedMutex::TryAcquire(std::string_view name) {
  std::vector<std::string> paths{LockPath(name)};
  if (paths.front() != FallbackLockPath(name)) paths.push_back(FallbackLockPath(name));
  std::string why;
  int errorNumber = 0;
  for (const std::string& path : paths) {
    // Not through a link: /tmp is everyone's.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    const char* step = "open";
    errorNumber = errno;
    if (fd >= 0) {
      NamedMutex mutex(fd);  // Closes the file unless it is returned.
      int result;
      do {
        result = flock(fd, LOCK_EX | LOCK_NB);
      } while (result != 0 && errno == EINTR);
      if (result == 0) return mutex;
      if (errno == EWOULDBLOCK) return std::nullopt;
      step = "flock";
      errorNumber = errno;
    }
    if (!why.empty()) why += '\n';
    why += "Cannot lock \"" + path + "\". " + std::strerror(errorNumber) + " (" + step + ")";
  }
  throw FileError(why, errorNumber, FileAction::Lock, paths.back());
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

NamedMutex::~NamedMutex() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace murek::platform
