// What every 24-bit picture decoder promises, checked on each fuzz input: a picture within the
// engine's size limit on success; on failure a reason and the caller's picture untouched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "media/picture.h"
#include "media/picture_files.h"
#include "require.h"

namespace murek::fuzz {

// A JPEG stream cut short still loads, the rest filled in, so a few bytes can claim 805 MB
// and seconds of filling; inputs claiming more than this are skipped lest a short run spend
// itself on a handful of them. Sides beyond the engine's limit still go through: the decoder
// must refuse those cheaply. (PNG needs no such cap: it refuses a file too short for its size.)
inline constexpr std::uint64_t kMaxFuzzedPixels = 1 << 20;

inline bool TooLargeToFuzz(std::uint64_t width, std::uint64_t height) {
  return width <= kMaxPictureSide && height <= kMaxPictureSide && width * height > kMaxFuzzedPixels;
}

inline void CheckDecoder(PictureDecoder decode, std::string_view bytes) {
  Picture24 picture(2, 1);
  picture.Bits()[4] = 0x5A;
  const Picture24 before = picture;
  std::string reason;
  if (!decode(bytes, picture, reason)) {
    Require(!reason.empty(), "a refusal says why");
    Require(picture == before, "a refusal leaves the picture as it was");
    return;
  }
  Require(picture.Width() > 0 && picture.Height() > 0, "a decoded picture has pixels");
  Require(picture.Width() <= kMaxPictureSide && picture.Height() <= kMaxPictureSide,
          "a decoded picture is within the size limit");
}

}  // namespace murek::fuzz
