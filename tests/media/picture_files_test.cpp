/*
 * Checks the PNG, JPEG and BMP decoders and the file loader against pictures built in memory by
 * the writer helpers, comparing decoded pixels with formulas of x and y. Each case's sample
 * function feeds the writer and its expected function gives what the decoder must return, so no
 * stored test files are needed. Decoded pictures hold blue, green, red bytes per pixel, which
 * PixelAt turns back into red, green, blue. Failure cases patch single header fields at offsets
 * taken from the file formats and require a false result, a non-empty reason and an unchanged
 * caller picture.
 */
#include "media/picture_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "media/QmUtG.h"
#include "media/picture_writers.h"
#include "media/scramble.h"
#include "platform/files.h"
#include "support/bmp8_writer.h"
#include "support/test_support.h"

namespace murek {
namespace {

using Rgb = std::array<int, 3>;

constexpr int kWidth = 13;  // odd, so BMP rows are padded and Adam7 passes uneven
constexpr int kHeight = 11;

// The four channel patterns wrap modulo 256 through the cast, so neighbouring pixels and channels
// all differ and a swapped channel or shifted column shows up.
std::uint8_t Red(int x, int y) { return static_cast<std::uint8_t>(x * 37 + y * 11); }
std::uint8_t Green(int x, int y) { return static_cast<std::uint8_t>(x * 5 + y * 71 + 3); }
std::uint8_t Blue(int x, int y) { return static_cast<std::uint8_t>((x ^ y) * 13); }
std::uint8_t Alpha(int x, int y) { return static_cast<std::uint8_t>(x * y * 7); }
// Low bytes that make scaling differ from cutting to the high byte.
unsigned Wide(std::uint8_t high, int x) { return high << 8 | (x % 2 ? 0xF0 : 0x10); }
// Maps a 16-bit sample to 8 bits by rounding wide / 257, e.g. high 0x25 at odd x gives 0x25F0 =
// 9712, and 9712 / 257 = 37.79 rounds to 38, while keeping only the high byte would give 37.
int Scaled(unsigned wide) { return static_cast<int>(std::lround(wide / 257.0)); }

Rgb PixelAt(const Picture24& picture, int x, int y) {
  // Each row holds 3 bytes per pixel in blue, green, red order, and Row(y) may have a stride
  // larger than 3 * width.
  const std::uint8_t* p = picture.Row(y) + 3 * x;
  // Reordered to red, green, blue so results compare directly with the expected functions.
  return {p[2], p[1], p[0]};
}

// With tolerance 0 the first differing pixel stops the check and reports its position; otherwise
// the largest single-channel difference over the whole picture is compared with tolerance at the
// end.
void ExpectPixels(const Picture24& picture, int width, int height,
                  const std::function<Rgb(int, int)>& expected, int tolerance = 0) {
  ASSERT_EQ(picture.Width(), width);
  ASSERT_EQ(picture.Height(), height);
  int worst = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb got = PixelAt(picture, x, y);
      const Rgb want = expected(x, y);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[c] - want[c]));
      if (tolerance == 0) {
        // ASSERT here returns only from ExpectPixels, so the caller goes on to its next case.
        ASSERT_EQ(got, want) << "at " << x << "," << y;
      }
    }
  }
  EXPECT_LE(worst, tolerance);
}

png_color PaletteColour(int i) {
  return {static_cast<png_byte>(i * 3), static_cast<png_byte>(255 - i),
          static_cast<png_byte>(i * 7 + 1)};
}

// A kWidth by kHeight layout with the given colour type, depth and interlacing; every other field
// keeps its default.
murek::PngLayout Layout(int colorType, int bitDepth, bool interlaced = false) {
  murek::PngLayout layout;
  layout.width = kWidth;
  layout.height = kHeight;
  layout.colorType = colorType;
  layout.bitDepth = bitDepth;
  layout.interlaced = interlaced;
  return layout;
}

