// PNG, JPEG and bitmap files written in memory by libpng, libjpeg and our bitmap writer,
// from pixel values or from a picture: the sample game, the tests, the benchmarks and the
// fuzz seeds make their pictures with them.
#pragma once

#include <png.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "media/picture.h"

namespace murek {

struct PngLayout {
  int width = 0;
  int height = 0;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;      // for PNG_COLOR_TYPE_PALETTE
  std::vector<png_byte> transparency;  // tRNS entries of the palette
  double gamma = 0;                    // a gAMA chunk when not 0
};

// A PNG whose pixel (x, y) has the channel values `sample(x, y, channel)`, in the file's
// channel order and bit depth.
std::string WritePng(const PngLayout& layout, const std::function<unsigned(int, int, int)>& sample);

// A JPEG of `components` 3 (pixels blue, green, red) or 1 (grey), rows top-down.
std::string WriteJpeg(int width, int height, int components,
                      const std::vector<std::uint8_t>& pixels, int quality = 95);

// An uncompressed 24-bit bitmap of blue-green-red `pixels`, rows top-down in `pixels`;
// stored bottom-up, or top-down (negative height) when `topDown`.
std::string WriteBmp24(int width, int height, const std::vector<std::uint8_t>& pixels,
                       bool topDown = false);

// An 8-bit bitmap of `pixels`, `width` indices per row from the top, with a grey palette.
std::string Bmp8(int width, int height, std::string_view pixels, bool topDown = false);
// An 8-bit bitmap whose pixel (x, y), y counted from the top, holds `index(x, y)`.
std::string Bmp8(int width, int height, const std::function<std::uint8_t(int, int)>& index,
                 bool topDown = false);

// The blue-green-red bytes of `picture`, rows top-down.
std::vector<std::uint8_t> BytesOf(const Picture24& picture);

// An RGB PNG, a JPEG and a 24-bit bitmap of `picture`.
std::string WritePng(const Picture24& picture);
std::string WriteJpeg(const Picture24& picture, int quality = 95);
std::string WriteBmp24(const Picture24& picture, bool topDown = false);

}  // namespace murek
