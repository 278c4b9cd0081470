/*
 * Tests the font sheet builder end to end: CellOf's byte-to-cell layout, EncodeBmp8's 8-bit grey
 * file, RenderSheet's drawing of each CP932 character, and the standalone program that writes
 * font.bmp. The rendering suite draws the sheet once in SetUpTestSuite and shares it through a
 * static optional. InkOf scans that sheet cell by cell to measure each glyph's ink. Assigned asks
 * the platform's strict CP932 decoder whether a byte pair is a character, so the drawing can be
 * checked against the code page. The program tests run a copied binary inside a temporary folder
 * and inspect what it leaves there.
 */
#include "fontmaker/font_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace murek::fontmaker {
namespace {

// True when the two bytes decode as one character under strict CP932.
bool Assigned(unsigned char lead, unsigned char trail) {
  const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
  return platform::Cp932ToUtf8Strict(std::string_view(bytes, 2)).has_value();
}

TEST(FontSheetLayoutTest, CellOfFollowsLeadAndTrailBytes) {
  struct Case {
    unsigned char lead, trail;
    int x, y;
  };
  // Cells step by 20 pixels. x is 20 × (trail − 0x40), so 0x7E gives 1240 and 0x80 gives 1280, and
  // the 0x7F column keeps its slot. y counts leads 0x81–0x9F as rows 0–30 and 0xE0–0xFC as rows
  // 31–59, so 0xE0 lands at 620 and 0xFC at 1180.
  const Case cells[] = {
      {0x81, 0x40, 0, 0},      {0x81, 0x7E, 20 * 0x3E, 0}, {0x81, 0x80, 20 * 0x40, 0},
      {0x9F, 0xFC, 3760, 600}, {0xE0, 0x40, 0, 620},       {0xFC, 0xFC, 3760, 1180},
  };
  for (const Case& c : cells) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.lead} << " " << int{c.trail});
    const auto cell = CellOf(c.lead, c.trail);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->x, c.x);
    EXPECT_EQ(cell->y, c.y);
  }
  // Leads outside 0x81–0x9F and 0xE0–0xFC, and trails below 0x40, equal to 0x7F or above 0xFC,
  // have no cell.
  const unsigned char notCharacters[][2] = {{0x80, 0x40}, {0xA0, 0x40}, {0xDF, 0x40}, {0xFD, 0x40},
                                            {0x81, 0x3F}, {0x81, 0x7F}, {0x81, 0xFD}};
  for (const auto& bytes : notCharacters) {
    EXPECT_FALSE(CellOf(bytes[0], bytes[1]).has_value()) << int{bytes[0]} << " " << int{bytes[1]};
  }
}

TEST(FontSheetBmpTest, WritesTheSheetAsEightBitsBottomUpWithAGreyPalette) {
  // The values above 15 show the capped palette.
  Sheet sheet{5, 3, {}};
  // Pixel values run 3 to 17, row by row from the top.
  for (int i = 0; i < 15; ++i) sheet.pixels.push_back(static_cast<std::uint8_t>(i + 3));
  const std::string bmp = EncodeBmp8(sheet);

  // 256 palette entries, then three rows padded to 8 bytes.
  constexpr std::size_t kPixels = 14 + 40 + 256 * 4;
  // Header and palette take 14 + 40 + 1024 = 1078 bytes, and each 5-byte row is padded to a
  // multiple of 4, giving 3 × 8 = 24 pixel bytes.
  ASSERT_EQ(bmp.size(), kPixels + 8 * 3);
  // Width sits at offset 18, height at 22 and bits per pixel at 28 of the standard BMP headers.
  EXPECT_EQ(test::U32At(bmp, 18), 5u);
  EXPECT_EQ(test::U32At(bmp, 22), 3u);
  EXPECT_EQ(test::U16At(bmp, 28), 8u);

  const struct {
    int index;
    unsigned char grey;
  } entries[] = {{0, 0}, {1, 17}, {14, 238}, {15, 255}, {16, 255}, {255, 255}};
  for (const auto& e : entries) {
    SCOPED_TRACE(e.index);
    // The palette starts after the 54 header bytes, four bytes per entry ending in a zero.
    const std::string entry = bmp.substr(54 + 4 * static_cast<std::size_t>(e.index), 4);
    const auto grey = static_cast<char>(e.grey);
    EXPECT_EQ(entry, std::string({grey, grey, grey, '\0'}));
  }

  // The file starts with the bottom row.
  EXPECT_EQ(bmp.substr(kPixels, 8), std::string("\x0D\x0E\x0F\x10\x11\0\0\0", 8));
  // The top row, values 3 to 7, comes last, 16 bytes further in.
  EXPECT_EQ(bmp.substr(kPixels + 16, 8), std::string("\x03\x04\x05\x06\x07\0\0\0", 8));
}

