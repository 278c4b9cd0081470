// The headers of Windows bitmaps, shared by the readers of font sheets and of pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace murek {

inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::uint32_t kBmpCoreHeaderSize = 12;
inline constexpr std::uint32_t kBmpInfoHeaderSize = 40;

struct BmpLayout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows stored top-down
  std::uint32_t planes = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t headerSize = 0;  // of the info or core header
  std::uint32_t colorsUsed = 0;  // 0: all that the bit count allows
  std::uint32_t pixelOffset = 0;
};

// The file and info (40 bytes or more) or core (12 bytes) header; nothing when the bytes
// are no bitmap or too short for the headers.
std::optional<BmpLayout> ReadBmpLayout(std::string_view bytes);

// The palette that follows the headers of an 8-bit bitmap: `count` entries of `entrySize`
// bytes (three after a core header, four after an info header) from `start`.
struct BmpPalette {
  std::size_t start = 0;
  std::size_t entrySize = 0;
  std::int64_t count = 0;
};
BmpPalette BmpPaletteOf(const BmpLayout& layout);

// Where the stored rows of an uncompressed bitmap lie in the file's bytes.
struct BmpRows {
  int width = 0;
  int height = 0;
  std::size_t rowBytes = 0;           // a row's pixels, without its padding
  const std::uint8_t* top = nullptr;  // the top row
  std::ptrdiff_t step = 0;            // from a row to the one below; negative when bottom-up

  const std::uint8_t* Row(int y) const { return top + step * y; }
};

// The rows of `layout` at `bytesPerPixel` bytes a pixel (an 8-bit one has the palette
// before them); nothing, and `reason` set, when the picture has no pixels, is larger than
// any picture the engine reads, or its pixels do not lie past the headers and the palette
// and wholly inside `bytes`.
std::optional<BmpRows> LocateBmpRows(std::string_view bytes, const BmpLayout& layout,
                                     int bytesPerPixel, std::string& reason);

}  // namespace murek
