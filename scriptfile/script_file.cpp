#include "scriptfile/script_file.h"

#include <cstdio>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace murek {
namespace {

// Position of the next `byte` at or after `from`, or size() when there is none; also
// where byte 26 ends the text of a plain file.
std::size_t Find(std::string_view bytes, char byte, std::size_t from) {
  const void* found = std::memchr(bytes.data() + from, byte, bytes.size() - from);
  return found == nullptr ? bytes.size() : static_cast<const char*>(found) - bytes.data();
}

// Calls `found` with the position of each `byte` in `text`, in order. Sixteen bytes at a
// time where SSE2 is there: a script is one long run of short lines.
template <typename Found>
void ForEachByteOf(std::string_view text, char byte, Found found) {
  std::size_t pos = 0;
#ifdef __SSE2__
  const __m128i want = _mm_set1_epi8(byte);
  for (; pos + 16 <= text.size(); pos += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, want)));
    for (; mask != 0; mask &= mask - 1) found(pos + static_cast<std::size_t>(__builtin_ctz(mask)));
  }
#endif
  for (; pos < text.size(); ++pos) {
    if (text[pos] == byte) found(pos);
  }
}

// Splits the first `length` bytes of `text` at each CR, a LF right after it being part of
// that end; an end at the very end adds no empty line. The lines stay in `text`.
LineList SplitPlainLines(std::string text, std::size_t length) {
  const std::string_view view(text.data(), length);
  std::size_t ends = 0;
  ForEachByteOf(view, '\r', [&](std::size_t) { ++ends; });
  std::vector<LineList::Span> spans;
  spans.reserve(ends + 1);
  std::size_t start = 0;
  ForEachByteOf(view, '\r', [&](std::size_t end) {
    spans.push_back({start, end - start});
    start = end + 1;
    if (start < length && view[start] == '\n') ++start;
  });
  if (start < length) spans.push_back({start, length - start});
  return LineList(std::move(text), std::move(spans));
}

// Unscrambles `bytes` in place with `key` and calls `found` with the position of each CR, LF
// and 0 among the unscrambled bytes, in order, until it returns false: then the rest stays
// as it is. One pass over the file, sixteen bytes at a time where SSE2 is there; each call
// sees every byte before its position unscrambled.
template <typename Found>
void UnscrambleToEnds(std::string& bytes, std::uint8_t key, Found found) {
  char* const data = bytes.data();
  std::size_t pos = 0;
#ifdef __SSE2__
  const __m128i wideKey = _mm_set1_epi8(static_cast<char>(key));
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  const __m128i lineFeed = _mm_set1_epi8('\n');
  for (; pos + 16 <= bytes.size(); pos += 16) {
    auto* at = reinterpret_cast<__m128i*>(data + pos);
    const __m128i block = _mm_xor_si128(_mm_loadu_si128(at), wideKey);
    _mm_storeu_si128(at, block);
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, carriageReturn), _mm_cmpeq_epi8(block, lineFeed)),
        _mm_cmpeq_epi8(block, _mm_setzero_si128()));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(ends)); mask != 0; mask &= mask - 1) {
      if (!found(pos + static_cast<std::size_t>(__builtin_ctz(mask)))) return;
    }
  }
#endif
  for (; pos < bytes.size(); ++pos) {
    data[pos] = static_cast<char>(data[pos] ^ key);
    if (data[pos] == '\r' || data[pos] == '\n' || data[pos] == '\0') {
      if (!found(pos)) return;
    }
  }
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
  return SplitPlainLines(std::move(bytes), length);
}

LineList SplitScrambledScript(std::string bytes, std::uint8_t key) {
  std::vector<LineList::Span> spans;
  std::size_t start = 0;
  std::size_t length = bytes.size();
  UnscrambleToEnds(bytes, key, [&](std::size_t end) {
    if (bytes[end] == '\0') {
      length = end;
      return false;
    }
    // Every CR ends a line, so a LF right after one is the rest of that end.
    if (bytes[end] == '\n' && end > 0 && bytes[end - 1] == '\r') {
      start = end + 1;
      return true;
    }
    spans.push_back({start, end - start});
    start = end + 1;
    return true;
  });
  if (start < length) spans.push_back({start, length - start});
  return LineList(std::move(bytes), std::move(spans));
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
      // The plain script runs as an empty one, so only standard error tells why.
      std::fprintf(stderr, "murek: %s\n", cause.c_str());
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
    error.Set(2, ScriptFileMissingText(files.Shown(path)));
  }
}

void ReadKeywordList(const platform::PathResolver& files, const std::string& path,
                     ScriptReader reader, int scrambleKey, LineList& lines,
                     const ErrorChannel& error) {
  if (ReadScriptLines(files, path, reader, scrambleKey, lines)) return;
  if (reader == ScriptReader::Plain) {
    error.Set(1, files.Shown(path) + "\n\nファイルが見つかりません ( key_word_list ) .");
  } else {
    error.Set(2, ScriptFileMissingText(files.Shown(path)));
  }
}

}  // namespace murek
