#include "platform/ini_file.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/text.h"

namespace murek::platform {
namespace {

constexpr std::string_view kCrLf = "\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  // No trail byte of a double-byte character is a blank, so trimming from the end is safe.
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only single-byte letters fold: "ア" (0x83 0x41) and "ヂ" (0x83 0x61) stay different.
bool SameName(std::string_view a, std::string_view b) {
  a = TrimBlanks(a);
  b = TrimBlanks(b);
  if (a.size() != b.size()) return false;
  for (std::size_t pos = 0; pos < a.size();) {
    const std::size_t length = CharLengthAt(a, pos);
    if (length == 1 ? FoldAscii(a[pos]) != FoldAscii(b[pos])
                    : a.substr(pos, length) != b.substr(pos, length)) {
      return false;
    }
    pos += length;
  }
  return true;
}

// The name of a "[name]" line, up to its last "]" that is not the second byte of a
// double-byte character.
std::optional<std::string_view> HeaderName(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  std::optional<std::size_t> close;
  for (std::size_t pos = 1; pos < line.size(); pos += CharLengthAt(line, pos)) {
    if (line[pos] == ']') close = pos;
  }
  if (!close) return std::nullopt;
  return TrimBlanks(line.substr(1, *close - 1));
}

// '=' (0x3D) is never the second byte of a double-byte character.
std::optional<std::string_view> KeyName(std::string_view line) {
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(0, equals));
}

std::string_view ValueOf(std::string_view line) {
  auto value = TrimBlanks(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return value.substr(0, kMaxIniValueBytes);
}

void AddNameOnce(std::vector<std::string>& names, std::string_view name) {
  for (const std::string& known : names) {
    if (SameName(known, name)) return;
  }
  names.emplace_back(name);
}

void RequireSingleLine(std::string_view text) {
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw std::invalid_argument("An ini name or value cannot hold CR, LF or NUL");
  }
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const char lower = FoldAscii(c);
    if (c >= '0' && c <= '9') {
      value = value * 16 + static_cast<std::uint32_t>(c - '0');
    } else if (lower >= 'a' && lower <= 'f') {
      value = value * 16 + static_cast<std::uint32_t>(lower - 'a' + 10);
    } else {
      return std::nullopt;
    }
  }
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + negative;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.starts_with("0x") || text.starts_with("0X")) return ParseHex(text.substr(2));
  if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    return ParseHex(text.substr(1));
  }
  return ParseDecimal(text);
}

IniFile::IniFile(std::string nativePath) : path_(std::move(nativePath)) {
  std::string bytes;
  ReadWholeFile(path_, bytes, readFailure_);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const auto lf = rest.find('\n');
    if (lf == std::string_view::npos) {
      lines_.push_back({std::string(rest), ""});
      break;
    }
    const bool crlf = lf > 0 && rest[lf - 1] == '\r';
    lines_.push_back({std::string(rest.substr(0, crlf ? lf - 1 : lf)), crlf ? "\r\n" : "\n"});
    rest.remove_prefix(lf + 1);
  }
}

void IniFile::ThrowIfUnreadable() const {
  if (readFailure_) throw *readFailure_;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const auto header = FindSection(section);
  const auto line = header ? FindKey(*header, key) : std::nullopt;
  return std::string(line ? ValueOf(lines_[*line].text) : defaultValue);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  return ParseInteger(ReadString(section, key, "")).value_or(defaultValue);
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (const auto name = HeaderName(line.text)) AddNameOnce(names, *name);
  }
  return names;
}

std::vector<std::string> IniFile::ReadSectionKeys(std::string_view section) const {
  std::vector<std::string> names;
  const auto header = FindSection(section);
  if (!header) return names;
  const std::size_t end = SectionEnd(*header);
  for (std::size_t i = *header + 1; i < end; ++i) {
    if (const auto name = KeyName(lines_[i].text)) AddNameOnce(names, *name);
  }
  return names;
}

bool IniFile::SectionExists(std::string_view section) const {
  return FindSection(section).has_value();
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  const auto header = FindSection(section);
  return header && FindKey(*header, key).has_value();
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  RequireSingleLine(section);
  RequireSingleLine(key);
  RequireSingleLine(value);
  std::string text = std::string(key) + "=" + std::string(value);
  const auto header = FindSection(section);
  if (!header) {
    std::string headerLine = "[";
    headerLine.append(section).append("]");
    InsertLine(lines_.size(), std::move(headerLine));
    InsertLine(lines_.size(), std::move(text));
    return;
  }
  if (const auto line = FindKey(*header, key)) {
    if (lines_[*line].text == text) return;
    lines_[*line].text = std::move(text);
    changed_ = true;
    return;
  }
  InsertLine(LastKeyLine(*header) + 1, std::move(text));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  RequireSingleLine(section);
  RequireSingleLine(key);
  const auto header = FindSection(section);
  if (!header) return;
  for (std::size_t i = SectionEnd(*header); i > *header + 1; --i) {
    const auto name = KeyName(lines_[i - 1].text);
    if (!name || !SameName(*name, key)) continue;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i - 1));
    changed_ = true;
  }
}

void IniFile::EraseSection(std::string_view section) {
  RequireSingleLine(section);
  while (const auto header = FindSection(section)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(*header)));
    changed_ = true;
  }
}

void IniFile::Save() {
  if (!changed_) return;
  if (readFailure_) {
    throw FileError(readFailure_->what(), 0, FileAction::Write, path_,
                    "読み込めなかったファイルは、書き換えると中身が失われます。");
  }
  std::string bytes;
  for (const Line& line : lines_) bytes.append(line.text).append(line.end);
  WriteFileAtomic(path_, bytes);
  changed_ = false;
}

std::optional<std::size_t> IniFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = HeaderName(lines_[i].text);
    if (name && SameName(*name, section)) return i;
  }
  return std::nullopt;
}

std::size_t IniFile::SectionEnd(std::size_t header) const {
  for (std::size_t i = header + 1; i < lines_.size(); ++i) {
    if (HeaderName(lines_[i].text)) return i;
  }
  return lines_.size();
}

std::optional<std::size_t> IniFile::FindKey(std::size_t header, std::string_view key) const {
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const auto name = KeyName(lines_[i].text);
    if (name && SameName(*name, key)) return i;
  }
  return std::nullopt;
}

std::size_t IniFile::LastKeyLine(std::size_t header) const {
  std::size_t last = header;
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    if (KeyName(lines_[i].text)) last = i;
  }
  return last;
}

void IniFile::InsertLine(std::size_t at, std::string text) {
  // Only the file's last line can lack a line end, and a line now follows it.
  if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = kCrLf;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                Line{std::move(text), std::string(kCrLf)});
  changed_ = true;
}

}  // namespace murek::platform
