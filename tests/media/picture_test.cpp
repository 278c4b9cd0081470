#include "media/picture.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace murek
