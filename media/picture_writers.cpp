#include "media/picture_writers.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "media/bitmap_file.h"

namespace murek {

// A PNG whose pixel (x, y) has the channel values `sample(x, y, channel)`, in the file's
// channel order and bit depth.
std::string WritePng(const PngLayout& layout,
                     const std::function<unsigned(int, int, int)>& sample) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, std::size_t size) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), size);
      },
      nullptr);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) {
    png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  }
  if (!layout.transparency.empty()) {
    png_set_tRNS(png, info, layout.transparency.data(),
                 static_cast<int>(layout.transparency.size()), nullptr);
  }
  if (layout.gamma != 0) png_set_gAMA(png, info, layout.gamma);
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(layout.height, std::vector<png_byte>(rowBytes, 0));
  for (int y = 0; y < layout.height; ++y) {
    std::size_t bit = 0;
    for (int x = 0; x < layout.width; ++x) {
      for (int c = 0; c < channels; ++c, bit += layout.bitDepth) {
        const unsigned value = sample(x, y, c);
        png_byte* at = rows[y].data() + bit / 8;
        if (layout.bitDepth == 16) {
          at[0] = static_cast<png_byte>(value >> 8);
          at[1] = static_cast<png_byte>(value & 0xFF);
        } else {
          at[0] |= static_cast<png_byte>(value << (8 - layout.bitDepth - bit % 8));
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A JPEG of `components` 3 (pixels blue, green, red) or 1 (grey), rows top-down.
std::string WriteJpeg(int width, int height, int components,
                      const std::vector<std::uint8_t>& pixels, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 3 ? JCS_EXT_BGR : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data()) +
                   static_cast<std::size_t>(info.next_scanline) * width * components;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

// An uncompressed 24-bit bitmap of blue-green-red `pixels`, rows top-down in `pixels`;
// stored bottom-up, or top-down (negative height) when `topDown`.
std::string WriteBmp24(int width, int height, const std::vector<std::uint8_t>& pixels,
                       bool topDown) {
  return BitmapFile(width, height, 24, "",
                    std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()),
                    topDown);
}

// The blue-green-red bytes of `picture`, rows top-down.
std::vector<std::uint8_t> BytesOf(const Picture24& picture) {
  const std::uint8_t* bits = picture.Bits();
  return {bits, bits + picture.Stride() * static_cast<std::size_t>(picture.Height())};
}

// An RGB PNG of `picture`.
std::string WritePng(const Picture24& picture) {
  PngLayout layout;
  layout.width = picture.Width();
  layout.height = picture.Height();
  return WritePng(layout, [&](int x, int y, int channel) {
    return unsigned{picture.Row(y)[x * 3 + 2 - channel]};  // the file holds red, green, blue
  });
}

std::string WriteJpeg(const Picture24& picture, int quality) {
  return WriteJpeg(picture.Width(), picture.Height(), 3, BytesOf(picture), quality);
}

std::string WriteBmp24(const Picture24& picture, bool topDown) {
  return WriteBmp24(picture.Width(), picture.Height(), BytesOf(picture), topDown);
}

// A bitmap of `pixels`, `width` indices per row from the top, with a grey palette.
std::string Bmp8(int width, int height, std::string_view pixels, bool topDown) {
  std::string palette;
  for (int i = 0; i < 256; ++i) palette += std::string{char(i), char(i), char(i), '\0'};
  return BitmapFile(width, height, 8, palette, pixels, topDown);
}

// A bitmap whose pixel (x, y), y counted from the top, holds `index(x, y)`.
std::string Bmp8(int width, int height, const std::function<std::uint8_t(int, int)>& index,
                 bool topDown) {
  std::string pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels += static_cast<char>(index(x, y));
  }
  return Bmp8(width, height, pixels, topDown);
}

}  // namespace murek
