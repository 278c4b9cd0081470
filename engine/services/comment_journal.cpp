#include "engine/services/comment_journal.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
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

// What stands in the journal's place and is no file of its own (a folder, a FIFO, a device, a
// symbolic link to anything) holds no edits: reading it could wait for a writer or never end,
// and a link may lead into a save or out of the game.
bool HoldsNoEdits(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Removed for any slot: the name of a file "<key>.sav" in the save folder, as the ini layer
// takes it (it drops blanks around a key, which would name another slot's).
bool IsSlotName(std::string_view key) {
  return !key.empty() && !IsBlank(key.front()) && !IsBlank(key.back()) &&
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
  if (!IsJournalSlotKey(key) || !IsCommentValue(value)) return false;
  ini.WriteString(kComment, key, value);
  return true;
}

}  // namespace

bool IsJournalSlotKey(std::string_view key) {
  int number = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  if (error != std::errc() || end != key.data() + key.size() || number < 0) return false;
  char spelled[16];
  std::snprintf(spelled, sizeof spelled, "%.3d", number);
  return key == spelled;
}

void CommentJournal::Set(platform::IniFile& ini, std::string_view key, std::string_view value) {
  NoteSet(key, value);
  ini.WriteString(kComment, key, value);
}

void CommentJournal::NoteSet(std::string_view key, std::string_view value) {
  if (!IsJournalSlotKey(key)) {
    throw std::invalid_argument("A comment journal sets only keys spelled \"%.3d\"");
  }
  RequireSingleLine(value);
  std::string line(1, 'S');
  Note(line.append(key).append("=").append(value).append("\n"));
}

void CommentJournal::Delete(platform::IniFile& ini, std::string_view key) {
  NoteDelete(key);
  ini.DeleteKey(kComment, key);
}

void CommentJournal::NoteDelete(std::string_view key) {
  if (!IsSlotName(key)) {
    throw std::invalid_argument("A comment journal removes only keys that name a slot file");
  }
  std::string line(1, 'D');
  Note(line.append(key).append("\n"));
}

void CommentJournal::Note(std::string_view line) {
  // A FIFO would hold the note up until a reader came, a device swallow it: it makes way.
  if (HoldsNoEdits(path_)) RemoveCommentJournal(path_);
  platform::AppendToFile(path_, line);
}

void RemoveCommentJournal(const std::string& path) {
  // A folder so named may hold the player's files: it stays, and notes in it fail as they are
  // made, naming it. A link goes, never what it leads to.
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) platform::RemoveFile(path);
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
  if (platform::ReadWholeFileNotLinked(path, bytes, failure) == platform::ReadStatus::Unreadable) {
    throw *failure;
  }
  return ApplyCommentJournal(bytes, ini);
}

int FinishCommentJournal(const std::string& iniPath, const std::string& journalPath) {
  // Any entry, a link too, is one to deal with.
  if (!platform::StampOf(journalPath)) return 0;
  platform::IniFile ini(iniPath);
  ini.ThrowIfUnreadable();
  int skipped = 0;
  try {
    skipped = ApplyCommentJournalFile(journalPath, ini);
  } catch (const platform::FileError& error) {
    throw platform::FileError(DroppedJournalText(error, DropUnreadableCommentJournal(journalPath)),
                              error.ErrorNumber(), error.Action(), error.Path(), error.Reason());
  }
  ini.Save();
  RemoveCommentJournal(journalPath);
  return skipped;
}

bool DropUnreadableCommentJournal(const std::string& path) {
  try {
    RemoveCommentJournal(path);
    return true;
  } catch (const platform::FileError&) {
    return false;
  }
}

std::string DroppedJournalText(const platform::FileError& error, bool dropped) {
  return std::string(error.what()) + (dropped ? ". It was removed, its comment edits with it."
                                              : ". It could not be removed either.");
}

std::string SkippedJournalLines(const std::string& path, int skipped) {
  return "Skipped " + std::to_string(skipped) + (skipped == 1 ? " line" : " lines") + " of \"" +
         path + "\": no edit of a slot's comment";
}

}  // namespace murek
