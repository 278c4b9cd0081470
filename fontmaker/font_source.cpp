/*
 * Asks fontconfig for installed faces sorted by how close they come to a scalable Japanese
 * monospace pattern. It returns the file and face index of the first one that passes
 * CoversJapanese and names a file. The configuration, pattern and sorted set are each held by a
 * unique_ptr with its fontconfig destroy call, so they are freed on every return path.
 */
#include "fontmaker/font_source.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace murek::fontmaker {
namespace {

struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

const FcChar8* Text(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

// Fontconfig offers its best match even when nothing fits the language, so a candidate is
// taken only when it claims Japanese or at least has kana and kanji. Bitmap-only faces
// cannot be drawn at the cell's size.
bool CoversJapanese(FcPattern* font) {
  FcBool scalable = FcTrue;
  // A face that does not state FC_SCALABLE is kept; only an explicit false rejects it.
  if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) {
    return false;
  }
  FcLangSet* langs = nullptr;
  if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
      FcLangSetHasLang(langs, Text("ja")) == FcLangEqual) {
    return true;
  }
  FcCharSet* chars = nullptr;
  return FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch &&
         FcCharSetHasChar(chars, 0x3042) && FcCharSetHasChar(chars, 0x6F22);
}

std::optional<FontFile> FileOf(FcPattern* font) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  int index = 0;
  // A face without FC_INDEX is taken to be the file's first face.
  if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  // The path is copied into the std::string before the sorted set that owns `file` is destroyed.
  return FontFile{reinterpret_cast<const char*>(file), index};
}

}  // namespace

std::optional<FontFile> FindJapaneseFont() {
  const std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!config) return std::nullopt;
  const std::unique_ptr<FcPattern, PatternDeleter> pattern(
      FcNameParse(Text("monospace:lang=ja:scalable=true")));
  if (!pattern) return std::nullopt;
  // These substitutions fill the pattern with configuration rules and defaults, as fontconfig
  // needs before matching.
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const std::unique_ptr<FcFontSet, FontSetDeleter> sorted(
      FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
  if (!sorted) return std::nullopt;
  for (int i = 0; i < sorted->nfont; ++i) {
    if (!CoversJapanese(sorted->fonts[i])) continue;
    if (auto file = FileOf(sorted->fonts[i])) return file;
  }
  return std::nullopt;
}

}  // namespace murek::fontmaker
