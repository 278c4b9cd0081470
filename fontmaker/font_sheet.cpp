/*
 * Draws every double-byte CP932 character into its own cell of a grid with FreeType and encodes
 * the result as an 8-bit bitmap. RenderSheet walks the lead and trail byte pairs. CellOf places
 * each pair on the grid, and CharacterOf turns it into one Unicode code point. A single
 * GlyphPainter draws those glyphs at the one pixel size and baseline it picks when constructed.
 * Pixels hold coverage 0 to 15, taken from FreeType's grey or mono images. MakeFontFile chains
 * font lookup, drawing, encoding and the file write.
 */
#include "fontmaker/font_sheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>

#include "media/bitmap_file.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace murek::fontmaker {
namespace {

// Large enough to read, small enough to leave the shadow and the neighbour room.
constexpr int kPreferredPixelSize = 18;
// The size loop stops here even when the face still overflows the cell.
constexpr int kSmallestPixelSize = 8;

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using Face = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

// Any nonzero FreeType code becomes a FontError naming the step and the code.
void Check(FT_Error error, const std::string& what) {
  if (error != 0) throw FontError(what + " (FreeType error " + std::to_string(error) + ")");
}

// The single code point `utf8` spells, or nothing.
std::optional<char32_t> SingleCodePoint(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  const auto [code, length] = platform::DecodeUtf8(utf8);
  // Anything longer than one code point yields nothing, so a pair that decodes to a sequence keeps
  // an empty cell.
  if (length != utf8.size()) return std::nullopt;
  return code;
}

// The character a cell shows; user-defined characters have no shape of their own.
std::optional<char32_t> CharacterOf(unsigned char lead, unsigned char trail) {
  const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
  const auto utf8 = platform::Cp932ToUtf8Strict(std::string_view(bytes, 2));
  if (!utf8) return std::nullopt;
  const auto code = SingleCodePoint(*utf8);
  // U+E000 to U+F8FF is Unicode's Private Use Area.
  if (!code || (*code >= 0xE000 && *code <= 0xF8FF)) return std::nullopt;
  return code;
}

std::string CodeName(char32_t code) {
  char name[16];
  // For example, 0x3042 gives "U+3042"; %04X pads to at least four hex digits.
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  return name;
}

std::uint8_t Coverage(unsigned value, unsigned levels) {
  if (levels < 2) return value != 0 ? 15 : 0;
  const unsigned top = levels - 1;
  // Rounds value * 15 / top to the nearest integer. With 256 greys (top 255), value 128 gives 4095
  // / 510 = 8, and 255 gives 15.
  return static_cast<std::uint8_t>((value * 15 * 2 + top) / (2 * top));
}

// Draws one character at a time with a fixed size and baseline.
class GlyphPainter {
 public:
  explicit GlyphPainter(const FontFile& font) {
    FT_Library library = nullptr;
    Check(FT_Init_FreeType(&library), "Cannot start FreeType");
    library_.reset(library);
    FT_Face face = nullptr;
    Check(FT_New_Face(library_.get(), font.path.c_str(), font.index, &face),
          "Cannot open font " + font.path);
    face_.reset(face);
    if (!FT_IS_SCALABLE(face_)) throw FontError("Font " + font.path + " is not scalable");
    Check(FT_Select_Charmap(face_.get(), FT_ENCODING_UNICODE),
          "Font " + font.path + " has no Unicode character map");
    ChooseSize();
  }

  void Paint(char32_t code, Sheet& sheet, CellOrigin cell) const {
    const FT_UInt index = FT_Get_Char_Index(face_.get(), code);
    // Glyph index 0 means the face lacks the character, so the cell stays empty.
    if (index == 0) return;
    Check(FT_Load_Glyph(face_.get(), index, FT_LOAD_RENDER), "Cannot draw " + CodeName(code));
    const FT_GlyphSlot slot = face_->glyph;
    const long advance = slot->advance.x;
    // The advance is in 1/64 pixel, so this is half the cell's spare width in pixels. With the
    // 20-pixel cell and an 18-pixel advance (1152), (1280 - 1152) / 128 gives a left margin of 1.
    const int left = static_cast<int>(std::lround((kCellSize * 64.0 - advance) / 128.0));
    Blit(slot->bitmap, sheet, cell.x + left + slot->bitmap_left,
         cell.y + baseline_ - slot->bitmap_top, cell);
  }