// sample(x, y, channel) returns the raw value stored for that channel; expected(x, y) returns the
// red, green, blue the decoder should produce.
struct PngCase {
  const char* what;
  murek::PngLayout layout;
  std::function<unsigned(int, int, int)> sample;
  std::function<Rgb(int, int)> expected;
};

std::vector<PngCase> PngCases() {
  const auto rgb = [](int x, int y) { return Rgb{Red(x, y), Green(x, y), Blue(x, y)}; };
  const auto rgbSample = [](int x, int y, int c) -> unsigned {
    // Channel 3 is only asked for by colour types with alpha, which the decoder must drop.
    return c == 0 ? Red(x, y) : c == 1 ? Green(x, y) : c == 2 ? Blue(x, y) : Alpha(x, y);
  };
  const auto grey = [](int x, int y) { return Rgb{Red(x, y), Red(x, y), Red(x, y)}; };
  const auto greySample = [](int x, int y, int c) -> unsigned {
    return c == 0 ? Red(x, y) : Alpha(x, y);
  };
  // Indices stay below 200 so each one has a palette entry in the transparency case.
  const auto index = [](int x, int y) { return (x * 7 + y * 3) % 200; };
  const auto fromPalette = [index](int x, int y) {
    const png_color colour = PaletteColour(index(x, y));
    return Rgb{colour.red, colour.green, colour.blue};
  };

  std::vector<PngCase> cases;
  cases.push_back({"rgb", Layout(PNG_COLOR_TYPE_RGB, 8), rgbSample, rgb});
  PngCase gamma{"rgb with gamma 1.0", Layout(PNG_COLOR_TYPE_RGB, 8), rgbSample, rgb};
  gamma.layout.gamma = 1.0;
  cases.push_back(gamma);
  cases.push_back({"rgba, alpha dropped", Layout(PNG_COLOR_TYPE_RGB_ALPHA, 8), rgbSample, rgb});
  cases.push_back({"interlaced rgb", Layout(PNG_COLOR_TYPE_RGB, 8, true), rgbSample, rgb});
  cases.push_back({"interlaced rgba", Layout(PNG_COLOR_TYPE_RGB_ALPHA, 8, true), rgbSample, rgb});
  cases.push_back({"grey", Layout(PNG_COLOR_TYPE_GRAY, 8), greySample, grey});
  cases.push_back({"grey and alpha", Layout(PNG_COLOR_TYPE_GRAY_ALPHA, 8), greySample, grey});
  cases.push_back({"grey 1 bit", Layout(PNG_COLOR_TYPE_GRAY, 1),
                   [](int x, int y, int) -> unsigned { return (x + y) % 2; },
                   [](int x, int y) {
                     // A 1-bit grey sample of 1 must come out as full white 255.
                     const int v = (x + y) % 2 * 255;
                     return Rgb{v, v, v};
                   }});
  cases.push_back({"grey 4 bits", Layout(PNG_COLOR_TYPE_GRAY, 4),
                   [](int x, int y, int) -> unsigned { return (x + y) % 16; },
                   [](int x, int y) {
                     // 4-bit grey expands by a factor of 17, so sample 15 becomes 255 and sample 1
                     // becomes 17.
                     const int v = (x + y) % 16 * 17;
                     return Rgb{v, v, v};
                   }});
  cases.push_back({"rgb 16 bits scaled", Layout(PNG_COLOR_TYPE_RGB, 16),
                   [](int x, int y, int c) {
                     return Wide(c == 0 ? Red(x, y) : c == 1 ? Green(x, y) : Blue(x, y), x);
                   },
                   [](int x, int y) {
                     return Rgb{Scaled(Wide(Red(x, y), x)), Scaled(Wide(Green(x, y), x)),
                                Scaled(Wide(Blue(x, y), x))};
                   }});
  cases.push_back({"grey and alpha 16 bits", Layout(PNG_COLOR_TYPE_GRAY_ALPHA, 16),
                   [](int x, int y, int c) { return Wide(c == 0 ? Red(x, y) : Alpha(x, y), x); },
                   [](int x, int y) {
                     const int v = Scaled(Wide(Red(x, y), x));
                     return Rgb{v, v, v};
                   }});
  PngCase palette{"palette with transparency", Layout(PNG_COLOR_TYPE_PALETTE, 8),
                  [index](int x, int y, int) -> unsigned { return index(x, y); }, fromPalette};
  // 200 palette entries, of which the first 100 get transparency 0x40; the expected colours ignore
  // it, so alpha must not blend into the result.
  for (int i = 0; i < 200; ++i) palette.layout.palette.push_back(PaletteColour(i));
  palette.layout.transparency.assign(100, 0x40);
  cases.push_back(palette);
  PngCase packed{"palette 2 bits, interlaced", Layout(PNG_COLOR_TYPE_PALETTE, 2, true),
                 [](int x, int y, int) -> unsigned { return (x + 2 * y) % 4; },
                 [](int x, int y) {
                   const png_color colour = PaletteColour((x + 2 * y) % 4);
                   return Rgb{colour.red, colour.green, colour.blue};
                 }};
  // Four entries are enough for 2-bit indices 0 to 3.
  for (int i = 0; i < 4; ++i) packed.layout.palette.push_back(PaletteColour(i));
  cases.push_back(packed);
  return cases;
}

