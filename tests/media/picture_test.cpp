#include "media/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace murek {
namespace {

TEST(Picture, WritableRowsAreReportedOnceAsTouched) {
  Picture24 picture(4, 10);
  EXPECT_EQ(picture.Stride(), 12u);
  EXPECT_EQ(picture.TakeTouchedRows(), std::make_pair(0, 9)) << "a new picture is all new";
  EXPECT_GT(picture.TakeTouchedRows().first, picture.TakeTouchedRows().second);
  picture.Row(7)[0] = 1;
  picture.Row(3)[0] = 1;
  (void)std::as_const(picture).Row(9);  // reading touches nothing
  EXPECT_EQ(picture.TakeTouchedRows(), std::make_pair(3, 7));
  picture.Bits();
  EXPECT_EQ(picture.TakeTouchedRows(), std::make_pair(0, 9));
}

TEST(Picture, NonPositiveSizesMakeAnEmptyPicture) {
  for (const auto& [width, height] : {std::pair{0, 5}, {5, 0}, {-3, 4}}) {
    const Picture8 picture(width, height);
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.Height(), 0);
  }
}

// Without the tag a picture is black even where the heap held other bytes (small pictures
// come from the heap, screen-sized ones from fresh pages); with it, it is as big and copies
// whole all the same.
TEST(Picture, IsBlackUnlessMadeUninitialised) {
  for (const int side : {16, 640}) {
    for (int round = 0; round < 4; ++round) {
      {
        Picture24 used(side, side, kUninitialised);
        std::fill_n(used.Bits(), used.Stride() * side, std::uint8_t{0xFF});
      }
      const Picture24 fresh(side, side);
      EXPECT_EQ(std::count(fresh.Bits(), fresh.Bits() + fresh.Stride() * side, 0),
                static_cast<std::ptrdiff_t>(side) * side * 3);
    }
  }
  Picture8 filled(5, 3, kUninitialised);
  EXPECT_EQ(filled.Width(), 5);
  EXPECT_EQ(filled.Height(), 3);
  EXPECT_FALSE(filled.Empty());
  std::fill_n(filled.Bits(), 15, std::uint8_t{7});
  const Picture8 copy = filled;
  EXPECT_EQ(copy, filled);
  EXPECT_EQ(copy.Row(2)[4], 7);
}

}  // namespace
}  // namespace murek
