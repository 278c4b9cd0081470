/*
 * Decodes uncompressed 8-bit bitmaps into a Picture8 of palette indices by reading the header
 * layout, checking the format, locating the stored rows and copying them top-down. ReadBmp8File
 * adds the file read and an error message, and ReadSheetFile also rejects sheets smaller than
 * asked.
 */
#include "media/bmp8.h"

#include <cstring>

#include "media/bmp_header.h"
#include "media/picture_files.h"

namespace murek {

std::optional<Picture8> DecodeBmp8(std::string_view bytes) {
  const std::optional<BmpLayout> layout = ReadBmpLayout(bytes);
  if (!layout || layout->planes != 1 || layout->bitCount != 8 || layout->compression != 0) {
    return std::nullopt;
  }
  std::string reason;
  // The reason is dropped, and the caller sees only nothing.
  const std::optional<BmpRows> rows = LocateBmpRows(bytes, *layout, 1, reason);
  if (!rows) return std::nullopt;
  Picture8 picture(rows->width, rows->height, kUninitialised);
  // Row(y) walks top-down whatever the stored order, and each row's padding is left out.
  for (int y = 0; y < rows->height; ++y) std::memcpy(picture.Row(y), rows->Row(y), rows->rowBytes);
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
  // A failed read falls through to the return with `error` already set.
  if (sheet && (sheet->Width() < width || sheet->Height() < height)) {
    error =
        "\"" + path + "\" is smaller than " + std::to_string(width) + "x" + std::to_string(height);
    return std::nullopt;
  }
  return sheet;
}

}  // namespace murek
