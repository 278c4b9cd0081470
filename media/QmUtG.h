// QmUtG: PNG pictures, plain and scrambled, read into new 24-bit pictures. As with the other
// picture loaders, the caller's picture is replaced only on success; otherwise the answer
// is false and `reason` says why.
#pragma once

#include <string>
#include <string_view>

#include "media/picture.h"

namespace murek {

// Any PNG colour type, bit depth and interlacing: palette and grey expanded, alpha dropped
// (not composited), 16-bit samples scaled to 8 bits, no gamma correction.
bool DecodePng(std::string_view bytes, Picture24& picture, std::string& reason);

bool LoadPngToBitmap(const std::string& path, Picture24& picture, std::string& reason);
// The file unscrambled with the low byte of `key`.
bool LoadScrambledPngToBitmap(const std::string& path, Picture24& picture, int key,
                              std::string& reason);

}  // namespace murek
