/*
 * Parses bitmap headers into a BmpLayout, then checks that the pixel rows lie past the palette and
 * wholly inside the bytes. LocateBmpRows returns a view that walks those rows top-down.
 * ReadBmpLayout must run first, and LocateBmpRows calls BmpPaletteOf to find the earliest place
 * the pixels may begin. Every field is read little-endian.
 */
#include "media/bmp_header.h"

#include "media/picture_files.h"

namespace murek {
namespace {

// Little-endian fields; the caller keeps `at` inside `bytes`.
std::uint32_t BmpU16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

std::uint32_t BmpU32(std::string_view bytes, std::size_t at) {
  return BmpU16(bytes, at) | BmpU16(bytes, at + 2) << 16;
}

}  // namespace

std::optional<BmpLayout> ReadBmpLayout(std::string_view bytes) {
  // 18 bytes hold the file header and the 4-byte header-size field.
  if (bytes.size() < kBmpFileHeaderSize + 4 || bytes.substr(0, 2) != "BM") return std::nullopt;
  const std::size_t header = kBmpFileHeaderSize + 4;
  BmpLayout layout;
  layout.headerSize = BmpU32(bytes, kBmpFileHeaderSize);
  layout.pixelOffset = BmpU32(bytes, 10);
  // Core fields are unsigned 16-bit, so the height is never negative, and compression stays 0.
  if (layout.headerSize == kBmpCoreHeaderSize) {
    if (bytes.size() < kBmpFileHeaderSize + kBmpCoreHeaderSize) return std::nullopt;
    layout.width = BmpU16(bytes, header);
    layout.height = BmpU16(bytes, header + 2);
    layout.planes = BmpU16(bytes, header + 4);
    layout.bitCount = BmpU16(bytes, header + 6);
    return layout;
  }
  // Sizes above 40 are read as their 40-byte prefix.
  if (layout.headerSize < kBmpInfoHeaderSize ||
      bytes.size() < kBmpFileHeaderSize + kBmpInfoHeaderSize) {
    return std::nullopt;
  }
  // The signed cast keeps a negative height, which marks top-down rows.
  layout.width = static_cast<std::int32_t>(BmpU32(bytes, header));
  layout.height = static_cast<std::int32_t>(BmpU32(bytes, header + 4));
  layout.planes = BmpU16(bytes, header + 8);
  layout.bitCount = BmpU16(bytes, header + 10);
  layout.compression = BmpU32(bytes, header + 12);
  layout.colorsUsed = BmpU32(bytes, header + 28);
  return layout;
}

BmpPalette BmpPaletteOf(const BmpLayout& layout) {
  const bool core = layout.headerSize == kBmpCoreHeaderSize;
  // A core palette is always taken as 256 three-byte entries.
  return {kBmpFileHeaderSize + layout.headerSize, core ? 3u : 4u,
          core || layout.colorsUsed == 0 ? 256 : layout.colorsUsed};
}

std::optional<BmpRows> LocateBmpRows(std::string_view bytes, const BmpLayout& layout,
                                     int bytesPerPixel, std::string& reason) {
  const std::int64_t width = layout.width;
  const std::int64_t rows = layout.height < 0 ? -layout.height : layout.height;
  if (width <= 0 || rows <= 0) {
    reason = "the picture has no pixels";
    return std::nullopt;
  }
  if (width > kMaxPictureSide || rows > kMaxPictureSide) {
    reason = "the picture is larger than the engine reads";
    return std::nullopt;
  }
  const std::int64_t used = width * bytesPerPixel;
  // Rows pad to 4 bytes: width 5 at one byte a pixel gives used 5 and stride 8.
  const std::int64_t stride = (used + 3) / 4 * 4;
  const BmpPalette palette = BmpPaletteOf(layout);
  const std::int64_t paletteEnd =
      static_cast<std::int64_t>(palette.start) +
      (layout.bitCount == 8 ? palette.count * static_cast<std::int64_t>(palette.entrySize) : 0);
  const std::int64_t offset = layout.pixelOffset;
  if (offset < paletteEnd ||
      static_cast<std::int64_t>(bytes.size()) - offset < stride * (rows - 1) + used) {
    reason = "the BMP file is cut short or its pixel offset is wrong";
    return std::nullopt;
  }
  const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset;
  const bool topDown = layout.height < 0;
  // When bottom-up, the top row is the last one stored, and the step is negative.
  return BmpRows{static_cast<int>(width), static_cast<int>(rows), static_cast<std::size_t>(used),
                 topDown ? first : first + stride * (rows - 1),
                 static_cast<std::ptrdiff_t>(topDown ? stride : -stride)};
}

}  // namespace murek
