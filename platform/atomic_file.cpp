/*
 * Writes and copies files by way of a temporary file beside the target, then renames it over the
 * target, so readers see either the old file or the whole new one. WriteFileAtomic and
 * CopyFileAtomic follow the same order on a TempFile: create with a unique name, set the mode,
 * write, sync and close, rename, then sync the folder. The temporary name carries the writer's
 * process id, which lets RemoveLeftoverWrites tell files of dead writers from those of running
 * ones. Every failure throws FileError, and TempFile's destructor removes the temporary file
 * unless the rename happened.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "platform/file_changes.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace murek::platform {
namespace {

[[noreturn]] void Fail(const std::string& path, const char* step, int errorNumber) {
  throw FileError(
      "Cannot write file \"" + path + "\". " + std::strerror(errorNumber) + " (" + step + ")",
      errorNumber, FileAction::Write, path);
}

// "a/b/c" gives "a/b", "/c" gives "/" and a bare "c" gives ".", so the temporary file always lands
// in the target's own folder, where rename cannot cross file systems.
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Temporary files are named ".murek-write:<pid>:<8 lower-case hex digits>". No name the
// system gives a file holds a ':', a drive on Windows, so none can be taken for one.
constexpr std::string_view kTempPrefix = ".murek-write:";

// The process id in a temporary file's name; nothing when `name` is not one.
std::optional<pid_t> WriterOf(std::string_view name) {
  // ".murek-write:1234:00ab12cd" passes every check below and yields 1234; any other shape yields
  // nothing, so no other file is ever taken for a leftover.
  if (!name.starts_with(kTempPrefix)) return std::nullopt;
  name.remove_prefix(kTempPrefix.size());
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view pid = name.substr(0, colon);
  const std::string_view random = name.substr(colon + 1);
  const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  if (random.size() != 8 || !std::all_of(random.begin(), random.end(), isHex)) {
    return std::nullopt;
  }
  pid_t value = 0;
  const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), value);
  // A leading zero is refused so that each process id has exactly one spelling, as std::to_string
  // writes it in TempFile.
  if (pid.empty() || pid.front() == '0' || error != std::errc() || end != pid.data() + pid.size() ||
      value <= 0) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

void RemoveLeftoverWrites(const std::string& folder) {
  std::vector<FolderEntry> entries;
  try {
    entries = ListFolder(folder);
  } catch (const FileError&) {
    return;  // the write itself says why the folder cannot be used
  }
  for (const FolderEntry& entry : entries) {
    if (IsLeftoverWrite(entry.name)) unlink((folder + "/" + entry.name).c_str());
  }
}

bool IsLeftoverWrite(std::string_view name) {
  const std::optional<pid_t> writer = WriterOf(name);
  // Signal 0 only tests for the process; only ESRCH, no such process, marks the file as left over,
  // so a writer that is alive, even one this process may not signal, keeps its file.
  return writer && kill(*writer, 0) != 0 && errno == ESRCH;
}

namespace {

// The new content under a unique name beside the target; removed unless it was renamed
// over the target.
class TempFile {
 public:
  explicit TempFile(const std::string& target) : target_(target) {
    std::random_device random;
    const std::string folder = FolderOf(target);
    const std::string prefix = folder + "/" + std::string(kTempPrefix) + std::to_string(getpid());
    // O_EXCL makes creation fail on an existing name, so a clash with another writer's file is
    // retried with a new random suffix; any other error ends the attempt at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, ":%08x", static_cast<unsigned>(random()));
      path_ = prefix + suffix;
      // 0666 lets the umask decide, as for any new file.
      fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) return;
      if (errno != EEXIST) Fail(target_, "create", errno);
    }
    Fail(target_, "create", EEXIST);
  }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!renamed_) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  void KeepModeOfTarget() {
    struct stat info {};
    // Only an existing regular target passes its bits on, setuid, setgid and sticky included; for
    // a new target the umask-derived mode of the open stays.
    if (stat(target_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    SetMode(info.st_mode & 07777);
  }

  void SetMode(mode_t mode) {
    if (fchmod(fd_, mode) != 0) Fail(target_, "chmod", errno);
  }

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) Fail(target_, "write", errno);
      // A write that returns 0 would loop forever, so it is reported as a full disk.
      if (written == 0) Fail(target_, "write", ENOSPC);
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  void SyncAndClose() {
    if (fsync(fd_) != 0) Fail(target_, "fsync", errno);
    // The descriptor is cleared before close so that the destructor never closes it a second time,
    // even when close fails.
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Fail(target_, "close", errno);
  }

  void RenameOverTarget() {
    if (rename(path_.c_str(), target_.c_str()) != 0) Fail(target_, "rename", errno);
    // Set only after a successful rename, so the destructor then leaves the file that now carries
    // the target's name.
    renamed_ = true;
  }

 private:
  const std::string& target_;
  std::string path_;
  int fd_ = -1;
  bool renamed_ = false;
};

void SyncFolderOf(const std::string& target) {
  const int fd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail(target, "open folder", errno);
  const int result = fsync(fd);
  // Saved before close, which may overwrite errno.
  const int errorNumber = errno;
  close(fd);
  // Some file systems cannot sync a folder at all; that is no failure of this write.
  if (result != 0 && errorNumber != EINVAL) Fail(target, "fsync folder", errorNumber);
}

// The source of a copy, open for reading; only a regular file, and never waiting for a FIFO.
class SourceFile {
 public:
  explicit SourceFile(const std::string& path) : path_(path) {
    // O_NONBLOCK keeps open from waiting for a writer when the path is a FIFO; the type check
    // below then refuses it.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) throw FileError(CannotOpenText(path, errno), errno, FileAction::Read, path);
    if (fstat(fd_, &info_) != 0) Fail("stat", errno);
    if (!S_ISREG(info_.st_mode)) {
      close(fd_);
      throw FileError(CannotOpenText(path, "Not a regular file."), 0, FileAction::Read, path,
                      "通常のファイルではありません。");
    }
  }
  ~SourceFile() { close(fd_); }
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  mode_t Mode() const { return info_.st_mode; }

  // The next piece into `buffer`; empty at the end.
  std::string_view Read(std::vector<char>& buffer) const {
    for (;;) {
      const ssize_t got = read(fd_, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) Fail("read", errno);
      return {buffer.data(), static_cast<std::size_t>(got)};
    }
  }

 private:
  [[noreturn]] void Fail(const char* step, int errorNumber) const {
    throw FileError(
        "Cannot read file \"" + path_ + "\". " + std::strerror(errorNumber) + " (" + step + ")",
        errorNumber, FileAction::Read, path_);
  }

  const std::string& path_;
  int fd_ = -1;
  struct stat info_ {};
};

}  // namespace

void WriteFileAtomic(const std::string& nativePath, std::string_view bytes) {
  RemoveLeftoverWrites(FolderOf(nativePath));
  TempFile temp(nativePath);
  temp.KeepModeOfTarget();
  temp.Write(bytes);
  temp.SyncAndClose();
  temp.RenameOverTarget();
  FileChanged(nativePath);
  SyncFolderOf(nativePath);
}

void CopyFileAtomic(const std::string& sourcePath, const std::string& targetPath,
                    const std::function<bool()>& stopRequested) {
  const SourceFile source(sourcePath);
  TempFile temp(targetPath);
  // Masking with 0777 drops setuid, setgid and sticky; a read-only source still gives a target its
  // owner can write.
  temp.SetMode((source.Mode() & 0777) | S_IWUSR);
  std::vector<char> buffer(1 << 16);
  for (std::string_view piece = source.Read(buffer); !piece.empty(); piece = source.Read(buffer)) {
    temp.Write(piece);
    // Asked after each piece has been written; the exception unwinds through TempFile, whose
    // destructor removes the partial copy.
    if (stopRequested && stopRequested()) {
      throw CopyStopped("Copy to \"" + targetPath + "\" stopped.");
    }
  }
  temp.SyncAndClose();
  temp.RenameOverTarget();
  FileChanged(targetPath);
  SyncFolderOf(targetPath);
}

}  // namespace murek::platform
