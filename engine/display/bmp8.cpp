/*
 * Decodes an uncompressed 8-bit BMP held in memory into a Picture8. ReadBmp8File reads the file's
 * bytes and then decodes them, and ReadSheetFile adds a minimum size check on top of that. Each
 * step that fails returns nullopt and leaves a message in `error`.
 */
#include "engine/display/bmp8.h"

#include <cstdint>
#include <cstring>

#include "engine/display/bmp_header.h"
#include "engine/display/picture_files.h"

namespace murek {
namespace {

// Larger than any sheet, small enough that a row count times a stride cannot overflow.
constexpr std::int64_t kMaxSide = 1 << 16;

}  // namespace

std::optional<Picture8> DecodeBmp8(std::string_view bytes) {
  const std::optional<BmpLayout> layout = ReadBmpLayout(bytes);
  if (!layout || layout->planes != 1 || layout->bitCount != 8 || layout->compression != 0) {
    return std::nullopt;
  }
  const std::int64_t width = layout->width;
  // A negative height marks top-down row order. The row count is its magnitude either way.
  const std::int64_t rows = layout->height < 0 ? -layout->height : layout->height;
  if (width <= 0 || width > kMaxSide || rows == 0 || rows > kMaxSide) return std::nullopt;
  // Rows are padded to a multiple of 4 bytes; a width of 13 gives a stride of 16.
  const std::int64_t stride = (width + 3) / 4 * 4;
  const std::uint32_t offset = layout->pixelOffset;
  // The last row needs only `width` bytes, not a full stride. So 3 rows of width 13 need 2*16+13 =
  // 45 bytes after the offset.
  if (offset < kBmpFileHeaderSize + kBmpCoreHeaderSize ||
      static_cast<std::int64_t>(bytes.size()) - offset < stride * (rows - 1) + width) {
    return std::nullopt;
  }
  Picture8 picture(static_cast<int>(width), static_cast<int>(rows));
  const bool topDown = layout->height < 0;
  for (std::int64_t row = 0; row < rows; ++row) {
    // Bottom-up files store the picture's last row first.
    const std::int64_t stored = topDown ? row : rows - 1 - row;
    std::memcpy(picture.Row(static_cast<int>(row)), bytes.data() + offset + stored * stride,
                static_cast<std::size_t>(width));
  }
  picture.TakeTouchedRows();
  return picture;
}

std::optional<Picture8> ReadBmp8File(const std::string& path, std::string& error) {
  std::string bytes;
  if (!ReadPictureBytes(path, bytes, error)) return std::nullopt;
  std::optional<Picture8> picture = DecodeBmp8(bytes);
  if (!picture) error = "\"" + path + "\" is no uncompressed 8-bit bitmap";
  return picture;
}

std::optional<Picture8> ReadSheetFile(const std::string& path, int width, int height,
                                      std::string& error) {
  std::optional<Picture8> sheet = ReadBmp8File(path, error);
  // A sheet larger than asked is accepted. When reading failed, `error` already holds that
  // message.
  if (sheet && (sheet->Width() < width || sheet->Height() < height)) {
    error =
        "\"" + path + "\" is smaller than " + std::to_string(width) + "x" + std::to_string(height);
    return std::nullopt;
  }
  return sheet;
}

}  // namespace murek
