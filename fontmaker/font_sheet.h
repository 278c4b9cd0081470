// The font sheet: every double-byte CP932 character drawn into its own 20x20 cell of an
// 8-bit image whose pixels are coverage values 0 (nothing) to 15 (full), and that image as a
// Windows bitmap. Drawing and encoding stay apart from the file so a sheet can be built in
// memory.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fontmaker/font_source.h"
#include "fontmaker/sheet_layout.h"

namespace murek::fontmaker {

// A FreeType failure, or no usable font at all.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An 8-bit image, rows top-down without padding.
struct Sheet {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
  }
};

struct CellOrigin {
  int x = 0;
  int y = 0;
};

// Top-left corner of the cell of the character `lead` `trail`, or nothing when the bytes
// are not a lead byte and a trail byte 0x40-0xFC other than 0x7F.
std::optional<CellOrigin> CellOf(unsigned char lead, unsigned char trail);

// The full sheet drawn with `font`: one pixel size and one baseline for every cell, each
// glyph centred on its advance. Codes CP932 leaves unassigned, user-defined characters and
// characters the font lacks keep empty cells. Throws FontError.
Sheet RenderSheet(const FontFile& font);

// `sheet` as a bottom-up 8-bit Windows bitmap with a grey palette (index i shows i * 17,
// capped at 255).
std::string EncodeBmp8(const Sheet& sheet);

// Finds a Japanese font, draws the sheet and puts the bitmap at the native `path` in one
// step, so a failure leaves no file behind. Throws FontError or platform::FileError.
void MakeFontFile(const std::string& path);

}  // namespace murek::fontmaker
