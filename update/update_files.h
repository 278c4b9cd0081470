// Where the update's files come from and go to, and the copy of one of them. A list line
// reaches neither out of the update's folder nor out of the install folder. GUI thread
// only, as the path resolvers it holds.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/paths.h"

namespace murek::update {

// Native paths of one file of the update: its copy under "update\" and its place in the
// installed game.
struct FileCopy {
  std::string source;
  std::string destination;
};

// A line of the list that names no file inside the update's folder and the game's; what()
// says why, in English for standard error.
class LineRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The install folder is no longer the one found at the start: moved, removed, or another in
// its place. Path() is the folder; nothing was written.
class InstallFolderGone : public platform::FileError {
 public:
  using platform::FileError::FileError;
};

// Each folder of the update and of the game is read once a run, however many files the list
// names in it, and the copies made are noted as they are made: no one else is to write there
// while the update runs.
class UpdateFolders {
 public:
  // The install folder is taken as it is now: the copies go into this folder or nowhere.
  UpdateFolders(platform::ProgramFolder toolFolder, platform::ProgramFolder installFolder);
  ~UpdateFolders();
  UpdateFolders(const UpdateFolders&) = delete;
  UpdateFolders& operator=(const UpdateFolders&) = delete;

  // A new run: the folders are read again as they are first needed, so what changed on disk
  // since the last run is seen.
  void NewRun();

  // UpdateSourceDir: the tool's folder followed by "update\", as the system spells it.
  std::string SourceDir() const { return tool_.Folder().system + "update\\"; }
  // The file named by the list line `line` on both sides, the line read as Windows reads it.
  // Throws LineRefused for a line that names no file inside both folders
  // (PathResolver::FileNameFault), a blank line among them.
  FileCopy Resolve(std::string_view line) const;
  // The native path of a file in the install folder.
  std::string InstallFile(std::string_view name) const;
  const std::string& InstallFolder() const { return install_.Folder().native; }

  // Copies the source over the destination: the destination's missing folders are made
  // first, unless it names a folder itself; the file is replaced atomically and arrives
  // writable (platform::CopyFileAtomic). A source that is a link or lies behind one, the
  // update's folder itself included, or a destination behind a link leading out of the
  // install folder, is refused. Folders are made only below the install folder, and only
  // while its path still names the folder found at the start: else InstallFolderGone, with
  // nothing written. Throws platform::FileError; platform::CopyStopped when `stopRequested`
  // answers true between two pieces of the file.
  void Copy(const FileCopy& paths, const std::function<bool()>& stopRequested = {}) const;
  // Removes what copies killed mid-write left in the install folder's folders that `lines`
  // (the update's list) name, each folder looked at once.
  void RemoveLeftovers(const std::vector<std::string>& lines) const;

 private:
  // installFound_ once the install folder's path is checked to name it still; throws
  // InstallFolderGone when it does not.
  int CheckedInstallFolder() const;

  platform::PathResolver tool_;
  platform::PathResolver install_;
  std::optional<platform::FileStamp> installEntry_;  // what its path named at the start
  // The install folder as found at the start, held open so that no folder made since in its
  // place can have its number; -1 when it could not be opened.
  int installFound_ = -1;
};

}  // namespace murek::update
