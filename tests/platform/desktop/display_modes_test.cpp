#include "platform/desktop/display_modes.h"

#include <gtest/gtest.h>

#include <string>

namespace murek::platform {
namespace {

std::string Depths(const std::vector<DisplayMode>& modes) {
  std::string depths;
  for (const DisplayMode& mode : modes) {
    EXPECT_EQ(mode.width, 640);
    EXPECT_EQ(mode.height, 480);
    depths += std::to_string(mode.bits) + " ";
  }
  return depths;
}

TEST(DisplayModesTest, OnlyTheDepthsTheScreenShowsAndOnlyWhereTheFrameFits) {
  const struct {
    QSize screen;
    int depth;
    const char* depths;
  } cases[] = {
      {{1920, 1080}, 24, "16 24 32 "},
      {{640, 480}, 32, "16 24 32 "},
      {{1024, 768}, 16, "16 "},
      {{1024, 768}, 8, ""},
      {{639, 480}, 32, ""},
      {{800, 479}, 24, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.width()) + "x" + std::to_string(c.screen.height()));
    EXPECT_EQ(Depths(DisplayModes(QSize(640, 480), c.screen, c.depth)), c.depths);
  }
}

}  // namespace
}  // namespace murek::platform
