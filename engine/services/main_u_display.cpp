// The display mode: the window, or full screen as a borderless window over the whole screen
// showing the frame enlarged, at the depth the player chose.
#include <QLayout>
#include <QMenuBar>
#include <QWindow>

#include "engine/core/main_u.h"
#include "platform/desktop/display_modes.h"

namespace murek {

int TMainform::CheckedDepth() const {
  if (mn_32Bit.Checked()) return 32;
  return mn_24Bit.Checked() ? 24 : 16;
}

void TMainform::MN_KAIZOUDOClick(platform::MenuItem&) {
  // The music plays on: the switch does not stop the mixer, as a display mode change
  // stopped the media player.
  PlaySound("beep");
  // The switch ends the bar's keyboard mode, before the bar may hide: a bar hidden with the focus
  // hands it on as the Tab key would, which selects all of the choice's text.
  EndBarKeyboardMode();
  // The window stays the same window: the window manager takes its frame off for full screen
  // and puts it back after, where it was. Made anew (as a change of its flags makes it), the
  // window would be framed again and placed as the window manager likes.
  if (isFullScreen()) {
    DXDraw->SetScaled(false, CheckedDepth());
    MainMenu->show();
    // Fixed before the window manager takes the window back: framed while it may still be
    // resized, it would keep resize grips along its edge. Said to the window system alone: the
    // widget's own limits, which its layout sets again, would resize it out of full screen.
    windowHandle()->setMinimumSize(windowGeometry_.size());
    windowHandle()->setMaximumSize(windowGeometry_.size());
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    showNormal();
    setGeometry(windowGeometry_);
    DXDraw->unsetCursor();
  } else {
    windowGeometry_ = geometry();
    MainMenu->hide();
    GiveKeyboardBack();
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    DXDraw->SetScaled(true, CheckedDepth());
    showFullScreen();
  }
  DXDrawInitialize();
}

void TMainform::DXDrawInitialize() {
  const std::pair<int, platform::MenuItem*> depths[] = {
      {16, &mn_16Bit}, {24, &mn_24Bit}, {32, &mn_32Bit}};
  for (const platform::DisplayMode& mode :
       platform::ScreenDisplayModes(QSize(kScreenWidth, kScreenHeight))) {
    if (mode.width != kScreenWidth || mode.height != kScreenHeight) continue;
    for (const auto& [bits, item] : depths) {
      if (mode.bits == bits) item->SetEnabled(true);
    }
  }
}

void TMainform::AttachMenuAt(int Y) {
  if (!isFullScreen()) return;
  // Between the two nothing changes, so the bar does not flicker at one line.
  if (Y <= 30 && MainMenu->isHidden()) {
    MainMenu->show();
  } else if (Y >= 50 && !MainMenu->isHidden()) {
    EndBarKeyboardMode();
    MainMenu->hide();
    GiveKeyboardBack();
  }
}

void TMainform::pop_mainmenuClick(platform::MenuItem&) {
  if (!isFullScreen()) return;
  const QPoint frame(20, MainMenu->isHidden() ? 20 : 100);
  platform_.Pointer.Place(DXDraw->mapToGlobal(DXDraw->WidgetPoint(frame)));
  // As the move there would: a pointer already standing there moves no more, and the window
  // system then says nothing.
  AttachMenuAt(frame.y());
}

}  // namespace murek