// Drawn once for the suite: it takes the whole font.
class FontSheetRenderTest : public testing::Test {
 protected:
  // If no font is found, sheet_ stays empty, which is why each test checks it before use.
  static void SetUpTestSuite() {
    const auto font = FindJapaneseFont();
    ASSERT_TRUE(font.has_value()) << "no Japanese font installed";
    sheet_ = RenderSheet(*font);
  }
  // Releases the 3780 × 1200 sheet once the suite ends.
  static void TearDownTestSuite() { sheet_.reset(); }

  struct Ink {
    int pixels = 0;
    // Bounds start inverted so the first inked pixel sets them; a blank cell keeps 0 pixels and
    // these starting values.
    int left = kCellSize, top = kCellSize, right = -1, bottom = -1;
  };

  // Spelled out here rather than through CellOf, which refuses the 0x7F column.
  static Ink InkOf(unsigned char lead, unsigned char trail) {
    // Same layout as CellOf, but trail 0x7F maps to x = 20 × 0x3F = 1260, so that cell can be
    // checked for being empty.
    const int left = 20 * (trail - 0x40);
    const int top = 20 * (lead <= 0x9F ? lead - 0x81 : lead - 0xC1);
    Ink ink;
    for (int y = 0; y < kCellSize; ++y) {
      for (int x = 0; x < kCellSize; ++x) {
        // Any non-zero coverage counts as ink, and bounds are kept relative to the cell's top-left
        // corner.
        if (sheet_->At(left + x, top + y) == 0) continue;
        ++ink.pixels;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
    }
    return ink;
  }

  static inline std::optional<Sheet> sheet_;
};

TEST_F(FontSheetRenderTest, CoversTheWholeSheetWithCoverageValues) {
  ASSERT_TRUE(sheet_.has_value());
  EXPECT_EQ(sheet_->width, 3780);
  EXPECT_EQ(sheet_->height, 1200);
  ASSERT_EQ(sheet_->pixels.size(), 3780u * 1200u);
  // Coverage is stored as levels 0 to 15, the range the grey palette covers.
  EXPECT_LE(*std::max_element(sheet_->pixels.begin(), sheet_->pixels.end()), 15);
  // The middle of the black square is full coverage, so the scale reaches its top.
  const auto square = CellOf(0x81, 0xA1);
  EXPECT_EQ(sheet_->At(square->x + 10, square->y + 10), 15);
}

TEST_F(FontSheetRenderTest, DrawsAssignedCharactersAndLeavesOtherCellsEmpty) {
  ASSERT_TRUE(sheet_.has_value());
  struct Case {
    unsigned char lead, trail;
    bool assigned;
    bool ink;
  };
  const Case cases[] = {
      {0x82, 0xA0, true, true},    // hiragana a
      {0x8A, 0xBF, true, true},    // kanji "kan"
      {0x81, 0x41, true, true},    // ideographic comma
      {0xFC, 0x4B, true, true},    // last assigned character
      {0x81, 0x40, true, false},   // ideographic space
      {0x85, 0x40, false, false},  // unassigned row
      {0x81, 0xAD, false, false},  // gap in the symbol row
      {0x81, 0x7F, false, false},  // no trail byte
      {0xFC, 0x4C, false, false},  // past the end of the table
      {0xF0, 0x40, true, false},   // user-defined area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.lead} << " " << int{c.trail});
    // The code page is checked against each case before the drawing is judged, so the user-defined
    // area shows as a character CP932 assigns but the sheet leaves blank.
    EXPECT_EQ(Assigned(c.lead, c.trail), c.assigned);
    EXPECT_EQ(InkOf(c.lead, c.trail).pixels > 0, c.ink);
  }
}

TEST_F(FontSheetRenderTest, KeepsGlyphsOnOneBaselineCentredInTheirCells) {
  ASSERT_TRUE(sheet_.has_value());
  // Punctuation keeps its place in the lower left.
  for (const unsigned char trail : {0x41, 0x42}) {
    SCOPED_TRACE(trail);
    const Ink ink = InkOf(0x81, trail);
    ASSERT_GT(ink.pixels, 0);
    EXPECT_LT(ink.right, kCellSize / 2);
    EXPECT_GE(ink.top, kCellSize / 2);
  }
  // Full-width letters sit on the same baseline and are centred.
  const Ink a = InkOf(0x82, 0x60);  // full-width A
  const Ink z = InkOf(0x82, 0x79);  // full-width Z
  EXPECT_EQ(a.bottom, z.bottom);
  const Ink kan = InkOf(0x8A, 0xBF);
  // A centred glyph has left + right equal to kCellSize − 1, such as columns 2 and 17 in a
  // 20-pixel cell; 2 pixels of slack are allowed across and 4 down.
  EXPECT_LE(std::abs((kan.left + kan.right) - (kCellSize - 1)), 2);
  EXPECT_LE(std::abs((kan.top + kan.bottom) - (kCellSize - 1)), 4);
}

class FontSheetProgramTest : public testing::Test {
 protected:
  FontSheetProgramTest() {
    // A copy, not a link: the program finds its folder through /proc/self/exe.
    std::filesystem::create_directories(folder_ / "font");
    std::filesystem::copy_file(MUREK_TOVANIK, program_);
  }

