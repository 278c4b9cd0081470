#include "platform/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text.h"

namespace murek::platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  }
  return true;
}

// Bytes of the character at `pos`. '/' is never a trail byte, so a lead byte before it
// stands alone: a malformed pair must not hide a separator that the OS would still see.
std::size_t CharLength(std::string_view text, std::size_t pos) {
  return pos + 1 < text.size() && text[pos + 1] == '/' ? 1 : CharLengthAt(text, pos);
}

// Calls `visit` with each component of the CP932 path `path` in order, empty ones
// included: a leading or trailing separator gives an empty first or last component.
template <typename Visit>
void ForEachComponent(std::string_view path, Visit visit) {
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < path.size()) {
    if (IsSeparator(path[pos])) {
      visit(path.substr(start, pos - start));
      start = ++pos;
    } else {
      pos += CharLength(path, pos);
    }
  }
  visit(path.substr(start));
}

bool EndsWithSeparator(std::string_view path) {
  bool trailing = false;
  ForEachComponent(path, [&](std::string_view part) { trailing = part.empty(); });
  return !path.empty() && trailing;
}

// ':' is a drive or an alternate stream on Windows; NUL would cut the path short.
bool HasForbiddenByte(std::string_view name) {
  return name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos;
}

// The first character Windows refuses in a file name: a control character or one of
// < > : " | ? *, looked for only where a character starts, as '|' may be the trail byte of a
// double-byte character. DEL is a name's like any other character.
std::optional<char> RefusedCharacter(std::string_view name) {
  // The OS sees these bytes wherever they stand.
  const std::size_t forbidden = name.find_first_of(std::string_view(":\0", 2));
  if (forbidden != std::string_view::npos) return name[forbidden];
  constexpr std::string_view kRefused = "<>\"|?*";
  for (std::size_t at = 0; at < name.size(); at += CharLengthAt(name, at)) {
    const auto c = static_cast<unsigned char>(name[at]);
    if (CharLengthAt(name, at) == 1 && (c < 0x20 || kRefused.find(name[at]) != kRefused.npos)) {
      return name[at];
    }
  }
  return std::nullopt;
}

// The name Windows gives the component `part` of a path, "." and ".." aside: the last
// component loses its trailing dots and blanks, any other a single trailing dot ("a." but not
// "a.."). Looked at character by character, as a trail byte is no dot.
std::string_view WindowsName(std::string_view part, bool last) {
  if (part == "." || part == "..") return part;
  std::size_t kept = 0;       // the end of the last character that is no dot or blank
  std::size_t finalDot = 0;   // where a dot that ends the component starts
  std::size_t dotsAtEnd = 0;  // how many dots end it
  for (std::size_t at = 0, length = 0; at < part.size(); at += length) {
    length = CharLength(part, at);
    const bool dot = length == 1 && part[at] == '.';
    if (!dot && !(length == 1 && part[at] == ' ')) kept = at + length;
    dotsAtEnd = dot ? dotsAtEnd + 1 : 0;
    if (dot) finalDot = at;
  }
  if (last) return part.substr(0, kept);
  return dotsAtEnd == 1 ? part.substr(0, finalDot) : part;
}

// Whether the component `part` of `path` (a view into it) is its last one: nothing, not
// even a separator, follows it.
bool IsLastComponent(std::string_view path, std::string_view part) {
  return part.data() + part.size() == path.data() + path.size();
}

void AppendUtf8(std::string& out, std::string_view cp932) {
  bool ascii = true;
  for (const char c : cp932) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    out += cp932;
    return;
  }
  const std::optional<std::string> utf8 = Cp932ToUtf8Strict(cp932);
  out += utf8 ? std::string_view(*utf8) : cp932;
}

std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = ToLowerAscii(c);
  return folded;
}

