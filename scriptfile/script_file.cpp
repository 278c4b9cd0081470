#include "scriptfile/script_file.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "media/scramble.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace murek {
namespace {

// Position of the next `byte` at or after `from`, or size() when there is none; also
// where a terminator (byte 26 of a plain file, byte 0 of a scrambled one) ends the text.
std::size_t Find(std::string_view bytes, char byte, std::size_t from) {
  const void* found = std::memchr(bytes.data() + from, byte, bytes.size() - from);
  return found == nullptr ? bytes.size() : static_cast<const char*>(found) - bytes.data();
}

// Calls `found` with the position of each byte of `text` equal to `a` or `b`, in order.
// Sixteen bytes at a time where SSE2 is there: a script is one long run of short lines.
template <typename Found>
void ForEachByteOf(std::string_view text, char a, char b, Found found) {
  std::size_t pos = 0;
#ifdef __SSE2__
  const __m128i wantA = _mm_set1_epi8(a);
  const __m128i wantB = _mm_set1_epi8(b);
  for (; pos + 16 <= text.size(); pos += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, wantA), _mm_cmpeq_epi8(block, wantB))));
    for (; mask != 0; mask &= mask - 1) found(pos + static_cast<std::size_t>(__builtin_ctz(mask)));
  }
#endif
  for (; pos < text.size(); ++pos) {
    if (text[pos] == a || text[pos] == b) found(pos);
  }
}

// Splits the first `length` bytes of `text` at line ends; `lineFeedEnds` decides whether a
// lone LF ends a line too. A CR directly followed by LF is one end, and an end at the very
// end adds no empty line. The lines stay in `text`.
LineList SplitLines(std::string text, std::size_t length, bool lineFeedEnds) {
  const std::string_view view(text.data(), length);
  const char lineFeed = lineFeedEnds ? '\n' : '\r';
  std::size_t ends = 0;
  ForEachByteOf(view, '\r', lineFeed, [&](std::size_t) { ++ends; });
  std::vector<LineList::Span> spans;
  spans.reserve(ends + 1);
  std::size_t start = 0;
  ForEachByteOf(view, '\r', lineFeed, [&](std::size_t end) {
    if (end < start) return;  // the LF of a CR LF already taken
    spans.push_back({start, end - start});
    start = end + 1;
    if (view[end] == '\r' && start < length && view[start] == '\n') ++start;
  });
  if (start < length) spans.push_back({start, length - start});
  return LineList(std::move(text), std::move(spans));
}

}  // namespace

std::string_view FileExtension(std::string_view name) {
  std::size_t dot = std::string_view::npos;
  for (std::size_t pos = 0; pos < name.size(); pos += platform::CharLengthAt(name, pos)) {
    const char byte = name[pos];
    if (byte == '.') dot = pos;
    if (byte == '\\' || byte == ':') dot = std::string_view::npos;
  }
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string LookUpFile(std::string_view name, std::string_view base,
                       const FileExtensions& extensions, const FileExistsFn& exists) {
  std::string found(name);
  if (!FileExtension(name).empty()) return found;
  const std::string full = std::string(base) + found;
  if (exists(full + std::string(extensions.plain))) return found += extensions.plain;
  if (exists(full + std::string(extensions.scrambled))) return found += extensions.scrambled;
  return found;
}

bool IsScrambledName(std::string_view name, const FileExtensions& extensions) {
  return KeywordEquals(FileExtension(name), extensions.scrambled);
}

LineList SplitPlainScript(std::string bytes) {
  const std::size_t length = Find(bytes, '\x1A', 0);
  return SplitLines(std::move(bytes), length, false);
}

LineList SplitScrambledScript(std::string bytes, std::uint8_t key) {
  Scramble(bytes, key);
  const std::size_t length = Find(bytes, '\0', 0);
  return SplitLines(std::move(bytes), length, true);
}

bool ReadScriptLines(const platform::PathResolver& files, const std::string& path,
                     ScriptReader reader, int scrambleKey, LineList& lines) {
  lines.clear();
  std::string bytes;
  std::string cause;
  // Scripts name files inside the program folder only; anything else is not there.
  const std::optional<std::string> native = files.ResolveInProgramFolder(path);
  switch (native ? platform::ReadWholeFile(*native, bytes, &cause)
                 : platform::ReadStatus::Missing) {
    case platform::ReadStatus::Missing:
      return false;
    case platform::ReadStatus::Unreadable:
      if (reader == ScriptReader::Scrambled) throw platform::FileError(cause);
      return true;
    case platform::ReadStatus::Ok:
      break;
  }
  lines =
      reader == ScriptReader::Plain
          ? SplitPlainScript(std::move(bytes))
          : SplitScrambledScript(std::move(bytes), static_cast<std::uint8_t>(scrambleKey & 0xFF));
  return true;
}

std::string ScriptFileMissingText(std::string_view path) {
  return std::string(path) + "\n\nゲームスクリプトファイルが見つかりません.";
}

void ReadScriptFile(const platform::PathResolver& files, const std::string& path,
                    ScriptReader reader, int scrambleKey, const ScriptTarget& target,
                    const ErrorChannel& error) {
  target.LineIndex = 0;
  if (!ReadScriptLines(files, path, reader, scrambleKey, target.Lines)) {
    error.Set(2, ScriptFileMissingText(path));
  }
}

void ReadKeywordList(const platform::PathResolver& files, const std::string& path,
                     ScriptReader reader, int scrambleKey, LineList& lines,
                     const ErrorChannel& error) {
  if (ReadScriptLines(files, path, reader, scrambleKey, lines)) return;
  if (reader == ScriptReader::Plain) {
    error.Set(1, path + "\n\nファイルが見つかりません ( key_word_list ) .");
  } else {
    error.Set(2, ScriptFileMissingText(path));
  }
}

}  // namespace murek
