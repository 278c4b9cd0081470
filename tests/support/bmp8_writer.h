// Uncompressed 8-bit Windows bitmaps for tests, and the patching of any file's fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/little_endian.h"

namespace murek::test {

// `bytes` with `value` put at `at` in `size` bytes, little-endian, or big-endian when `big`.
inline std::string Patched(std::string bytes, std::size_t at, std::uint32_t value, int size,
                           bool big = false) {
  for (int i = 0; i < size; ++i) {
    const int shift = 8 * (big ? size - 1 - i : i);
    bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>((value >> shift) & 0xFF);
  }
  return bytes;
}

// A bitmap with the 12-byte core header, rows stored bottom-up, whose pixel (x, y), y
// counted from the top, holds `index(x, y)`; its palette of three-byte entries has channels
// that differ, so their order shows.
inline std::string CoreBmp8(int width, int height,
                            const std::function<std::uint8_t(int, int)>& index) {
  using platform::AppendLittleEndian;
  const int stride = (width + 3) / 4 * 4;
  const std::uint32_t offset = 14 + 12 + 3 * 256;
  std::string out = "BM";
  AppendLittleEndian(out, offset + static_cast<std::uint32_t>(stride * height), 4);
  AppendLittleEndian(out, 0, 4);
  AppendLittleEndian(out, offset, 4);
  AppendLittleEndian(out, 12, 4);
  AppendLittleEndian(out, static_cast<std::uint32_t>(width), 2);
  AppendLittleEndian(out, static_cast<std::uint32_t>(height), 2);
  AppendLittleEndian(out, 1, 2);
  AppendLittleEndian(out, 8, 2);
  for (int i = 0; i < 256; ++i) out += std::string{char(i), char(255 - i), char(i / 2)};
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < stride; ++x) out += static_cast<char>(x < width ? index(x, y) : 0);
  }
  return out;
}

}  // namespace murek::test
