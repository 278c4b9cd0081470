// Uncompressed Windows bitmap files, as the font maker, the sample game and the tests write
// them: a 14-byte file header, the 40-byte info header, the palette, then the rows padded to
// four bytes.
#pragma once

#include <string>
#include <string_view>

namespace murek {

// A bitmap of `bits` bits per pixel: `rows` holds its rows from the top, unpadded
// (width * bits / 8 bytes each); `palette` its entries (blue, green, red, 0). Rows are stored
// bottom-up, or top-down (negative height) when `topDown`.
std::string BitmapFile(int width, int height, int bits, std::string_view palette,
                       std::string_view rows, bool topDown = false);

}  // namespace murek
