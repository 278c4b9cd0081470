#include "engine/display/bmp8.h"

#include <cstdint>
#include <cstring>

#include "platform/files.h"

namespace murek {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
// Larger than any sheet, small enough that a row count times a stride cannot overflow.
constexpr std::int64_t kMaxSide = 1 << 16;

std::uint32_t U16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

std::uint32_t U32(std::string_view bytes, std::size_t at) {
  return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows stored top-down
  std::uint32_t planes = 0;
  std::uint32_t bitCount = 0;
  std::uint32_t compression = 0;
};

std::optional<Layout> ReadLayout(std::string_view bytes) {
  if (bytes.size() < kFileHeaderSize + 4 || bytes.substr(0, 2) != "BM") return std::nullopt;
  const std::uint32_t headerSize = U32(bytes, kFileHeaderSize);
  const std::size_t header = kFileHeaderSize + 4;
  Layout layout;
  if (headerSize == kCoreHeaderSize) {
    if (bytes.size() < kFileHeaderSize + kCoreHeaderSize) return std::nullopt;
    layout.width = U16(bytes, header);
    layout.height = U16(bytes, header + 2);
    layout.planes = U16(bytes, header + 4);
    layout.bitCount = U16(bytes, header + 6);
    return layout;
  }
  if (headerSize < kInfoHeaderSize || bytes.size() < kFileHeaderSize + kInfoHeaderSize) {
    return std::nullopt;
  }
  layout.width = static_cast<std::int32_t>(U32(bytes, header));
  layout.height = static_cast<std::int32_t>(U32(bytes, header + 4));
  layout.planes = U16(bytes, header + 8);
  layout.bitCount = U16(bytes, header + 10);
  layout.compression = U32(bytes, header + 12);
  return layout;
}

}  // namespace

std::optional<Picture8> DecodeBmp8(std::string_view bytes) {
  const std::optional<Layout> layout = ReadLayout(bytes);
  if (!layout || layout->planes != 1 || layout->bitCount != 8 || layout->compression != 0) {
    return std::nullopt;
  }
  const std::int64_t width = layout->width;
  const std::int64_t rows = layout->height < 0 ? -layout->height : layout->height;
  if (width <= 0 || width > kMaxSide || rows == 0 || rows > kMaxSide) return std::nullopt;
  const std::int64_t stride = (width + 3) / 4 * 4;
  const std::uint32_t offset = U32(bytes, 10);
  if (offset < kFileHeaderSize + kCoreHeaderSize ||
      static_cast<std::int64_t>(bytes.size()) - offset < stride * (rows - 1) + width) {
    return std::nullopt;
  }
  Picture8 picture(static_cast<int>(width), static_cast<int>(rows));
  const bool topDown = layout->height < 0;
  for (std::int64_t row = 0; row < rows; ++row) {
    const std::int64_t stored = topDown ? row : rows - 1 - row;
    std::memcpy(picture.Row(static_cast<int>(row)), bytes.data() + offset + stored * stride,
                static_cast<std::size_t>(width));
  }
  picture.TakeTouchedRows();
  return picture;
}

std::optional<Picture8> ReadBmp8File(const std::string& path, std::string& error) {
  std::string bytes;
  switch (platform::ReadWholeFile(path, bytes, &error)) {
    case platform::ReadStatus::Missing:
      error = "\"" + path + "\" does not exist";
      return std::nullopt;
    case platform::ReadStatus::Unreadable:
      return std::nullopt;
    case platform::ReadStatus::Ok:
      break;
  }
  std::optional<Picture8> picture = DecodeBmp8(bytes);
  if (!picture) error = "\"" + path + "\" is no uncompressed 8-bit bitmap";
  return picture;
}

}  // namespace murek
