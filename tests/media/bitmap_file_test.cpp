/*
 * Builds BMP files with BitmapFile and checks each header field, the palette and the stored pixels
 * byte by byte against a table of cases. Each case pairs its inputs with the expected height
 * field, pixel offset and pixel bytes, so padding, row order and palette size are checked
 * together. The cases cover 8- and 24-bit pixels, both row orders, widths that need padding and
 * one that doesn't, and palettes of 256, 2 and no entries.
 */
#include "media/bitmap_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "support/test_support.h"

namespace murek::platform {
namespace {

// 256 entries, each different, so a palette copied short or shifted shows.
std::string CountingPalette() {
  std::string palette;
  // Every entry is four bytes and only the first of them varies, so all 256 entries differ from
  // one another.
  for (int i = 0; i < 256; ++i) palette += std::string{static_cast<char>(i), 1, 2, 0};
  return palette;
}

TEST(BitmapFileTest, WritesHeadersPaletteAndPaddedRows) {
  const std::string counting = CountingPalette();
  const struct Case {
    const char* what;
    int width, height, bits;
    std::string palette;
    std::string rows;
    bool topDown;
    // Expected: the stored height, the offset of the pixels and the pixels as stored.
    std::uint32_t heightField;
    // The pixels start after the 14-byte file header, the 40-byte info header and the palette: 54
    // + 1024 = 1078 for 256 entries, 54 + 8 = 62 for two, and 54 with none.
    std::uint32_t offset;
    // Rows are padded to a multiple of four bytes (5 bytes become 8, six 24-bit bytes become 8,
    // twelve stay 12), and bottom-up files store the last input row first.
    std::string pixels;
  } cases[] = {
      {"8-bit bottom-up, odd width", 5, 3, 8, counting,
       "\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11", false, 3, 1078,
       std::string("\x0D\x0E\x0F\x10\x11\0\0\0"
                   "\x08\x09\x0A\x0B\x0C\0\0\0"
                   "\x03\x04\x05\x06\x07\0\0\0",
                   24)},
      {"8-bit top-down, two colours", 3, 2, 8, std::string("\0\0\0\0\xFF\xFF\xFF\0", 8),
       std::string("\0\x01\0\x01\0\x01", 6), true, 0xFFFFFFFE, 62,
       std::string("\0\x01\0\0\x01\0\x01\0", 8)},
      {"24-bit bottom-up", 2, 2, 24, "", "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", false,
       2, 54, std::string("\x07\x08\x09\x0A\x0B\x0C\0\0\x01\x02\x03\x04\x05\x06\0\0", 16)},
      {"24-bit top-down, no padding", 4, 1, 24, "",
       "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", true, 0xFFFFFFFF, 54,
       "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bmp = BitmapFile(c.width, c.height, c.bits, c.palette, c.rows, c.topDown);
    // Asserted rather than expected, so the substrings below always read from a file of the
    // expected length.
    ASSERT_EQ(bmp.size(), c.offset + c.pixels.size());
    // File header.
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(test::U32At(bmp, 2), bmp.size());
    EXPECT_EQ(test::U32At(bmp, 6), 0u);
    EXPECT_EQ(test::U32At(bmp, 10), c.offset);
    // Info header: uncompressed, one plane, no resolution, every colour important.
    EXPECT_EQ(test::U32At(bmp, 14), 40u);
    EXPECT_EQ(test::U32At(bmp, 18), static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(test::U32At(bmp, 22), c.heightField);
    EXPECT_EQ(test::U16At(bmp, 26), 1u);
    EXPECT_EQ(test::U16At(bmp, 28), static_cast<std::uint16_t>(c.bits));
    EXPECT_EQ(test::U32At(bmp, 30), 0u);
    EXPECT_EQ(test::U32At(bmp, 34), c.pixels.size());
    EXPECT_EQ(test::U32At(bmp, 38), 0u);
    EXPECT_EQ(test::U32At(bmp, 42), 0u);
    // The palette count is its bytes over four: 256, 2, or 0 for the 24-bit cases.
    EXPECT_EQ(test::U32At(bmp, 46), c.palette.size() / 4);
    EXPECT_EQ(test::U32At(bmp, 50), 0u);
    EXPECT_EQ(bmp.substr(54, c.palette.size()), c.palette);
    EXPECT_EQ(bmp.substr(c.offset), c.pixels);
  }
}

}  // namespace
}  // namespace murek::platform
