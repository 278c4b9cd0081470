// Ini files by the Windows profile-file rules, byte for byte. Names, values and the file
// itself are CP932 bytes; nothing is converted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace murek::platform {

// The integer rule of the ini files and the scripts: blanks (byte 32) are skipped, then
// comes either a decimal number with an optional "+" or "-" within the signed 32-bit range,
// or "$", "x", "X", "0x" or "0X" and one to eight hexadecimal digits taken as a 32-bit
// pattern ("$FFFFFFFF" is -1). Nothing may follow. Anything else is no integer.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// The most of a value that a read gives.
inline constexpr std::size_t kMaxIniValueBytes = 2047;

// One ini file, read when constructed and edited in memory until Save().
//
// Lines end with CR LF; a lone LF is accepted, and every line an edit does not touch keeps
// its bytes and its line end. A "[name]" line starts a section; in a section, a line with
// "=" is a key, any other line is kept but is no key; lines before the first section
// belong to none. There is no comment syntax. Section and key names compare without
// regard to ASCII case and to the blanks (space, tab) around them; the first matching
// section, and the first matching key in it, win.
class IniFile {
 public:
  // A missing file is empty. So is a file that exists but cannot be read, and then Save()
  // refuses to replace it.
  explicit IniFile(std::string nativePath);

  // Why the file exists but could not be read; empty when it was read or is missing.
  std::string ReadError() const { return readFailure_ ? readFailure_->what() : ""; }
  // Throws that as the FileError to show, which says why in the player's words too.
  void ThrowIfUnreadable() const;

  // The value without the blanks around it and then one pair of enclosing double quotes,
  // at most 2047 bytes; `defaultValue` when the key is missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // The value read as by ReadString and converted by ParseInteger; `defaultValue` when the
  // key is missing or its value is no integer.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  // Section names in file order, each name once, spelled as at its first occurrence.
  std::vector<std::string> ReadSections() const;
  // Key names of the section in file order, each once, spelled as at its first occurrence.
  std::vector<std::string> ReadSectionKeys(std::string_view section) const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // Edits refuse a section, key or value holding CR, LF or NUL with std::invalid_argument
  // and change nothing.
  //
  // An existing key's line becomes "key=value" with the caller's spelling and the value as
  // given. A new key goes after the last key line of its section (the header when there is
  // none); a new section is appended at the end of the file, without a blank line before.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Writes the value in decimal.
  void WriteInteger(std::string_view section, std::string_view key, int value);
  // Removes every line of the key in the section that reads see.
  void DeleteKey(std::string_view section, std::string_view key);
  // Removes every section of that name: its header and the lines up to the next section.
  void EraseSection(std::string_view section);

  // Writes the file atomically when an edit changed its bytes since it was read or last
  // saved; does nothing otherwise. Throws FileError when the write fails, or when there are
  // changes but the existing file could not be read.
  void Save();

 private:
  struct Line {
    std::string text;
    std::string end;  // "\r\n", "\n", or empty for a last line without a line end
  };

  std::optional<std::size_t> FindSection(std::string_view section) const;
  std::size_t SectionEnd(std::size_t header) const;
  std::optional<std::size_t> FindKey(std::size_t header, std::string_view key) const;
  std::size_t LastKeyLine(std::size_t header) const;
  void InsertLine(std::size_t at, std::string text);

  std::string path_;
  std::vector<Line> lines_;
  std::optional<FileError> readFailure_;  // why an existing file could not be read
  bool changed_ = false;
};

}  // namespace murek::platform
