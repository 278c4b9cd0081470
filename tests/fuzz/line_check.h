// What the script readers promise of the lines they give: the text, up to its terminator,
// cut at its line ends and nothing else.
#pragma once

#include <string>
#include <string_view>

#include "media/scramble.h"
#include "require.h"
#include "scriptfile/line_list.h"

namespace murek::fuzz {

// The text a reader splits: the plain file up to byte 26, the scrambled one unscrambled up
// to byte 0.
inline std::string PlainText(std::string_view file) {
  return std::string(file.substr(0, file.find('\x1A')));
}

inline std::string ScrambledText(std::string_view file, std::uint8_t key) {
  std::string text(file);
  Scramble(text, key);
  return text.substr(0, text.find('\0'));
}

// Walks `text` along `lines`: each line is the text at that point and holds no line end,
// one line end (CR, CR LF, or with `lineFeedEnds` a lone LF) separates two lines, and the
// lines end where the text does, an end at the very end adding no empty line.
inline void CheckLines(std::string_view text, bool lineFeedEnds, const LineList& lines) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    Require(text.substr(pos, line.size()) == line, "a line is the text where it stands");
    Require(line.find('\r') == std::string_view::npos, "a line holds no CR");
    Require(!lineFeedEnds || line.find('\n') == std::string_view::npos,
            "a line of the scrambled reader holds no LF");
    pos += line.size();
    if (pos == text.size()) {
      Require(i + 1 == lines.size(), "no line follows the end of the text");
      return;
    }
    const char end = text[pos];
    Require(end == '\r' || (lineFeedEnds && end == '\n'), "a line end follows each line");
    pos += end == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    Require(pos < text.size() || i + 1 == lines.size(), "an end at the end adds no line");
  }
  Require(pos == text.size(), "the lines cover the text");
}

}  // namespace murek::fuzz