TEST(PictureFilesPng, DecodesEveryFormatToBlueGreenRed) {
  for (const PngCase& c : PngCases()) {
    SCOPED_TRACE(c.what);
    Picture24 picture;
    std::string reason;
    // Each case is written by WritePng and decoded from the resulting bytes.
    ASSERT_TRUE(DecodePng(murek::WritePng(c.layout, c.sample), picture, reason)) << reason;
    ExpectPixels(picture, kWidth, kHeight, c.expected);
  }
}

// Gentle gradients that JPEG compresses with little loss; at side 64 the third channel spans 128 -
// 126 = 2 to 128 + 126 = 254 and the first stays at most 252, all within a byte.
std::vector<std::uint8_t> SmoothBgr(int width, int height) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels.push_back(static_cast<std::uint8_t>(x * 4));
      pixels.push_back(static_cast<std::uint8_t>(y * 4));
      pixels.push_back(static_cast<std::uint8_t>(128 + (x - y) * 2));
    }
  }
  return pixels;
}

TEST(PictureFilesJpeg, DecodesColourAndGreyCloseToTheSource) {
  constexpr int kSide = 48;
  const std::vector<std::uint8_t> colour = SmoothBgr(kSide, kSide);
  std::vector<std::uint8_t> grey;
  // The grey source takes the first byte of each triple, the x * 4 gradient.
  for (std::size_t i = 0; i < colour.size(); i += 3) grey.push_back(colour[i]);
  const auto at = [&](int x, int y) { return (y * kSide + x) * 3; };

  Picture24 picture;
  std::string reason;
  ASSERT_TRUE(DecodeJpeg(murek::WriteJpeg(kSide, kSide, 3, colour), picture, reason)) << reason;
  ExpectPixels(
      picture, kSide, kSide,
      [&](int x, int y) {
        // The source is blue, green, red, so bytes +2, +1, +0 give red, green, blue.
        return Rgb{colour[at(x, y) + 2], colour[at(x, y) + 1], colour[at(x, y)]};
      },
      6);
  ASSERT_TRUE(DecodeJpeg(murek::WriteJpeg(kSide, kSide, 1, grey), picture, reason)) << reason;
  ExpectPixels(
      picture, kSide, kSide,
      [&](int x, int y) {
        const int v = colour[at(x, y)];
        return Rgb{v, v, v};
      },
      3);
}

