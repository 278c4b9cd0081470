#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/file_changes.h"
#include "platform/files.h"

namespace murek::platform {
namespace {

[[noreturn]] void Fail(FileAction action, const char* words, const std::string& path,
                       int errorNumber, const std::string& shown) {
  throw FileError(
      std::string("Cannot ") + words + " \"" + shown + "\". " + std::strerror(errorNumber),
      errorNumber, action, path);
}

[[noreturn]] void Fail(FileAction action, const char* words, const std::string& path,
                       int errorNumber) {
  Fail(action, words, path, errorNumber, path);
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// `entry` of the open folder `dir`. The file system's type hint saves a stat for everything
// but links and entries of file systems that give no hint.
FolderEntry EntryOf(DIR* dir, const dirent& entry) {
  FolderEntry result{entry.d_name, entry.d_type == DT_DIR, entry.d_type == DT_LNK,
                     entry.d_type == DT_REG};
  struct stat info {};
  if (entry.d_type == DT_UNKNOWN &&
      fstatat(dirfd(dir), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
    result.folder = S_ISDIR(info.st_mode);
    result.link = S_ISLNK(info.st_mode);
    result.regular = S_ISREG(info.st_mode);
  }
  if (result.link) {
    const bool target = fstatat(dirfd(dir), entry.d_name, &info, 0) == 0;
    result.folder = target && S_ISDIR(info.st_mode);
    result.regular = target && S_ISREG(info.st_mode);
  }
  return result;
}

}  // namespace

PathKind KindOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return PathKind::Missing;
  return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::File;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{
      static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
      static_cast<long long>(info.st_size),
      static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

namespace {

void MakeFolder(const std::string& path, mode_t mode) {
  if (mkdir(path.c_str(), mode) == 0) return;
  const int errorNumber = errno;
  if (errorNumber == EEXIST && KindOf(path) == PathKind::Folder) return;
  Fail(FileAction::CreateFolder, "create folder", path, errorNumber);
}

}  // namespace

void MakeFolder(const std::string& path) { MakeFolder(path, 0777); }

std::optional<std::string> UserScratchFolder() {
  const auto set = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    // A relative one is no folder of the user's.
    if (value == nullptr || *value != '/') return std::nullopt;
    std::string folder(value);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  };
  // The owner's alone, as the XDG base folders are.
  constexpr mode_t kOwnerOnly = 0700;
  std::optional<std::string> base = set("XDG_RUNTIME_DIR");
  // The session makes the runtime folder; one it has not made is not the user's to make.
  if (base && KindOf(*base) != PathKind::Folder) base.reset();
  if (!base) {
    base = set("XDG_CACHE_HOME");
    if (!base) {
      const std::optional<std::string> home = set("HOME");
      if (!home) return std::nullopt;
      base = *home + "/.cache";
    }
    // A new account has none yet.
    MakeFolder(*base, kOwnerOnly);
  }
  const std::string folder = *base + "/murek/";
  MakeFolder(folder, kOwnerOnly);
  return folder;
}

std::vector<FolderEntry> ListFolder(const std::string& path) {
  const std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
  if (!dir) Fail(FileAction::ReadFolder, "read folder", path, errno);
  std::vector<FolderEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) Fail(FileAction::ReadFolder, "read folder", path, errno);
      return entries;
    }
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") entries.push_back(EntryOf(dir.get(), *entry));
  }
}

void RemoveFile(const std::string& path) {
  if (unlink(path.c_str()) == 0) {
    FileChanged(path);
  } else if (errno != ENOENT) {
    Fail(FileAction::Remove, "remove", path, errno);
  }
}

void RenameFile(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    Fail(FileAction::Rename, "rename", from, errno, from + "\" to \"" + to);
  }
  FileChanged(to);
}

void ClearReadOnly(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 ||
      chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) != 0) {
    Fail(FileAction::ChangeAttributes, "change the attributes of", path, errno);
  }
}

}  // namespace murek::platform
