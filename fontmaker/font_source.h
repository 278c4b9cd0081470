// Finding the font the sheet is drawn from: a face installed on the machine that really
// holds Japanese, found through fontconfig.
#pragma once

#include <optional>
#include <string>

namespace murek::fontmaker {

// A face inside a font file; collections (.ttc) hold several.
struct FontFile {
  std::string path;
  int index = 0;
};

// The best Japanese face fontconfig knows, a monospace gothic one first, or nothing when no
// installed face covers Japanese. Honours FONTCONFIG_FILE and the rest of fontconfig's
// environment; the configuration is loaded for the call and freed after it.
std::optional<FontFile> FindJapaneseFont();

}  // namespace murek::fontmaker
