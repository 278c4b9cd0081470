// Folders: making them, listing them, and what a path names. Paths are native (Linux) ones;
// failures throw FileError naming the path and the cause.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace murek::platform {

// What a path names, links followed. Anything there that is not a folder counts as a file,
// as Windows' FileExists sees it.
enum class PathKind { Missing, File, Folder };
PathKind KindOf(const std::string& path);

// What tells one file from another and from itself changed: where it lives on the disk, its
// size and the time it was last written. A link is taken as itself, not what it names.
struct FileStamp {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  long long size = 0;
  long long modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the entry at `path`; nothing when there is none.
std::optional<FileStamp> StampOf(const std::string& path);

// Makes the folder at `path`. A folder already there is no failure; anything else that
// holds the name is.
void MakeFolder(const std::string& path);

struct FolderEntry {
  std::string name;  // as on disk
  bool folder;       // a folder, or a link to one
  bool link;         // a symbolic link
  bool regular;      // a regular file, or a link to one: no folder, FIFO, device or socket
};

// The entries of the folder at `path` in the disk's order, without "." and "..". A folder
// that is not there throws with ErrorNumber() ENOENT.
std::vector<FolderEntry> ListFolder(const std::string& path);

// Removes the file at `path`. A file that is not there is no failure; a folder is one.
void RemoveFile(const std::string& path);

// Renames the entry at `from` to `to` in one step. As on Windows, an entry already named `to`
// is not replaced: that is a failure too.
void RenameFile(const std::string& from, const std::string& to);

// The user's folder for files made only to be looked at, which need not be kept, ending in '/':
// "$XDG_RUNTIME_DIR/murek/" when that folder is there, else "$XDG_CACHE_HOME/murek/"
// ("$HOME/.cache/murek/" when that is unset); a relative variable counts as unset. The cache
// folder and "murek/" are made when missing, for the owner alone; nothing when no variable
// names a folder. Throws FileError when one cannot be made.
std::optional<std::string> UserScratchFolder();

// Lets the owner write the file or folder at `path`: Windows' read-only attribute cleared.
void ClearReadOnly(const std::string& path);

}  // namespace murek::platform
