#include "platform/desktop/display_modes.h"

#include <QGuiApplication>
#include <QScreen>

namespace murek::platform {

std::vector<DisplayMode> DisplayModes(QSize frame, QSize screen, int depth) {
  std::vector<DisplayMode> modes;
  if (screen.width() < frame.width() || screen.height() < frame.height()) return modes;
  for (const int bits : {16, 24, 32}) {
    if (bits == 16 ? depth >= 16 : depth >= 24)
      modes.push_back({frame.width(), frame.height(), bits});
  }
  return modes;
}

std::vector<DisplayMode> ScreenDisplayModes(QSize frame) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  return DisplayModes(frame, screen->size(), screen->depth());
}

}  // namespace murek::platform