 private:
  // The largest size up to the preferred one whose ascender and descender fit the cell,
  // with the spare rows split above and below.
  void ChooseSize() {
    const double ascender = face_->ascender / static_cast<double>(face_->units_per_EM);
    // FreeType's descender is negative below the baseline, hence the negation.
    const double descender = -face_->descender / static_cast<double>(face_->units_per_EM);
    int size = kPreferredPixelSize;
    // Example: ascender 0.88 and descender 0.12 sum to 1.0, so size 18 needs 18 rows and fits a
    // 20-row cell. Spare is 2, so the baseline is round(1 + 15.84) = 17.
    while (size > kSmallestPixelSize && std::ceil((ascender + descender) * size) > kCellSize) {
      --size;
    }
    // Spare is clamped to 0 when even the smallest size overflows; Blit then clips what falls
    // outside the cell.
    const double spare = std::max(0.0, kCellSize - (ascender + descender) * size);
    baseline_ = static_cast<int>(std::lround(spare / 2 + ascender * size));
    Check(FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(size)),
          "Cannot set the font size");
  }

  // Copies the glyph image with its top-left at (x, y), dropping what leaves the cell.
  static void Blit(const FT_Bitmap& bitmap, Sheet& sheet, int x, int y, CellOrigin cell) {
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
      throw FontError("Unexpected glyph image format");
    }
    const auto rows = static_cast<int>(bitmap.rows);
    const auto width = static_cast<int>(bitmap.width);
    // With a negative pitch, the code takes the top row to be the last one in memory and steps
    // backwards by the pitch.
    const unsigned char* top =
        bitmap.pitch >= 0 ? bitmap.buffer : bitmap.buffer - bitmap.pitch * (rows - 1);
    for (int row = 0; row < rows; ++row) {
      const int sheetY = y + row;
      if (sheetY < cell.y || sheetY >= cell.y + kCellSize) continue;
      const unsigned char* source = top + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (int column = 0; column < width; ++column) {
        const int sheetX = x + column;
        if (sheetX < cell.x || sheetX >= cell.x + kCellSize) continue;
        const std::uint8_t value =
            mono ? ((source[column / 8] >> (7 - column % 8)) & 1) * 15
                 : Coverage(source[column], static_cast<unsigned>(bitmap.num_grays));
        // Pixels are overwritten, not blended.
        sheet.pixels[static_cast<std::size_t>(sheetY) * sheet.width + sheetX] = value;
      }
    }
  }

  // Members are destroyed in reverse order, so face_ is freed before the library that owns it.
  Library library_;
  Face face_;
  int baseline_ = 0;
};

}  // namespace

std::optional<CellOrigin> CellOf(unsigned char lead, unsigned char trail) {
  // The trail test leaves 0x7F's column empty; trail 0x80 takes the next column.
  if (!platform::IsLeadByte(lead) || trail < 0x40 || trail > 0xFC || trail == 0x7F) {
    return std::nullopt;
  }
  // Rows run on without a gap: lead 0x9F gives row 30 and lead 0xE0 gives row 31.
  const int row = lead <= 0x9F ? lead - 0x81 : lead - 0xC1;
  return CellOrigin{kCellSize * (trail - 0x40), kCellSize * row};
}

Sheet RenderSheet(const FontFile& font) {
  const GlyphPainter painter(font);
  Sheet sheet{kSheetWidth, kSheetHeight,
              std::vector<std::uint8_t>(static_cast<std::size_t>(kSheetWidth) * kSheetHeight)};
  // Every byte pair in the range is tried; CellOf rejects bytes that are not lead bytes and trail
  // bytes outside the trail range.
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const auto cell = CellOf(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      if (!cell) continue;
      const auto code =
          CharacterOf(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      // Cells that are skipped keep the zero the pixel vector started with.
      if (code) painter.Paint(*code, sheet, *cell);
    }
  }
  return sheet;
}

std::string EncodeBmp8(const Sheet& sheet) {
  std::string palette;
  for (int i = 0; i < 256; ++i) {
    // Index i * 17 maps coverage 0 to 15 onto 0 to 255 (15 * 17 = 255). Each entry is four bytes
    // with a zero fourth byte.
    const auto grey = static_cast<char>(std::min(i * 17, 255));
    palette += std::string{grey, grey, grey, '\0'};
  }
  return BitmapFile(
      sheet.width, sheet.height, 8, palette,
      std::string_view(reinterpret_cast<const char*>(sheet.pixels.data()), sheet.pixels.size()));
}

void MakeFontFile(const std::string& path) {
  const auto font = FindJapaneseFont();
  if (!font) throw FontError("No installed font covers Japanese");
  // Drawing and encoding finish before the write begins, so a FontError is thrown before the file
  // is touched.
  platform::WriteFileAtomic(path, EncodeBmp8(RenderSheet(*font)));
}

}  // namespace murek::fontmaker
