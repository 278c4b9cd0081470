/*
 * Decodes 8-bit BMP files into Picture8 rows of palette indices, checking that rows come out
 * top-down whichever order they are stored in and that both the 40-byte and the core header are
 * read. A good file built by the test writer is broken one field at a time with Patched, and each
 * broken file must be refused. File reading must fail on a missing, short or special file with an
 * error naming that file.
 */
#include "media/bmp8.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "media/picture_writers.h"
#include "support/bmp8_writer.h"
#include "support/test_support.h"

namespace murek {
namespace {

// Gives a different index at each position used here, as y stays below 16.
std::uint8_t Pattern(int x, int y) { return static_cast<std::uint8_t>(x * 16 + y); }

TEST(Bmp8, KeepsTheIndicesTopDownWhicheverWayRowsAreStored) {
  for (const bool topDown : {false, true}) {
    // Widths 1, 3, 4 and 5 need 3, 1, 0 and 3 bytes of row padding.
    for (const int width : {1, 3, 4, 5}) {
      SCOPED_TRACE(std::to_string(width) + (topDown ? " top-down" : " bottom-up"));
      const std::optional<Picture8> picture = DecodeBmp8(murek::Bmp8(width, 3, Pattern, topDown));
      ASSERT_TRUE(picture);
      ASSERT_EQ(picture->Width(), width);
      ASSERT_EQ(picture->Height(), 3);
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < width; ++x) EXPECT_EQ(picture->Row(y)[x], Pattern(x, y));
      }
    }
  }
}

using test::Patched;

TEST(Bmp8, RefusesWhatIsNoUncompressed8BitBitmapOrLacksItsPixels) {
  const std::string good = murek::Bmp8(5, 4, Pattern);
  // The pixel offset for a 40-byte header followed by 256 four-byte palette entries: 14 + 40 +
  // 1024 = 1078.
  constexpr std::uint32_t kPixels = 14 + 40 + 4 * 256;
  // Rewriting the offset field with that value leaves the file unchanged, so each patched case
  // below differs from the good file only in its own field.
  ASSERT_EQ(Patched(good, 10, kPixels, 4), good) << "the pixels follow the palette";
  // A width-5 row is 8 bytes, 5 of pixels and 3 of padding. Cutting 4 bytes therefore removes a
  // pixel of the last row, while cutting 3 removes only the padding. 0xFFFFFFFB is a width of -5,
  // and 0x80000000 is the most negative 32-bit height, which has no positive counterpart.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"signature", "XY" + good.substr(2)},
      {"headers cut", good.substr(0, 30)},
      {"last row cut", good.substr(0, good.size() - 4)},
      {"24 bits", Patched(good, 28, 24, 2)},
      {"two planes", Patched(good, 26, 2, 2)},
      {"run-length", Patched(good, 30, 1, 4)},
      {"header of 20 bytes", Patched(good, 14, 20, 4)},
      {"zero width", Patched(good, 18, 0, 4)},
      {"negative width", Patched(good, 18, 0xFFFFFFFB, 4)},
      {"zero height", Patched(good, 22, 0, 4)},
      {"huge height", Patched(good, 22, 0x7FFFFFFF, 4)},
      {"most negative height", Patched(good, 22, 0x80000000, 4)},
      {"pixels past the end", Patched(good, 10, 0xFFFFFFF0, 4)},
      {"pixels inside the file header", Patched(good, 10, 4, 4)},
      {"pixels inside the info header", Patched(good, 10, 14 + 12, 4)},
      {"pixels inside the palette", Patched(good, 10, kPixels - 4, 4)},
      {"core header, pixels inside the palette",
       Patched(test::CoreBmp8(5, 4, Pattern), 10, 14 + 12 + 3 * 255, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(DecodeBmp8(c.bytes));
  }
  // Without padding after the last row the pixels are still all there.
  EXPECT_TRUE(DecodeBmp8(good.substr(0, good.size() - 3)));
}

TEST(Bmp8, ReadsTheCoreHeaderToo) {
  const std::optional<Picture8> picture =
      DecodeBmp8(test::CoreBmp8(2, 2, [](int x, int y) { return 1 + x + 2 * y; }));
  ASSERT_TRUE(picture);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture->Row(0)), 2), "\x01\x02");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture->Row(1)), 2), "\x03\x04");
}

TEST(Bmp8, FileErrorsSayWhy) {
  const test::TempDir dir;
  test::WriteFile(dir / "sheet.bmp", murek::Bmp8(2, 2, Pattern));
  test::WriteFile(dir / "text.bmp", "hello");
  // Symlinks to special files stand in for paths that are not regular files; a FIFO opened for
  // reading in the usual blocking way would wait for a writer.
  std::filesystem::create_symlink("/proc/self/mem", dir / "mem.bmp");
  std::filesystem::create_symlink("/dev/zero", dir / "zero.bmp");
  ASSERT_EQ(mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
  std::string error;
  EXPECT_TRUE(ReadBmp8File(dir / "sheet.bmp", error));
  for (const char* name : {"none.bmp", "text.bmp", "mem.bmp", "zero.bmp", "fifo.bmp"}) {
    SCOPED_TRACE(name);
    // Cleared each time, so a name left by an earlier failure can't satisfy the check.
    error.clear();
    EXPECT_FALSE(ReadBmp8File(dir / name, error));
    // Each failure's message must contain the file's name.
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace murek