  std::vector<std::string> FontFolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "font")) {
      names.push_back(entry.path().filename().string());
    }
    // Sorted because directory_iterator gives no fixed order.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir folder_;
  // Declared after folder_ so the folder is constructed before this path is built from it.
  const std::string program_ = folder_ / "font/tovanik.bin";
};

TEST_F(FontSheetProgramTest, WritesTheSheetIntoItsOwnFolder) {
  EXPECT_EQ(platform::RunAndWait(program_, {"/start"}), 0);
  const std::string bmp = test::ReadFile(folder_ / "font/font.bmp");
  // 3780 is a multiple of 4, so rows need no padding: 1078 header bytes plus one byte per pixel.
  ASSERT_EQ(bmp.size(), 14u + 40 + 1024 + 3780 * 1200);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(test::U32At(bmp, 18), 3780u);
  EXPECT_EQ(test::U32At(bmp, 22), 1200u);
  // Only the program and the sheet: the program leaves no other file behind.
  EXPECT_EQ(FontFolderEntries(), (std::vector<std::string>{"font.bmp", "tovanik.bin"}));
}

TEST_F(FontSheetProgramTest, FailsWithoutAJapaneseFontAndWritesNothing) {
  // A config with a cache folder and no font folders, so fontconfig has no fonts to offer.
  test::WriteFile(folder_ / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n<cachedir>" +
                                              folder_.Path() + "cache</cachedir>\n</fontconfig>\n");
  const test::ScopedEnv config("FONTCONFIG_FILE", (folder_ / "fonts.conf").c_str());
  // The lookup in this process confirms the empty config before the program runs.
  EXPECT_FALSE(FindJapaneseFont().has_value());
  EXPECT_NE(platform::RunAndWait(program_, {"/start"}), 0);
  // On failure the program writes no font.bmp.
  EXPECT_EQ(FontFolderEntries(), std::vector<std::string>{"tovanik.bin"});
}

}  // namespace
}  // namespace murek::fontmaker
