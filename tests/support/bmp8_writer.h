// Uncompressed 8-bit Windows bitmaps for tests, with a grey palette.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/bitmap_file.h"

namespace murek::test {

// A bitmap of `pixels`, `width` indices per row from the top, with a grey palette.
inline std::string Bmp8(int width, int height, std::string_view pixels, bool topDown = false) {
  std::string palette;
  for (int i = 0; i < 256; ++i) palette += std::string{char(i), char(i), char(i), '\0'};
  return platform::BitmapFile(width, height, 8, palette, pixels, topDown);
}

// A bitmap whose pixel (x, y), y counted from the top, holds `index(x, y)`.
inline std::string Bmp8(int width, int height, const std::function<std::uint8_t(int, int)>& index,
                        bool topDown = false) {
  std::string pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels += static_cast<char>(index(x, y));
  }
  return Bmp8(width, height, pixels, topDown);
}

}  // namespace murek::test
