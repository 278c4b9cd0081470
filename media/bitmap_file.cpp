/*
 * Builds an uncompressed Windows bitmap file in memory: the two headers, the palette as given,
 * then each row padded to four bytes.
 */
#include "media/bitmap_file.h"

#include <cstdint>

#include "platform/little_endian.h"

namespace murek {

using platform::AppendLittleEndian;

std::string BitmapFile(int width, int height, int bits, std::string_view palette,
                       std::string_view rows, bool topDown) {
  constexpr std::uint32_t kHeadersSize = 14 + 40;
  const auto used = static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) / 8;
  // For example, width 5 at 24 bits uses 15 bytes, padded to a stride of 16.
  const std::size_t stride = (used + 3) / 4 * 4;
  const auto imageSize = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height));
  const auto offset = static_cast<std::uint32_t>(kHeadersSize + palette.size());
  std::string out;
  out.reserve(offset + imageSize);
  out += "BM";
  AppendLittleEndian(out, offset + imageSize, 4);
  AppendLittleEndian(out, 0, 4);
  AppendLittleEndian(out, offset, 4);
  AppendLittleEndian(out, 40, 4);
  AppendLittleEndian(out, static_cast<std::uint32_t>(width), 4);
  // A negative height marks rows stored top-down.
  AppendLittleEndian(out, static_cast<std::uint32_t>(topDown ? -height : height), 4);
  AppendLittleEndian(out, 1, 2);
  AppendLittleEndian(out, static_cast<std::uint32_t>(bits), 2);
  AppendLittleEndian(out, 0, 4);  // uncompressed
  AppendLittleEndian(out, imageSize, 4);
  AppendLittleEndian(out, 0, 4);
  AppendLittleEndian(out, 0, 4);
  // The number of colours used, at four bytes per palette entry.
  AppendLittleEndian(out, static_cast<std::uint32_t>(palette.size() / 4), 4);
  AppendLittleEndian(out, 0, 4);
  out += palette;
  for (int row = 0; row < height; ++row) {
    // A bottom-up file takes the last source row first.
    const int y = topDown ? row : height - 1 - row;
    out.append(rows.substr(static_cast<std::size_t>(y) * used, used));
    out.append(stride - used, '\0');
  }
  return out;
}

}  // namespace murek
