#include "update/update_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace murek::update {
namespace {

// The path with every link resolved; nothing when some part of it is not there.
std::optional<std::string> RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                         &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

// Calls `visit` with each entry on the way from `root` (a native folder ending in '/') down
// to `path` inside it, the last one included.
template <typename Visit>
void ForEachStep(const std::string& root, const std::string& path, Visit visit) {
  for (std::size_t slash = path.find('/', root.size()); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (!visit(path.substr(0, slash), false)) return;
  }
  visit(path, true);
}

[[noreturn]] void Refuse(platform::FileAction action, const std::string& path, const char* why,
                         const char* reason) {
  throw platform::FileError("Cannot copy \"" + path + "\". " + why, 0, action, path, reason);
}

// A listed file is a regular file of the update's own: a link in update\, or in its place,
// may lead anywhere. `root` is the tool's folder, so the update's folder is looked at too.
void CheckSource(const std::string& root, const std::string& source) {
  ForEachStep(root, source, [&](const std::string& step, bool last) {
    struct stat info {};
    // A missing file is the copy's to report.
    if (lstat(step.c_str(), &info) != 0) return false;
    if (S_ISLNK(info.st_mode)) {
      Refuse(platform::FileAction::Read, source, "A link is no file of the update.",
             "リンクはコピーできません。");
    }
    if (last && !S_ISREG(info.st_mode)) {
      Refuse(platform::FileAction::Read, source, "Not a regular file.",
             "通常のファイルではありません。");
    }
    return true;
  });
}

// No folder on the way to the destination leads out of the install folder: a link that does
// would let the update write anywhere. The file itself, should it be a link, is replaced, not
// followed.
void CheckDestination(const std::string& root, const std::string& destination) {
  const std::optional<std::string> realRoot = RealPath(root);
  ForEachStep(root, destination, [&](const std::string& step, bool last) {
    struct stat info {};
    // What is not there yet is made as a plain folder.
    if (last || lstat(step.c_str(), &info) != 0) return false;
    if (!S_ISLNK(info.st_mode)) return true;
    const std::optional<std::string> real = RealPath(step);
    if (!real) {
      Refuse(platform::FileAction::Write, destination,
             "A folder on the way is a link that leads nowhere.",
             "途中のフォルダがどこにもつながっていないリンクです。");
    }
    if (!realRoot || (*real != *realRoot && !real->starts_with(*realRoot + "/"))) {
      Refuse(platform::FileAction::Write, destination,
             "A folder on the way leads out of the install folder.",
             "途中のフォルダがゲームのフォルダの外を指しています。");
    }
    return true;
  });
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Makes the folder `path` inside `root`, the install folder open as `folder`, through that
// folder rather than by path: a folder moved away meanwhile is not made again at its old
// place. True when it was made, false for a folder already there.
bool MakeFolderIn(int folder, const std::string& root, const std::string& path) {
  const std::string inside = path.substr(root.size());
  if (mkdirat(folder, inside.c_str(), 0777) == 0) return true;
  const int errorNumber = errno;
  struct stat info {};
  if (errorNumber == EEXIST && fstatat(folder, inside.c_str(), &info, 0) == 0 &&
      S_ISDIR(info.st_mode)) {
    return false;
  }
  throw platform::FileError("Cannot create folder \"" + path + "\". " + std::strerror(errorNumber),
                            errorNumber, platform::FileAction::CreateFolder, path);
}

}  // namespace

UpdateFolders::UpdateFolders(platform::ProgramFolder toolFolder,
                             platform::ProgramFolder installFolder)
    : tool_(std::move(toolFolder), platform::PathResolver::Listing::ReadOnce),
      install_(std::move(installFolder), platform::PathResolver::Listing::ReadOnce),
      installEntry_(platform::StampOf(install_.Folder().native)) {
  // A folder without the right to read it is still one to write into.
  installFound_ = open(install_.Folder().native.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

UpdateFolders::~UpdateFolders() {
  if (installFound_ >= 0) close(installFound_);
}

int UpdateFolders::CheckedInstallFolder() const {
  const std::string& folder = install_.Folder().native;
  const std::optional<platform::FileStamp> entry = platform::StampOf(folder);
  struct stat found {};
  struct stat now {};
  // The same entry at the path, not a link put in its place, and through it the same folder.
  if (installFound_ < 0 || !entry || !installEntry_ || entry->device != installEntry_->device ||
      entry->inode != installEntry_->inode || fstat(installFound_, &found) != 0 ||
      stat(folder.c_str(), &now) != 0 || now.st_dev != found.st_dev || now.st_ino != found.st_ino) {
    throw InstallFolderGone("Cannot copy into \"" + folder +
                                "\". It is no longer the install folder found at the start: "
                                "moved, removed or replaced.",
                            0, platform::FileAction::Write, folder,
                            "インストール先のフォルダが移動または削除されました。");
  }
  return installFound_;
}

FileCopy UpdateFolders::Resolve(std::string_view line) const {
  if (const std::optional<std::string> fault = platform::PathResolver::FileNameFault(line)) {
    throw LineRefused("It names no file inside the update's folder and the game's. " + *fault);
  }
  // A line without a fault stays inside both folders.
  return FileCopy{*tool_.ResolveInside(SourceDir(), line),
                  *install_.ResolveInside(install_.Folder().system, line)};
}

std::string UpdateFolders::InstallFile(std::string_view name) const {
  return install_.Resolve(install_.Folder().system + std::string(name));
}

void UpdateFolders::NewRun() {
  tool_.ReadFoldersAgain();
  install_.ReadFoldersAgain();
}

void UpdateFolders::Copy(const FileCopy& paths, const std::function<bool()>& stopRequested) const {
  const int installFolder = CheckedInstallFolder();
  const std::string& root = install_.Folder().native;
  CheckSource(tool_.Folder().native, paths.source);
  CheckDestination(root, paths.destination);
  const std::string& destination = paths.destination;
  if (platform::KindOf(destination) != platform::PathKind::Folder) {
    for (std::size_t slash = destination.find('/', root.size()); slash != std::string::npos;
         slash = destination.find('/', slash + 1)) {
      const std::string folder = destination.substr(0, slash);
      if (MakeFolderIn(installFolder, root, folder)) install_.Added(folder);
    }
  }
  platform::CopyFileAtomic(paths.source, destination, stopRequested);
  install_.Added(destination);
}

void UpdateFolders::RemoveLeftovers(const std::vector<std::string>& lines) const {
  std::unordered_set<std::string> seen;
  for (const std::string& line : lines) {
    std::optional<FileCopy> paths;
    try {
      paths = Resolve(line);
    } catch (const LineRefused&) {
      continue;  // the copy says so when it comes to the line
    }
    const std::string folder = FolderOf(paths->destination);
    if (!seen.insert(folder).second) continue;
    try {
      // The folders on the way are the same for every file in the folder.
      CheckDestination(install_.Folder().native, paths->destination);
    } catch (const platform::FileError&) {
      continue;  // the copy says so when it comes to the line
    }
    for (const std::string& name : install_.Entries(folder + "/")) {
      if (!platform::IsLeftoverWrite(name)) continue;
      try {
        platform::RemoveFile(folder + "/" + name);
      } catch (const platform::FileError&) {
        // It stays for the next start; the copies do not need it gone.
      }
    }
  }
}

}  // namespace murek::update
