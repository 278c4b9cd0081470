// Writes the fuzz seeds: small valid files of each kind the decoders read, one folder per
// target under the folder given.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "media/bitmap_file.h"
#include "media/picture_writers.h"
#include "support/bmp8_writer.h"

namespace {

namespace fs = std::filesystem;
using murek::PngLayout;

void Save(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

unsigned Sample(int x, int y, int channel) { return (x * 37 + y * 11 + channel * 5) & 0xFF; }

PngLayout Layout(int width, int height, int colorType, int bitDepth) {
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.colorType = colorType;
  layout.bitDepth = bitDepth;
  return layout;
}

void WritePngSeeds(const fs::path& folder) {
  const auto rgb = [](int x, int y, int c) { return Sample(x, y, c); };
  Save(folder, "rgb8.png", murek::WritePng(Layout(5, 3, PNG_COLOR_TYPE_RGB, 8), rgb));
  PngLayout interlaced = Layout(9, 7, PNG_COLOR_TYPE_RGBA, 16);
  interlaced.interlaced = true;
  Save(folder, "rgba16_interlaced.png",
       murek::WritePng(interlaced, [](int x, int y, int c) { return Sample(x, y, c) * 257; }));
  Save(folder, "grey1.png",
       murek::WritePng(Layout(11, 2, PNG_COLOR_TYPE_GRAY, 1),
                       [](int x, int y, int) { return unsigned(x + y) & 1; }));
  PngLayout gamma = Layout(4, 4, PNG_COLOR_TYPE_GRAY_ALPHA, 8);
  gamma.gamma = 0.45455;
  Save(folder, "grey_alpha8_gamma.png", murek::WritePng(gamma, rgb));
  PngLayout palette = Layout(6, 2, PNG_COLOR_TYPE_PALETTE, 4);
  for (int i = 0; i < 16; ++i) {
    palette.palette.push_back({png_byte(i * 16), png_byte(255 - i * 16), png_byte(i)});
  }
  palette.transparency = {0, 128};
  Save(folder, "palette4_trns.png",
       murek::WritePng(palette, [](int x, int y, int) { return unsigned(x * 3 + y) & 15; }));
}

// The same picture stored another way, coefficients untouched, as jpegtran does it.
std::string Transcode(const std::string& jpeg, bool progressive, bool arithmetic,
                      unsigned restartRows) {
  jpeg_decompress_struct in{};
  jpeg_compress_struct out{};
  jpeg_error_mgr errors{};
  in.err = jpeg_std_error(&errors);
  out.err = in.err;
  jpeg_create_decompress(&in);
  jpeg_create_compress(&out);
  jpeg_mem_src(&in, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  jpeg_read_header(&in, TRUE);
  jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&out, &buffer, &size);
  jpeg_copy_critical_parameters(&in, &out);
  if (progressive) jpeg_simple_progression(&out);
  out.arith_code = arithmetic ? TRUE : FALSE;
  out.restart_in_rows = static_cast<int>(restartRows);
  jpeg_write_coefficients(&out, coefficients);
  jpeg_finish_compress(&out);
  jpeg_destroy_compress(&out);
  jpeg_finish_decompress(&in);
  jpeg_destroy_decompress(&in);
  std::string result(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return result;
}

void WriteJpegSeeds(const fs::path& folder) {
  const auto pixels = [](int width, int height, int components) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < components; ++c) bytes.push_back(std::uint8_t(Sample(x, y, c)));
      }
    }
    return bytes;
  };
  const std::string colour = murek::WriteJpeg(19, 17, 3, pixels(19, 17, 3), 50);
  Save(folder, "colour.jpg", colour);
  Save(folder, "grey.jpg", murek::WriteJpeg(9, 5, 1, pixels(9, 5, 1), 50));
  Save(folder, "progressive.jpg", Transcode(colour, true, false, 0));
  Save(folder, "arithmetic_restarts.jpg", Transcode(colour, false, true, 1));
}

std::uint8_t Index(int x, int y) { return static_cast<std::uint8_t>(Sample(x, y, 0)); }

void WriteBmpSeeds(const fs::path& folder) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < 5 * 3 * 3; ++i) pixels.push_back(std::uint8_t(Sample(i, i / 15, 0)));
  Save(folder, "rgb24.bmp", murek::WriteBmp24(5, 3, pixels));
  Save(folder, "rgb24_top_down.bmp", murek::WriteBmp24(5, 3, pixels, true));
  const std::string fourColours("\x10\x20\x30\0\x40\x50\x60\0\x70\x80\x90\0\xA0\xB0\xC0\0", 16);
  const std::string indices("\0\1\2\3\0\1\2\3\0\1\2\3", 12);
  Save(folder, "palette4_used.bmp", murek::BitmapFile(6, 2, 8, fourColours, indices));
  Save(folder, "core8.bmp", murek::test::CoreBmp8(3, 2, Index));
}

void WriteBmp8Seeds(const fs::path& folder) {
  Save(folder, "sheet.bmp", murek::Bmp8(7, 3, Index));
  Save(folder, "sheet_top_down.bmp", murek::Bmp8(4, 2, Index, true));
  Save(folder, "core8.bmp", murek::test::CoreBmp8(5, 2, Index));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <folder>\n");
    return 2;
  }
  const fs::path folder = argv[1];
  WritePngSeeds(folder / "png");
  WriteJpegSeeds(folder / "jpeg");
  WriteBmpSeeds(folder / "bmp");
  WriteBmp8Seeds(folder / "bmp8");
  return 0;
}
