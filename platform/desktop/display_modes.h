// The display modes full screen can show the frame in, as the display reports them.
#pragma once

#include <QSize>

#include <vector>

namespace murek::platform {

// A display mode the full-screen frame can be shown in.
struct DisplayMode {
  int width;
  int height;
  int bits;
};
// The modes full screen offers for a frame of `frame` pixels on a screen of `screen` pixels
// and `depth` bits: the frame's size at 16 bits on a screen it fits, and at 24 and 32 bits
// too where the screen shows true colour; none on a smaller screen.
std::vector<DisplayMode> DisplayModes(QSize frame, QSize screen, int depth);
// Those of the primary screen; none without one.
std::vector<DisplayMode> ScreenDisplayModes(QSize frame);

}  // namespace murek::platform
