// The headers of Windows bitmaps, shared by the readers of font sheets and of pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Little-endian fields; the caller keeps `at` inside `bytes`.
std::uint32_t BmpU16(std::string_view bytes, std::size_t at);
std::uint32_t BmpU32(std::string_view bytes, std::size_t at);

// The file and info (40 bytes or more) or core (12 bytes) header; nothing when the bytes
// are no bitmap or too short for the headers.
std::optional<BmpLayout> ReadBmpLayout(std::string_view bytes);

}  // namespace murek
