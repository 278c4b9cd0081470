/*
 * Text helpers for configuration values held in a multibyte encoding where a lead byte starts a
 * two-byte character. Each walk over bytes steps a whole character at a time through
 * platform::CharLengthAt or CharBytes, so checks and edits land only on character starts and a
 * trail byte is never folded, replaced or cut apart. Comparison, case folding, quoting, listing
 * and name matching build on those walks.
 */
#include "config/config_text.h"

#include <algorithm>
#include <cstdint>

#include "platform/text.h"
#include "scriptfile/script_line.h"

namespace murek::config {
namespace {

// `text` with single-byte ASCII letters in upper case, trail bytes as they are.
std::string FoldAscii(std::string_view text) {
  std::string folded(text);
  // Stepping by character keeps a trail byte that happens to fall in 'a'..'z' from being changed.
  for (std::size_t at = 0; at < folded.size(); at += platform::CharLengthAt(folded, at)) {
    if (folded[at] >= 'a' && folded[at] <= 'z') folded[at] = static_cast<char>(folded[at] - 32);
  }
  return folded;
}

// Bytes taken by the character at the 1-based `position`: a lead byte always begins two.
int CharBytes(std::string_view text, int position) {
  return platform::IsLeadByte(static_cast<unsigned char>(text[position - 1])) ? 2 : 1;
}

}  // namespace

std::vector<std::string> SplitCommentParts(std::string_view value) {
  const bool blank = std::all_of(value.begin(), value.end(),
                                 [](char c) { return static_cast<unsigned char>(c) <= 32; });
  // Empty or whitespace-only values, including control bytes, give no parts at all rather than
  // whatever the tokenizer makes of them.
  if (blank) return {};
  TokenList parts;
  SplitScriptLine(value, parts);
  return parts;
}

int IntMax(int a, int b) { return a > b ? a : b; }
int IntMin(int a, int b) { return a < b ? a : b; }

// start and count are 1-based and both are written back; they stay unchanged when the range is
// rejected. For "aXXb" with XX one character, start 1 and count 2 give "a", since the lead byte at
// 2 is dropped; start 3 and count 2 move start to 4 and give "b".
std::string MbcsCopy(std::string_view text, int& start, int& count) {
  const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT32_MAX / 2));
  if (start < 1 || start > length || count < 1) return {};
  // start + count - 1 cannot overflow: start is at most length, far below the limit.
  int last = IntMin(
      length, static_cast<int>(std::min<std::int64_t>(std::int64_t{start} + count - 1, INT32_MAX)));
  int at = 1;
  while (at < last) at += CharBytes(text, at);
  // The last byte is a lead byte whose trail lies outside the range, so it is dropped.
  if (at == last && CharBytes(text, at) == 2) --last;
  at = 1;
  while (at <= last && at < start) at += CharBytes(text, at);
  start = at;
  count = IntMax(0, last - start + 1);
  if (count == 0) return {};
  return std::string(
      text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

bool SameTextIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FoldAscii(a) == FoldAscii(b);
}

bool TextLess(std::string_view a, std::string_view b) {
  const std::string foldedA = FoldAscii(a);
  const std::string foldedB = FoldAscii(b);
  // Case-blind order first, then a raw byte tiebreak, so names differing only in case still sort
  // in a fixed order.
  if (foldedA != foldedB) return foldedA < foldedB;
  return a < b;
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  for (const char c : text) {
    // Line breaks and NULs are dropped so the value stays on one line.
    if (c != '\r' && c != '\n' && c != '\0') quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string CommentEntry(std::string_view date, std::string_view comment) {
  std::string entry;
  entry.reserve(date.size() + comment.size() + 3);
  entry.append(date).append(" : ").append(comment);
  return Quoted(entry);
}

std::string VisibleText(std::string_view text) {
  std::string visible(text);
  for (std::size_t at = 0; at < visible.size(); at += platform::CharLengthAt(visible, at)) {
    const auto byte = static_cast<unsigned char>(visible[at]);
    if (byte < 0x20 || byte == 0x7F) visible[at] = '?';
  }
  return visible;
}

std::string ListedLines(const std::vector<std::string>& items, std::size_t most) {
  std::string text;
  for (std::size_t i = 0; i < items.size() && i < most; ++i) {
    text.append(kLineBreak).append(items[i]);
  }
  if (items.size() > most) {
    // Names the number of items left out, e.g. 5 items with most 3 list three and a count of 2.
    text.append(kLineBreak).append("ほか " + std::to_string(items.size() - most) + " 件");
  }
  return text;
}

std::string FileNameOf(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t at = 0; at < path.size(); at += platform::CharLengthAt(path, at)) {
    // Only character starts count, so a trail byte equal to a slash is not taken for a separator.
    if (path[at] == '\\' || path[at] == '/') start = at + 1;
  }
  return std::string(path.substr(start));
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Only a leading '*' is a wildcard, matching any name with that ending ignoring ASCII case; "*"
  // alone matches every name.
  if (!pattern.starts_with('*')) return SameTextIgnoringAsciiCase(name, pattern);
  const std::string_view ending = pattern.substr(1);
  return name.size() >= ending.size() &&
         SameTextIgnoringAsciiCase(name.substr(name.size() - ending.size()), ending);
}

}  // namespace murek::config
