// Uncompressed 8-bit Windows bitmaps, read as their palette indices (the font sheets hold
// coverage values there, not colours).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "media/picture.h"

namespace murek {

// The indices of an uncompressed 8-bit bitmap (an info header of 40 bytes or more, or the
// 12-byte core header), rows top-down whichever way the file stores them; nothing when the
// bytes are anything else or too short for what the headers say.
std::optional<Picture8> DecodeBmp8(std::string_view bytes);

// DecodeBmp8 of the file at the native `path`; nothing (and `error` set) when it cannot be
// read or is no such bitmap.
std::optional<Picture8> ReadBmp8File(const std::string& path, std::string& error);

// ReadBmp8File of a sheet at least `width` x `height`; nothing (and `error` set) when smaller.
std::optional<Picture8> ReadSheetFile(const std::string& path, int width, int height,
                                      std::string& error);

}  // namespace murek
