#include "engine/services/comment_journal.h"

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

}  // namespace

void CommentJournal::Set(platform::IniFile& ini, std::string_view key, std::string_view value) {
  RequireSingleLine(key);
  RequireSingleLine(value);
  std::string line(1, 'S');
  platform::AppendToFile(path_, line.append(key).append("=").append(value).append("\n"));
  ini.WriteString(kComment, key, value);
}

void CommentJournal::Delete(platform::IniFile& ini, std::string_view key) {
  RequireSingleLine(key);
  std::string line(1, 'D');
  platform::AppendToFile(path_, line.append(key).append("\n"));
  ini.DeleteKey(kComment, key);
}

void ApplyCommentJournal(std::string_view bytes, platform::IniFile& ini) {
  for (auto end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    if (line.starts_with('D')) {
      ini.DeleteKey(kComment, line.substr(1));
    } else if (const auto equals = line.find('='); line.starts_with('S') && equals != line.npos) {
      ini.WriteString(kComment, line.substr(1, equals - 1), line.substr(equals + 1));
    }
  }
}

void ApplyCommentJournalFile(const std::string& path, platform::IniFile& ini) {
  std::string bytes;
  std::optional<platform::FileError> failure;
  if (platform::ReadWholeFile(path, bytes, failure) == platform::ReadStatus::Unreadable) {
    throw *failure;
  }
  ApplyCommentJournal(bytes, ini);
}

void FinishCommentJournal(const std::string& iniPath, const std::string& journalPath) {
  if (platform::KindOf(journalPath) == platform::PathKind::Missing) return;
  platform::IniFile ini(iniPath);
  ini.ThrowIfUnreadable();
  ApplyCommentJournalFile(journalPath, ini);
  ini.Save();
  platform::RemoveFile(journalPath);
}

}  // namespace murek
