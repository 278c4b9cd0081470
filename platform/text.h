// CP932 text: the system keeps every string as CP932 bytes and converts only at the
// edges (widgets, titles, message boxes, file names). Conversion uses glibc iconv
// "CP932", which maps 0x81 0x7C and 0x81 0x60 as Windows does. Thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace murek::platform {

// First byte of a CP932 double-byte character.
constexpr bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Bytes taken by the character that starts at `pos`: 2 for a lead byte with a byte after
// it, else 1.
std::size_t CharLengthAt(std::string_view text, std::size_t pos);

// True when `pos` starts a character, i.e. is not the second byte of a double-byte one
// ("ソ" is 0x83 0x5C: its 0x5C is no backslash). `pos` == size() is a boundary.
bool IsCharBoundary(std::string_view text, std::size_t pos);

// The UTF-8 character at the start of the non-empty `utf8`: its code point and its length in
// bytes. A sequence that is not UTF-8 reads as U+FFFD of length 1, so a caller moves on by
// one byte.
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view utf8);

// The text as UTF-8, or nothing when it is not valid CP932.
std::optional<std::string> Cp932ToUtf8Strict(std::string_view cp932);
// The text as UTF-8, each byte that starts no valid character shown as U+FFFD, and each
// character carried by Utf8ToShownCp932 as itself.
std::string Cp932ToUtf8(std::string_view cp932);
// The text as UTF-8 for a terminal, each control byte (below 0x20, and DEL) written as
// "\xNN", so that what a file holds neither moves the cursor nor rings.
std::string Cp932ToTerminal(std::string_view cp932);

// Result of a conversion to CP932: the bytes, with '?' for each character CP932 cannot
// hold, and those characters in the order met (U+FFFD for bytes that were not UTF-8).
struct Cp932Text {
  std::string bytes;
  std::vector<char32_t> unmappable;
  bool Complete() const { return unmappable.empty(); }
};
Cp932Text Utf8ToCp932(std::string_view utf8);

// Text for the player to read, such as a file's name as the disk spells it, among CP932 texts:
// `utf8` in CP932, with each character CP932 cannot hold carried as the byte 0xFF (no CP932
// character holds it) and six upper-case hex digits of its code point, which Cp932ToUtf8, and
// so every box, caption and line on standard error, shows as the character. A control, a
// line end, an invisible mark that reorders the text and a byte that is not UTF-8 are '?'.
std::string Utf8ToShownCp932(std::string_view utf8);

}  // namespace murek::platform
