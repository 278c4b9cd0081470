#include "engine/display/jfm_u.h"

#include <algorithm>
#include <cstring>

#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_clip.h"
#include "engine/display/kotodama_u.h"

namespace murek {

void TJFM::DrawToScreen(int X, int Y, const Rect& SrcRect, const Picture24& Src, bool UseKey) {
  Picture24& screen = *Mainform->ScreenBitmap;
  const ClippedDraw draw =
      Clip(X, Y, SrcRect, Src.Width(), Src.Height(), screen.Width(), screen.Height());
  if (draw.Empty()) return;
  const std::uint8_t* key = Src.Row(0);
  for (int row = 0; row < draw.height; ++row) {
    const std::uint8_t* from = Src.Row(draw.srcY + row) + draw.srcX * 3;
    std::uint8_t* to = screen.Row(draw.destY + row) + draw.destX * 3;
    if (!UseKey) {
      std::memcpy(to, from, static_cast<std::size_t>(draw.width) * 3);
      continue;
    }
    for (int column = 0; column < draw.width; ++column, from += 3, to += 3) {
      if (std::memcmp(from, key, 3) != 0) std::memcpy(to, from, 3);
    }
  }
}

void TJFM::CopyToScreen(const Picture24& Picture) {
  Picture24& screen = *Mainform->ScreenBitmap;
  for (int y = 0; y < kScreenHeight; ++y) std::memcpy(screen.Row(y), Picture.Row(y), 1920);
}

void TJFM::RestoreScreen() { CopyToScreen(ZDR->WindowScreen); }

// Picture files are not built yet: the system pictures stay empty.
void TJFM::LoadSystemPictures() {}

// Picture files are not built yet: nothing can be read.
bool TJFM::LoadPngFile(const std::string&, Picture24&) { return false; }
bool TJFM::LoadPnxFile(const std::string&, int, Picture24&) { return false; }

// Window composition is not built yet: the page shows without the window.
void TJFM::ComposeWindow(const Picture24& Page) {
  ComposeWindowOnly(Page);
  CopyToScreen(ZDR->WindowScreen);
}
void TJFM::ComposeWindowOnly(const Picture24& Page) { ZDR->WindowScreen = Page; }

void TJFM::ClearWindowLayer() {
  ZDR->WindowScreen = ZDR->ShownPage == 1 ? ZDR->PageA : ZDR->PageB;
  CopyToScreen(ZDR->WindowScreen);
  KOTO->HomeCursor();
}

// Transitions are not built yet: a transition ends at once.
void TJFM::TransitionStep() {
  Mainform->Phase = 310;
  Mainform->YieldNow = 1;
}

}  // namespace murek
