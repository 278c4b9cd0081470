#include "engine/services/comment_journal.h"

#include <sys/stat.h>

#include <stdexcept>

#include "platform/files.h"
#include "platform/folders.h"

namespace murek {
namespace {

constexpr std::string_view kComment = "COMMENT";

void RequireSingleLine(std::string_view text) {
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw std::invalid_argument("A game.ini key or value cannot hold CR, LF or NUL");
  }
}

// Something in the journal's place that is no file (a folder, a FIFO, a device or a link to
// one) holds no edits, and reading it could wait for a writer or never end.
bool HoldsNoEdits(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// Set only by the slots' renumbering and copy: a number text, "%.3d" of a number from 0 on.
bool IsNumberText(std::string_view key) {
  constexpr std::size_t kLongest = 10;  // the largest int
  return key.size() >= 3 && key.size() <= kLongest &&
         key.find_first_not_of("0123456789") == std::string_view::npos;
}

// Removed for any slot: the name of a file "<key>.sav" in the save folder.
bool IsSlotName(std::string_view key) {
  return !key.empty() &&
         key.find_first_of(std::string_view("\\/\r\n\0", 5)) == std::string_view::npos;
}

// A comment as the tool writes it: quoted, and no longer than a read of it gives.
bool IsCommentValue(std::string_view value) {
  return value.size() >= 2 && value.size() <= platform::kMaxIniValueBytes + 2 &&
         value.front() == '"' && value.back() == '"' &&
         value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// One line of the journal made in `ini`; false when it is no edit.
bool ApplyLine(std::string_view line, platform::IniFile& ini) {
  // Written with LF alone; a CR before it is the line's end too, as an editor may have left.
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.starts_with('D') && IsSlotName(line.substr(1))) {
    ini.DeleteKey(kComment, line.substr(1));
    return true;
  }
  const auto equals = line.find('=');
  if (!line.starts_with('S') || equals == line.npos) return false;
  const std::string_view key = line.substr(1, equals - 1);
  const std::string_view value = line.substr(equals + 1);
  if (!IsNumberText(key) || !IsCommentValue(value)) return false;
  ini.WriteString(kComment, key, value);
  return true;
}

}  // namespace

void CommentJournal::Set(platform::IniFile& ini, std::string_view key, std::string_view value) {
  RequireSingleLine(key);
  RequireSingleLine(value);
  std::string line(1, 'S');
  Note(line.append(key).append("=").append(value).append("\n"));
  ini.WriteString(kComment, key, value);
}

void CommentJournal::Delete(platform::IniFile& ini, std::string_view key) {
  RequireSingleLine(key);
  std::string line(1, 'D');
  Note(line.append(key).append("\n"));
  ini.DeleteKey(kComment, key);
}

void CommentJournal::Note(std::string_view line) {
  // A FIFO would hold the note up until a reader came, a device swallow it: it makes way.
  if (HoldsNoEdits(path_)) RemoveCommentJournal(path_);
  platform::AppendToFile(path_, line);
}

void RemoveCommentJournal(const std::string& path) {
  // A folder so named may hold the player's files: it stays, and notes in it fail as they are
  // made, naming it.
  if (platform::KindOf(path) != platform::PathKind::Folder) platform::RemoveFile(path);
}

int ApplyCommentJournal(std::string_view bytes, platform::IniFile& ini) {
  int skipped = 0;
  for (auto end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
    if (!ApplyLine(bytes.substr(0, end), ini)) ++skipped;
    bytes.remove_prefix(end + 1);
  }
  return skipped;
}

int ApplyCommentJournalFile(const std::string& path, platform::IniFile& ini) {
  if (HoldsNoEdits(path)) return 0;
  std::string bytes;
  std::optional<platform::FileError> failure;
  if (platform::ReadWholeFile(path, bytes, failure) == platform::ReadStatus::Unreadable) {
    throw *failure;
  }
  return ApplyCommentJournal(bytes, ini);
}

int FinishCommentJournal(const std::string& iniPath, const std::string& journalPath) {
  if (platform::KindOf(journalPath) == platform::PathKind::Missing) return 0;
  platform::IniFile ini(iniPath);
  ini.ThrowIfUnreadable();
  const int skipped = ApplyCommentJournalFile(journalPath, ini);
  ini.Save();
  RemoveCommentJournal(journalPath);
  return skipped;
}

std::string SkippedJournalLines(const std::string& path, int skipped) {
  return "Skipped " + std::to_string(skipped) + (skipped == 1 ? " line" : " lines") + " of \"" +
         path + "\": no edit of a slot's comment";
}

}  // namespace murek
