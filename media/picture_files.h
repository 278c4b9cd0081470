// Picture files read into new 24-bit pictures: JPEG, BMP, their scrambled forms, and the
// reading and unscrambling that every picture loader shares. Each loader replaces the
// caller's picture only when the whole file decoded; otherwise it answers false, leaves
// the picture as it was and says why in `reason`. Nothing is thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "media/picture.h"

namespace murek {

// The largest width and height any picture file may claim; checked before allocating.
inline constexpr int kMaxPictureSide = 16384;
// The most a picture file may hold: the bitmap of the largest picture at three bytes a
// pixel, with a megabyte to spare for headers. A larger file is refused before it is read.
inline constexpr std::size_t kMaxPictureFileMegabytes =
    (std::size_t{kMaxPictureSide} * kMaxPictureSide * 3 >> 20) + 1;

using PictureDecoder = bool (*)(std::string_view bytes, Picture24& picture, std::string& reason);

// The bytes of the picture file at the native `path`; false, with `reason` set, when it is
// missing, no regular file, larger than kMaxPictureFileMegabytes or cannot be read.
bool ReadPictureBytes(const std::string& path, std::string& bytes, std::string& reason);

// Reads the file at the native `path`, unscrambles it with the low byte of `key` when given
// and decodes it.
bool LoadPictureFile(const std::string& path, std::optional<int> key, PictureDecoder decode,
                     Picture24& picture, std::string& reason);

// A JPEG stream, grey or colour. One that the decoder only warns about (cut short, say)
// counts as read, with the missing part as the decoder fills it.
bool DecodeJpeg(std::string_view bytes, Picture24& picture, std::string& reason);

// An uncompressed 24-bit bitmap or an 8-bit one with palette, rows stored either way.
bool DecodeBmp(std::string_view bytes, Picture24& picture, std::string& reason);

}  // namespace murek
