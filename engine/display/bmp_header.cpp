/*
 * Reads the little-endian fields of a BMP's file header and of the header that follows it. The
 * core header, with 16-bit sizes, is accepted, as is any header at least kBmpInfoHeaderSize long.
 * Short input or a signature other than "BM" gives nullopt.
 */
#include "engine/display/bmp_header.h"

namespace murek {

std::uint32_t BmpU16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

std::uint32_t BmpU32(std::string_view bytes, std::size_t at) {
  return BmpU16(bytes, at) | BmpU16(bytes, at + 2) << 16;
}

std::optional<BmpLayout> ReadBmpLayout(std::string_view bytes) {
  if (bytes.size() < kBmpFileHeaderSize + 4 || bytes.substr(0, 2) != "BM") return std::nullopt;
  // Fields start after the 4-byte header-size field.
  const std::size_t header = kBmpFileHeaderSize + 4;
  BmpLayout layout;
  layout.headerSize = BmpU32(bytes, kBmpFileHeaderSize);
  layout.pixelOffset = BmpU32(bytes, 10);
  // A core header has no compression or colour-count fields, so those keep BmpLayout's initial
  // values.
  if (layout.headerSize == kBmpCoreHeaderSize) {
    if (bytes.size() < kBmpFileHeaderSize + kBmpCoreHeaderSize) return std::nullopt;
    layout.width = BmpU16(bytes, header);
    layout.height = BmpU16(bytes, header + 2);
    layout.planes = BmpU16(bytes, header + 4);
    layout.bitCount = BmpU16(bytes, header + 6);
    return layout;
  }
  // Longer info headers are accepted, but only their leading fields are read.
  if (layout.headerSize < kBmpInfoHeaderSize ||
      bytes.size() < kBmpFileHeaderSize + kBmpInfoHeaderSize) {
    return std::nullopt;
  }
  layout.width = static_cast<std::int32_t>(BmpU32(bytes, header));
  // Read as signed, so a negative height survives for top-down files.
  layout.height = static_cast<std::int32_t>(BmpU32(bytes, header + 4));
  layout.planes = BmpU16(bytes, header + 8);
  layout.bitCount = BmpU16(bytes, header + 10);
  layout.compression = BmpU32(bytes, header + 12);
  layout.colorsUsed = BmpU32(bytes, header + 28);
  return layout;
}

}  // namespace murek
