// Uncompressed 8-bit Windows bitmaps for tests, with a grey palette.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace murek::test {

// An uncompressed bitmap of `bits` bits per pixel: `rows` holds its rows from the top,
// unpadded, `palette` its palette entries (blue, green, red, 0). Rows are stored bottom-up,
// or top-down (negative height) when `topDown`.
inline std::string BmpFile(int width, int height, int bits, std::string_view palette,
                           std::string_view rows, bool topDown) {
  const auto put = [](std::string& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const std::uint32_t used = static_cast<std::uint32_t>(width * bits / 8);
  const std::uint32_t stride = (used + 3) / 4 * 4;
  const auto offset = static_cast<std::uint32_t>(14 + 40 + palette.size());
  std::string out = "BM";
  put(out, offset + stride * static_cast<std::uint32_t>(height), 4);
  put(out, 0, 4);
  put(out, offset, 4);
  put(out, 40, 4);
  put(out, static_cast<std::uint32_t>(width), 4);
  put(out, static_cast<std::uint32_t>(topDown ? -height : height), 4);
  put(out, 1, 2);
  put(out, static_cast<std::uint32_t>(bits), 2);
  for (int i = 0; i < 6; ++i)
    put(out, i == 4 ? static_cast<std::uint32_t>(palette.size() / 4) : 0, 4);
  out += palette;
  for (int row = 0; row < height; ++row) {
    const int y = topDown ? row : height - 1 - row;
    out.append(rows.substr(static_cast<std::size_t>(y) * used, used));
    out.append(stride - used, '\0');
  }
  return out;
}

// A bitmap of `pixels`, `width` indices per row from the top, with a grey palette.
inline std::string Bmp8(int width, int height, std::string_view pixels, bool topDown = false) {
  std::string palette;
  for (int i = 0; i < 256; ++i) palette += std::string{char(i), char(i), char(i), '\0'};
  return BmpFile(width, height, 8, palette, pixels, topDown);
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