TEST(PictureFilesJpeg, AStreamCutShortStillLoads) {
  const std::string jpeg = murek::WriteJpeg(64, 64, 3, SmoothBgr(64, 64));
  Picture24 picture;
  std::string reason;
  // Two thirds of the stream must still decode, with the full size taken from the header.
  ASSERT_TRUE(DecodeJpeg(jpeg.substr(0, jpeg.size() * 2 / 3), picture, reason)) << reason;
  EXPECT_EQ(picture.Width(), 64);
  EXPECT_EQ(picture.Height(), 64);
}

std::vector<std::uint8_t> PatternBgr() {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Stored blue, green, red, the order WriteBmp24 is given here, so the expected pattern is
      // Red, Green, Blue.
      pixels.insert(pixels.end(), {Blue(x, y), Green(x, y), Red(x, y)});
    }
  }
  return pixels;
}

// An 8-bit sheet with a palette whose channels differ, so their order shows.
std::string ColourBmp8(bool topDown) {
  // Indices x * 19 + y reach at most 12 * 19 + 10 = 238, inside the palette.
  std::string bmp = murek::Bmp8(
      kWidth, kHeight, [](int x, int y) { return static_cast<std::uint8_t>(x * 19 + y); }, topDown);
  for (int i = 0; i < 256; ++i) {
    const png_color colour = PaletteColour(i);
    // The BMP palette starts after the 14-byte file header and 40-byte info header, at offset 54,
    // with 4 bytes per entry in blue, green, red, reserved order.
    bmp[54 + 4 * i] = static_cast<char>(colour.blue);
    bmp[54 + 4 * i + 1] = static_cast<char>(colour.green);
    bmp[54 + 4 * i + 2] = static_cast<char>(colour.red);
  }
  return bmp;
}

