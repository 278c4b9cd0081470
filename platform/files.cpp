#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace murek::platform {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

ReadStatus Fail(const std::string& path, std::string* error, int errorNumber) {
  if (error != nullptr) *error = CannotOpenText(path, errorNumber);
  return ReadStatus::Unreadable;
}

// Whether a path that `open` refused with `openError` counts as missing: a name that is not
// there, and also one that cannot be looked at or is a folder.
bool MissingAfter(const std::string& path, int openError) {
  if (openError == ENOENT || openError == ENOTDIR) return true;
  struct stat info {};
  return stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode);
}

}  // namespace

std::string CannotOpenText(const std::string& path, int errorNumber) {
  return "Cannot open file \"" + path + "\". " + std::strerror(errorNumber);
}

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, std::string* error) {
  bytes.clear();
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    const int openError = errno;
    return MissingAfter(path, openError) ? ReadStatus::Missing : Fail(path, error, openError);
  }
  struct stat info {};
  if (fstat(file.Get(), &info) != 0) return Fail(path, error, errno);
  if (S_ISDIR(info.st_mode)) return ReadStatus::Missing;
  // The size is a hint only: files under /proc report 0 and pipes have none.
  bytes.resize(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2 + 4096);
    const ssize_t got = read(file.Get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      bytes.clear();
      return Fail(path, error, errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return ReadStatus::Ok;
}

}  // namespace murek::platform
