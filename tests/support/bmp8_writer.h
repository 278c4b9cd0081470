// Uncompressed 8-bit Windows bitmaps for tests, with a grey palette.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace murek::test {

// A bitmap of `pixels`, `width` indices per row from the top. Rows are stored bottom-up, or
// top-down (negative height) when `topDown`.
inline std::string Bmp8(int width, int height, std::string_view pixels, bool topDown = false) {
  const auto put = [](std::string& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 3) / 4 * 4;
  const std::uint32_t offset = 14 + 40 + 256 * 4;
  std::string out = "BM";
  put(out, offset + stride * height, 4);
  put(out, 0, 4);
  put(out, offset, 4);
  put(out, 40, 4);
  put(out, static_cast<std::uint32_t>(width), 4);
  put(out, static_cast<std::uint32_t>(topDown ? -height : height), 4);
  put(out, 1, 2);
  put(out, 8, 2);
  for (int i = 0; i < 6; ++i) put(out, i == 4 ? 256 : 0, 4);
  for (int i = 0; i < 256; ++i) put(out, static_cast<std::uint32_t>(i) * 0x010101, 4);
  out.reserve(out.size() + stride * height);
  for (int row = 0; row < height; ++row) {
    const int y = topDown ? row : height - 1 - row;
    out.append(pixels.substr(static_cast<std::size_t>(y) * width, width));
    out.append(stride - static_cast<std::uint32_t>(width), '\0');
  }
  return out;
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