TEST(PictureFilesBmp, Decodes24And8BitsStoredEitherWay) {
  const auto pattern = [](int x, int y) { return Rgb{Red(x, y), Green(x, y), Blue(x, y)}; };
  const auto paletted = [](int x, int y) {
    // The cast repeats the index wrap used by ColourBmp8, so the two always agree.
    const png_color colour = PaletteColour(static_cast<std::uint8_t>(x * 19 + y));
    return Rgb{colour.red, colour.green, colour.blue};
  };
  const struct {
    const char* what;
    std::string bytes;
    std::function<Rgb(int, int)> expected;
  } cases[] = {
      {"24 bits bottom-up", murek::WriteBmp24(kWidth, kHeight, PatternBgr()), pattern},
      {"24 bits top-down", murek::WriteBmp24(kWidth, kHeight, PatternBgr(), true), pattern},
      {"8 bits bottom-up", ColourBmp8(false), paletted},
      {"8 bits top-down", ColourBmp8(true), paletted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Picture24 picture;
    std::string reason;
    ASSERT_TRUE(DecodeBmp(c.bytes, picture, reason)) << reason;
    ExpectPixels(picture, kWidth, kHeight, c.expected);
  }
}

using test::Patched;

std::string Png(int width, int height) {
  murek::PngLayout layout = Layout(PNG_COLOR_TYPE_RGB, 8);
  layout.width = width;
  layout.height = height;
  return murek::WritePng(layout, [](int x, int y, int c) -> unsigned { return x + y + c; });
}

// Each malformed input must fail with a reason and leave the caller's existing picture exactly as
// it was.
TEST(PictureFiles, FailuresLeaveTheCallersPictureUntouched) {
  const std::string png = Png(kWidth, kHeight);
  const std::string jpeg = murek::WriteJpeg(16, 16, 3, SmoothBgr(16, 16));
  const std::string bmp = murek::WriteBmp24(kWidth, kHeight, PatternBgr());
  // The SOF0 marker; its height field is 5 bytes after it and its width field 7 bytes after it.
  const std::size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  std::string badPngData = png;
  // The last 12 bytes are the IEND chunk and the 4 before them the last IDAT chunk's CRC, so
  // offset size - 20 falls in the image data.
  badPngData[png.size() - 20] ^= 0x55;  // inside the image data: its CRC fails
  const struct {
    const char* what;
    PictureDecoder decode;
    std::string bytes;
  } cases[] = {
      {"png: empty", DecodePng, ""},
      {"png: a jpeg", DecodePng, jpeg},
      {"png: a bmp", DecodePng, bmp},
      {"png: cut in the header", DecodePng, png.substr(0, 20)},
      {"png: cut in the image data", DecodePng, png.substr(0, png.size() - 30)},
      {"png: corrupt image data", DecodePng, badPngData},
      {"png: too wide", DecodePng, Png(kMaxPictureSide + 1, 1)},
      {"png: too high", DecodePng, Png(1, kMaxPictureSide + 1)},
      {"jpeg: empty", DecodeJpeg, ""},
      {"jpeg: a png", DecodeJpeg, png},
      {"jpeg: cut in the header", DecodeJpeg, jpeg.substr(0, 40)},
      {"jpeg: too high", DecodeJpeg, Patched(jpeg, sof + 5, kMaxPictureSide + 1, 2, true)},
      {"jpeg: zero width", DecodeJpeg, Patched(jpeg, sof + 7, 0, 2, true)},
      {"bmp: empty", DecodeBmp, ""},
      {"bmp: a png", DecodeBmp, png},
      {"bmp: cut in the pixels", DecodeBmp, bmp.substr(0, bmp.size() - 10)},
      {"bmp: 32 bits", DecodeBmp, Patched(bmp, 28, 32, 2)},
      {"bmp: run-length", DecodeBmp, Patched(bmp, 30, 1, 4)},
      {"bmp: too wide", DecodeBmp, Patched(bmp, 18, kMaxPictureSide + 1, 4)},
      {"bmp: most negative height", DecodeBmp, Patched(bmp, 22, 0x80000000, 4)},
      {"bmp: zero height", DecodeBmp, Patched(bmp, 22, 0, 4)},
      {"bmp: pixels past the end", DecodeBmp, Patched(bmp, 10, 0xFFFFFFF0, 4)},
      {"bmp: pixels inside the info header", DecodeBmp, Patched(bmp, 10, 14 + 12, 4)},
      {"bmp 8: pixels inside the palette", DecodeBmp,
       Patched(ColourBmp8(false), 10, 14 + 40 + 4 * 255, 4)},
      {"bmp 8: palette larger than 256", DecodeBmp, Patched(ColourBmp8(false), 46, 257, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A non-empty picture with one non-zero byte, so any resize, clear or partial write is caught
    // by the equality check.
    Picture24 picture(2, 1);
    picture.Row(0)[4] = 0x77;
    const Picture24 before = picture;
    std::string reason;
    EXPECT_FALSE(c.decode(c.bytes, picture, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(picture, before);
  }
}

// The header claims kMaxPictureSide square, within the allowed size, so only a check of the file's
// length against that size can refuse it.
TEST(PictureFilesPng, AFileTooShortForItsClaimedSizeIsRefusedBeforeAllocating) {
  // A small picture whose header claims the largest size, its checksum mended.
  std::string png = Png(kWidth, kHeight);
  // IHDR data starts after the 8-byte signature, 4-byte length and 4-byte type, at 16; its 13
  // bytes end at 29, where the CRC follows.
  constexpr std::size_t kIhdrData = 16, kIhdrCrc = 29;
  png = Patched(Patched(png, kIhdrData, kMaxPictureSide, 4, true), kIhdrData + 4, kMaxPictureSide,
                4, true);
  // The PNG CRC covers the chunk type and data, the 4 + 13 = 17 bytes starting at offset 12, so
  // the patched header still passes its checksum.
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(png.data() + kIhdrData - 4), 17));
  png = Patched(png, kIhdrCrc, crc, 4, true);
  Picture24 picture;
  std::string reason;
  EXPECT_FALSE(DecodePng(png, picture, reason));
  EXPECT_EQ(reason, "PNG file too short for its picture size");
}

TEST(PictureFilesLoad, ReadsPlainAndScrambledFiles) {
  const test::TempDir dir;
  const struct {
    const char* what;
    std::string bytes;
    PictureDecoder decode;
  } cases[] = {
      {"png", Png(kWidth, kHeight), DecodePng},
      {"jpeg", murek::WriteJpeg(16, 8, 3, SmoothBgr(16, 8)), DecodeJpeg},
      {"bmp", murek::WriteBmp24(kWidth, kHeight, PatternBgr()), DecodeBmp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Picture24 expected;
    std::string reason;
    // Each format's own decoder gives the picture that both loads must match.
    ASSERT_TRUE(c.decode(c.bytes, expected, reason)) << reason;
    std::string scrambled = c.bytes;
    // The scrambled copy can only be read back when LoadPictureFile is given the key.
    Scramble(scrambled, kGameScrambleKey);
    test::WriteFile(dir / "plain", c.bytes);
    test::WriteFile(dir / "scrambled", scrambled);

    Picture24 picture;
    ASSERT_TRUE(LoadPictureFile(dir / "plain", std::nullopt, c.decode, picture, reason)) << reason;
    EXPECT_EQ(picture, expected);
    picture = Picture24();
    // Only the key's low byte counts.
    ASSERT_TRUE(
        LoadPictureFile(dir / "scrambled", kGameScrambleKey + 0x300, c.decode, picture, reason))
        << reason;
    EXPECT_EQ(picture, expected);

    const Picture24 before = picture;
    // A scrambled file read as plain, or a plain file unscrambled, must not decode.
    EXPECT_FALSE(LoadPictureFile(dir / "scrambled", std::nullopt, c.decode, picture, reason));
    EXPECT_FALSE(LoadPictureFile(dir / "plain", kGameScrambleKey, c.decode, picture, reason));
    EXPECT_FALSE(LoadPictureFile(dir / "missing", std::nullopt, c.decode, picture, reason));
    // The reason for a file that cannot be opened names its path.
    EXPECT_NE(reason.find("missing"), std::string::npos) << reason;
    EXPECT_FALSE(LoadPictureFile(dir / "missing", kGameScrambleKey, c.decode, picture, reason));
    EXPECT_EQ(picture, before);
  }
}

// The largest picture's bitmap fits; a larger file is refused unread, by its own limit.
TEST(PictureFilesLoad, AFileLargerThanAnyPictureIsRefused) {
  const test::TempDir dir;
  const std::string path = dir / "huge.bmp";
  test::WriteFile(path, "");
  // Sparse: it takes no room on the disk.
  std::filesystem::resize_file(path, (kMaxPictureFileMegabytes << 20) + 1);
  Picture24 picture;
  std::string reason;
  EXPECT_FALSE(LoadPictureFile(path, std::nullopt, DecodeBmp, picture, reason));
  // The size is refused with the open-failure text built for the path, before anything is read.
  EXPECT_EQ(reason,
            platform::CannotOpenText(
                path, "File larger than " + std::to_string(kMaxPictureFileMegabytes) + " MB"));
}

TEST(PictureFilesLoad, AJpegNamedPngFailsAsAPng) {
  const test::TempDir dir;
  test::WriteFile(dir / "photo.png", murek::WriteJpeg(8, 8, 3, SmoothBgr(8, 8)));
  Picture24 picture(1, 1);
  const Picture24 before = picture;
  std::string reason;
  // LoadPngToBitmap goes by the file's bytes, not its name, and leaves the picture untouched on
  // failure.
  EXPECT_FALSE(LoadPngToBitmap(dir / "photo.png", picture, reason));
  EXPECT_EQ(reason, "not a PNG file");
  EXPECT_EQ(picture, before);
}

}  // namespace
}  // namespace murek
