// A full-screen PNG and JPEG decoded into a picture, each against the library's own plain
// decoding of the same bytes into one reused buffer; the goal is at most 1.2 times that.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "media/QmUtG.h"
#include "media/picture_files.h"
#include "media/picture_writers.h"

namespace murek {
namespace {

// A photo-like screen: smooth shading with a little noise, so neither codec has it easy.
Picture24 ScreenPicture() {
  // Each channel gets a gradient plus a noise term n of 0 to 15, so no channel wraps: the largest
  // is y / 2 + n, at most 239 + 15 = 254.
  Picture24 picture(kScreenWidth, kScreenHeight);
  std::uint32_t noise = 12345;
  for (int y = 0; y < kScreenHeight; ++y) {
    std::uint8_t* pixel = picture.Row(y);
    for (int x = 0; x < kScreenWidth; ++x, pixel += 3) {
      // A linear congruential step; the shift keeps only its top four bits, which vary more than
      // the low ones.
      noise = noise * 1103515245 + 12345;
      const int n = static_cast<int>(noise >> 28);
      pixel[0] = static_cast<std::uint8_t>(x / 3 + n);
      pixel[1] = static_cast<std::uint8_t>(y / 2 + n);
      pixel[2] = static_cast<std::uint8_t>((x + y) / 5 + n);
    }
  }
  return picture;
}

const std::string& ScreenPng() {
  // Encoded once, on the first call, and then shared by every benchmark that reads it.
  static const std::string png = murek::WritePng(ScreenPicture());
  return png;
}

const std::string& ScreenJpeg() {
  static const std::string jpeg = murek::WriteJpeg(ScreenPicture(), 90);
  return jpeg;
}

// The engine's decoder of `file` into one reused picture.
void BM_Decode(benchmark::State& state, PictureDecoder decode, const std::string& (*file)()) {
  Picture24 picture;
  std::string reason;
  for (auto _ : state) {
    if (!decode(file(), picture, reason)) state.SkipWithError(reason.c_str());
    // Keeps the decoded pixels observed so the decode cannot be dropped as unused.
    benchmark::DoNotOptimize(picture.Bits());
  }
}
BENCHMARK_CAPTURE(BM_Decode, png, DecodePng, ScreenPng)->Unit(benchmark::kMicrosecond);

// The cursor that libpng's read callback moves through the encoded bytes, `position` growing by
// each request's size.
struct MemoryRead {
  const std::string* bytes;
  std::size_t position;
};

void BM_LibpngRows(benchmark::State& state) {
  // One row of three-byte pixels, overwritten by every row, so the baseline keeps no whole frame.
  std::vector<png_byte> row(kScreenWidth * 3);
  for (auto _ : state) {
    // A fresh cursor each iteration, so every decode starts at byte 0.
    MemoryRead source{&ScreenPng(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The lambda captures nothing, so it converts to the plain function pointer that
    // png_set_read_fn takes.
    png_set_read_fn(png, &source, [](png_structp p, png_bytep data, std::size_t size) {
      auto* read = static_cast<MemoryRead*>(png_get_io_ptr(p));
      std::memcpy(data, read->bytes->data() + read->position, size);
      read->position += size;
    });
    png_read_info(png, info);
    for (int y = 0; y < kScreenHeight; ++y) png_read_row(png, row.data(), nullptr);
    benchmark::DoNotOptimize(row.data());
    // Both structs are built and freed inside the loop, so their setup counts in each measure as
    // it does for the engine's decoder.
    png_destroy_read_struct(&png, &info, nullptr);
  }
}
BENCHMARK(BM_LibpngRows)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_Decode, jpeg, DecodeJpeg, ScreenJpeg)->Unit(benchmark::kMicrosecond);

void BM_LibjpegScanlines(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(kScreenWidth * kScreenHeight * 3);
  for (auto _ : state) {
    // Zeroed first; the error manager must be set before jpeg_create_decompress.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(ScreenJpeg().data()),
                 ScreenJpeg().size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // Each scanline is written at its own offset, output_scanline * 640 * 3, so the whole frame
    // lands in the one reused buffer.
    while (info.output_scanline < info.output_height) {
      JSAMPROW row =
          pixels.data() + static_cast<std::size_t>(info.output_scanline) * kScreenWidth * 3;
      jpeg_read_scanlines(&info, &row, 1);
    }
    // libjpeg needs the decompression finished before the struct is destroyed.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_LibjpegScanlines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace murek
