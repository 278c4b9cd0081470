// Paths: the system spells every path the Windows way, as CP932 bytes ("<program
// folder>murek\BG\bg01.PNG"). These functions turn such a path into a Linux one at the
// point where a file is touched, and keep names that come from outside inside their folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace murek::platform {

// The folder of the running program. `native` is the Linux path with a trailing '/';
// `system` is its CP932 spelling ('?' for each character CP932 cannot hold), also
// ending in '/', which is how the system sees it and builds paths on.
struct ProgramFolder {
  std::string native;
  std::string system;
};

// The folder of /proc/self/exe. Throws std::filesystem::filesystem_error when the link
// cannot be read.
ProgramFolder CurrentProgramFolder();
// The folder for the native path `native` ('/' added when missing).
ProgramFolder MakeProgramFolder(std::string native);

// The native path `nativePath` as the player reads it in a box, a caption or on standard
// error: its CP932 text for showing (Utf8ToShownCp932), so that a name reads as the disk
// spells it, CP932 or not. Every path the programs show goes through here, so none shows the
// Windows separators that the system builds with.
std::string ShownPath(std::string_view nativePath);

// The Linux executable for a Windows program name: "X.exe" (any ASCII case of ".exe") is
// "X.bin" in the same place; other names are returned unchanged.
std::string LinuxProgramName(std::string_view windowsName);

// Turns system paths into Linux paths. Answers a name in another case as the players'
// Windows file system does, from an index of each folder it had to search. A match is checked
// to be still there, so entries that vanish behind its back are seen; how entries that appear
// are seen depends on the Listing. The index makes it a one-thread object; the engine uses it
// on the GUI thread only.
class PathResolver {
 public:
  enum class Listing {
    // A name the index lacks has the folder read again, so whatever appears is seen. The
    // engine writes only under names resolved here, so its own new files are such misses too.
    ReadOnMiss,
    // A folder is read once, until ReadFoldersAgain, and its owner tells of the entries it
    // makes (Added): for a tool that looks up thousands of new names in folders no one else
    // changes meanwhile, to which reading the folder again for each would cost its size.
    ReadOnce,
  };

  explicit PathResolver(ProgramFolder folder, Listing listing = Listing::ReadOnMiss)
      : folder_(std::move(folder)), listing_(listing) {}

  const ProgramFolder& Folder() const { return folder_; }

  // The Linux path for `systemPath`. A leading program folder (its `system` spelling) is
  // replaced by the native folder as it is. The rest is split at "\" and "/" (not at a
  // 0x5C that ends a double-byte character), doubled separators are dropped, each component
  // is named as Windows names it (the last one without its trailing dots and blanks, so
  // "a.txt. " is "a.txt" and "bg\..." the folder "bg\"; any other without a single trailing
  // dot), converted to UTF-8 (kept as raw bytes when it is not CP932) and matched
  // against the folder without regard to ASCII case, an exact match first, else the first
  // match in byte order. Components that do not exist are kept as converted, so a file
  // about to be written resolves too. "." and ".." are kept for the OS; a trailing
  // separator is kept. Other paths start at "/" when they start with a separator, else at
  // the current folder.
  std::string Resolve(std::string_view systemPath) const;

  // The system path `systemPath` as the player reads it: ShownPath of its Resolve.
  std::string Shown(std::string_view systemPath) const { return ShownPath(Resolve(systemPath)); }

  // Resolves a system path that must lie inside the program folder: nothing for a path
  // outside it, or one whose ".." climbs out (ResolveInside from the program folder).
  std::optional<std::string> ResolveInProgramFolder(std::string_view systemPath) const;

  // True for an existing entry that is not a folder, as Windows' FileExists.
  bool FileExists(std::string_view systemPath) const;
  bool DirectoryExists(std::string_view systemPath) const;

  // Resolves `name` inside the folder `systemRoot`, or nothing when it would leave it.
  // "." and ".." in `name` are folded before anything reaches the disk; a ".." that
  // climbs above the root, a leading separator, a ':' or a NUL gives nothing, and so
  // does a name that folds to the root itself.
  std::optional<std::string> ResolveInside(std::string_view systemRoot,
                                           std::string_view name) const;
  // The same rule without the disk: `name` folded and joined to `systemRoot` with '/' as a
  // system path, or nothing when it would leave the folder.
  static std::optional<std::string> FoldInside(std::string_view systemRoot, std::string_view name);
  // Why `name`, read as Windows reads it (FoldInside), names no file inside its folder, in
  // English for standard error; nothing when it names one. Refused: a blank name, an absolute
  // or drive path, a character Windows refuses in a file name (a control character or one of
  // < > : " | ? *), a ".." that climbs out, and a name of a folder (a separator or dots and
  // blanks alone at its end, or nothing left once folded). Lists that name files to write are
  // held to this.
  static std::optional<std::string> FileNameFault(std::string_view name);

  // The names in the folder at the native path `folder` (ending in '/'), as on disk, from its
  // index, which reads the folder when it lacks it; none for a folder it cannot read.
  std::vector<std::string> Entries(const std::string& folder) const;
  // Every folder is read again at its next lookup (ReadOnce).
  void ReadFoldersAgain() { indexes_.clear(); }
  // Tells the index of an entry its owner made at the native path `path` (ReadOnce).
  void Added(const std::string& path) const;

 private:
  // Entries of a folder; by their spelling with ASCII letters in lower case, of entries
  // spelled alike the first in byte order, so the answer does not depend on the disk's order.
  struct NameIndex {
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> byFoldedName;

    void Add(std::string name);
  };

  NameIndex& Read(const std::string& folder) const;
  std::optional<std::string> FindIgnoringCase(const std::string& folder,
                                              std::string_view name) const;
  bool AppendEntry(std::string& folder, std::string_view name) const;
  std::string MatchEntries(std::string_view path, std::size_t fixed) const;

  ProgramFolder folder_;
  Listing listing_;
  // By the folder's native path, ending in '/' ("" for the current folder).
  mutable std::unordered_map<std::string, NameIndex> indexes_;
};

}  // namespace murek::platform