// Whether there is an entry at `path`; a link counts, whether or not it leads anywhere.
bool HasEntry(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

void PathResolver::NameIndex::Add(std::string name) {
  names.push_back(std::move(name));
  const std::string& added = names.back();
  const auto [spelled, isNew] = byFoldedName.try_emplace(FoldCase(added), names.size() - 1);
  if (!isNew && added < names[spelled->second]) spelled->second = names.size() - 1;
}

// The index of `folder`, read from the disk now.
PathResolver::NameIndex& PathResolver::Read(const std::string& folder) const {
  NameIndex& index = indexes_[folder];
  index = {};
  try {
    for (FolderEntry& entry : ListFolder(folder.empty() ? "." : folder)) {
      index.Add(std::move(entry.name));
    }
  } catch (const FileError&) {
    // A folder that cannot be read matches nothing, as one that is not there.
  }
  return index;
}

// The entry of `folder` equal to `name` without regard to ASCII case.
std::optional<std::string> PathResolver::FindIgnoringCase(const std::string& folder,
                                                          std::string_view name) const {
  const std::string key = FoldCase(name);
  const auto known = indexes_.find(folder);
  if (known != indexes_.end()) {
    const NameIndex& index = known->second;
    const auto match = index.byFoldedName.find(key);
    if (match != index.byFoldedName.end() && HasEntry(folder + index.names[match->second])) {
      return index.names[match->second];
    }
    if (match == index.byFoldedName.end() && listing_ == Listing::ReadOnce) return std::nullopt;
  }
  // Missing, or gone since the folder was read: the folder may have changed.
  const NameIndex& index = Read(folder);
  const auto match = index.byFoldedName.find(key);
  if (match == index.byFoldedName.end()) return std::nullopt;
  return index.names[match->second];
}

std::vector<std::string> PathResolver::Entries(const std::string& folder) const {
  const auto known = indexes_.find(folder);
  return known != indexes_.end() ? known->second.names : Read(folder).names;
}

void PathResolver::Added(const std::string& path) const {
  const std::size_t slash = path.rfind('/', path.size() - (path.ends_with('/') ? 2 : 1));
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = path.substr(folder.size());
  if (name.ends_with('/')) name.pop_back();
  const auto known = indexes_.find(folder);
  // A folder not read yet will be read with the entry in it.
  if (known == indexes_.end()) return;
  NameIndex& index = known->second;
  const auto match = index.byFoldedName.find(FoldCase(name));
  if (match == index.byFoldedName.end() || index.names[match->second] != name) {
    index.Add(std::move(name));
  }
}

// Appends the entry of `folder` (a path ending in '/', or empty for the current folder)
// that `name` means; returns false when there is none and `name` went in as it is.
bool PathResolver::AppendEntry(std::string& folder, std::string_view name) const {
  const std::size_t folderSize = folder.size();
  folder += name;
  if (HasEntry(folder)) return true;
  folder.resize(folderSize);
  const std::optional<std::string> match = FindIgnoringCase(folder, name);
  folder += match ? std::string_view(*match) : name;
  return match.has_value();
}

// `path` with each '/'-separated component after the first `fixed` bytes replaced by
// the entry it matches on disk, up to the first one that does not exist.
std::string PathResolver::MatchEntries(std::string_view path, std::size_t fixed) const {
  std::string out(path.substr(0, fixed));
  bool exists = true;
  std::size_t start = fixed;
  while (start < path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (exists && part != "." && part != "..") {
      exists = AppendEntry(out, part);
    } else {
      out += part;
    }
    if (end < path.size()) out += '/';
    start = end + 1;
  }
  return out;
}

ProgramFolder CurrentProgramFolder() {
  return MakeProgramFolder(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

ProgramFolder MakeProgramFolder(std::string native) {
  if (native.empty() || native.back() != '/') native += '/';
  std::string system = Utf8ToCp932(native).bytes;
  return {std::move(native), std::move(system)};
}

std::string LinuxProgramName(std::string_view windowsName) {
  constexpr std::string_view kWindowsSuffix = ".exe";
  // '.' is never a trail byte, so the suffix cannot start inside a character.
  if (windowsName.size() < kWindowsSuffix.size() ||
      !EqualsIgnoringAsciiCase(windowsName.substr(windowsName.size() - kWindowsSuffix.size()),
                               kWindowsSuffix)) {
    return std::string(windowsName);
  }
  std::string name(windowsName.substr(0, windowsName.size() - kWindowsSuffix.size()));
  name += ".bin";
  return name;
}

std::string ShownPath(std::string_view nativePath) { return Utf8ToShownCp932(nativePath); }

std::string PathResolver::Resolve(std::string_view systemPath) const {
  std::string path;
  if (systemPath.starts_with(folder_.system)) {
    path = folder_.native;
    systemPath.remove_prefix(folder_.system.size());
  } else if (!systemPath.empty() && IsSeparator(systemPath.front())) {
    path = "/";
  }
  const std::size_t fixed = path.size();
  bool trailing = false;
  ForEachComponent(systemPath, [&](std::string_view part) {
    part = WindowsName(part, IsLastComponent(systemPath, part));
    // A last name of dots and blanks alone names the folder before it.
    trailing = part.empty();
    if (part.empty()) return;
    if (!path.empty() && path.back() != '/') path += '/';
    AppendUtf8(path, part);
  });
  if (trailing && !path.empty() && path.back() != '/') path += '/';
  // Most paths are spelled as on disk: one stat settles them.
  struct stat info {};
  if (path.size() == fixed || stat(path.c_str(), &info) == 0) return path;
  // Most others differ in their last name only: when its folder is there as spelled, only
  // that name is looked up.
  const std::size_t last = path.rfind('/', path.size() - (path.back() == '/' ? 2 : 1)) + 1;
  const bool folderThere = last > fixed && KindOf(path.substr(0, last)) == PathKind::Folder;
  return MatchEntries(path, folderThere ? last : fixed);
}

std::optional<std::string> PathResolver::ResolveInProgramFolder(std::string_view systemPath) const {
  if (!systemPath.starts_with(folder_.system)) return std::nullopt;
  return ResolveInside(folder_.system, systemPath.substr(folder_.system.size()));
}

bool PathResolver::FileExists(std::string_view systemPath) const {
  return KindOf(Resolve(systemPath)) == PathKind::File;
}

bool PathResolver::DirectoryExists(std::string_view systemPath) const {
  return KindOf(Resolve(systemPath)) == PathKind::Folder;
}

std::optional<std::string> PathResolver::ResolveInside(std::string_view systemRoot,
                                                       std::string_view name) const {
  const std::optional<std::string> path = FoldInside(systemRoot, name);
  if (!path) return std::nullopt;
  return Resolve(*path);
}

namespace {

// A relative name as Windows reads it: "." and empty components dropped, ".." taking the one
// before it away, and a last name of dots and blanks alone naming the folder before it.
struct FoldedName {
  std::vector<std::string_view> kept;
  bool climbs = false;    // a ".." went above the start
  bool trailing = false;  // it names a folder: a separator or dots and blanks end it
};

FoldedName Fold(std::string_view name) {
  FoldedName fold;
  ForEachComponent(name, [&](std::string_view part) {
    fold.trailing = part.empty();
    if (part.empty() || part == ".") return;
    if (part != "..") {
      fold.kept.push_back(part);
    } else if (fold.kept.empty()) {
      fold.climbs = true;
    } else {
      fold.kept.pop_back();
    }
  });
  if (!fold.trailing && !fold.kept.empty() && WindowsName(fold.kept.back(), true).empty()) {
    fold.kept.pop_back();
    fold.trailing = true;
  }
  return fold;
}

}  // namespace

std::optional<std::string> PathResolver::FoldInside(std::string_view systemRoot,
                                                    std::string_view name) {
  if (name.empty() || IsSeparator(name.front()) || HasForbiddenByte(name)) return std::nullopt;
  const FoldedName fold = Fold(name);
  if (fold.climbs || fold.kept.empty()) return std::nullopt;
  // Joined with '/', which always separates, so no component can merge with the next.
  std::string path(systemRoot);
  if (!path.empty() && !EndsWithSeparator(path)) path += '/';
  for (const std::string_view part : fold.kept) {
    path += part;
    path += '/';
  }
  if (!fold.trailing) path.pop_back();
  return path;
}

std::optional<std::string> PathResolver::FileNameFault(std::string_view name) {
  if (name.empty()) return "It is blank: it names the folder itself, not a file.";
  if (IsSeparator(name.front())) return "It is an absolute path.";
  const char drive = ToLowerAscii(name[0]);
  if (name.size() >= 2 && name[1] == ':' && drive >= 'a' && drive <= 'z') {
    return "It is a drive path.";
  }
  if (const std::optional<char> refused = RefusedCharacter(name)) {
    const bool control = static_cast<unsigned char>(*refused) < 0x20;
    return std::string("It holds ") + (control ? "the control character " : "'") +
           Cp932ToTerminal(std::string(1, *refused)) + (control ? "" : "'") +
           ", which Windows refuses in a file name.";
  }
  const FoldedName fold = Fold(name);
  if (fold.climbs) return "Its \"..\" climbs out of the folder.";
  if (fold.trailing || fold.kept.empty()) return "It names a folder, not a file.";
  return std::nullopt;
}

}  // namespace murek::platform
