#include "engine/display/jfm_u.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/kotodama_u.h"
#include "media/blend.h"
#include "media/clip.h"
#include "media/mask_row.h"

namespace murek {
namespace {

Picture24& Screen() { return *Mainform->ScreenBitmap; }

constexpr std::size_t kScreenRowBytes = kScreenWidth * 3;

// The colour key is read once, before drawing, since the source may be the destination.
std::optional<std::array<std::uint8_t, 3>> KeyOf(const Picture24& Src, bool UseKey) {
  if (!UseKey) return std::nullopt;
  const std::uint8_t* corner = Src.Row(0);
  return std::array<std::uint8_t, 3>{corner[0], corner[1], corner[2]};
}

void CopyClipped(const ClippedDraw& draw, Picture24& Dest, const Picture24& Src,
                 const std::optional<std::array<std::uint8_t, 3>>& key) {
  if (draw.Empty()) return;
  const std::size_t rowBytes = static_cast<std::size_t>(draw.width) * 3;
  for (int row = 0; row < draw.height; ++row) {
    const std::uint8_t* from = Src.Row(draw.srcY + row) + draw.srcX * 3;
    std::uint8_t* to = Dest.Row(draw.destY + row) + draw.destX * 3;
    if (!key) {
      std::memmove(to, from, rowBytes);
      continue;
    }
    for (std::size_t at = 0; at < rowBytes; at += 3) {
      if (std::memcmp(from + at, key->data(), 3) != 0) std::memcpy(to + at, from + at, 3);
    }
  }
}

bool IsScreenSized(const Picture24& picture) {
  return picture.Width() >= kScreenWidth && picture.Height() >= kScreenHeight;
}

// Each composed row goes to the screen too, if given, while it is still in the cache.
void ComposeWindowRows(const Picture24& Page, const Picture24& graphic, Picture24& windowScreen,
                       Picture24* screen) {
  // The loaders keep these sizes; a picture that lost them is not read past its end.
  if (!IsScreenSized(Page) || !IsScreenSized(windowScreen) ||
      graphic.Width() < TZDR::kWindowGraphicWidth || graphic.Height() < kScreenHeight) {
    return;
  }
  const MaskRowFn blend = MaskRowFor();
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* colour = graphic.Row(y);
    std::uint8_t* composed = windowScreen.Row(y);
    blend(Page.Row(y), colour, colour + kScreenRowBytes, composed, kScreenWidth);
    if (screen != nullptr) std::memcpy(screen->Row(y), composed, kScreenRowBytes);
  }
}

}  // namespace

void TJFM::CopyScreenTo(Picture24& Picture) { CopyPicture(Picture, Screen()); }

void TJFM::CopyToScreen(const Picture24& Picture) { CopyPicture(Screen(), Picture); }

void TJFM::CopyPicture(Picture24& Dest, const Picture24& Source) {
  if (&Dest == &Source) return;
  for (int y = 0; y < kScreenHeight; ++y) std::memcpy(Dest.Row(y), Source.Row(y), kScreenRowBytes);
}

void TJFM::ShowAndKeep(Picture24& Keep, const Picture24& Source) {
  Picture24& screen = Screen();
  for (int y = 0; y < kScreenHeight; ++y) {
    std::memcpy(screen.Row(y), Source.Row(y), kScreenRowBytes);
    std::memcpy(Keep.Row(y), Source.Row(y), kScreenRowBytes);
  }
}

void TJFM::PutPicture(int X, int Y, const Rect& SrcRect, Picture24& Dest, const Picture24& Src,
                      bool UseKey) {
  if (Src.Empty()) return;
  CopyClipped(Clip(X, Y, SrcRect, Src.Width(), Src.Height(), Dest.Width(), Dest.Height()), Dest,
              Src, KeyOf(Src, UseKey));
}

void TJFM::DrawToScreen(int X, int Y, const Rect& SrcRect, const Picture24& Src, bool UseKey) {
  PutPicture(X, Y, SrcRect, Screen(), Src, UseKey);
}

void TJFM::CopyFromScreen(int X, int Y, const Rect& SrcRect, Picture24& Dest, bool UseKey) {
  const Picture24& screen = Screen();
  // The screen's size bounds the draw; Dest's own size bounds it too, so a caller's slip
  // cannot write outside it.
  CopyClipped(Clip(X, Y, SrcRect, screen.Width(), screen.Height(),
                   std::min(Dest.Width(), kScreenWidth), std::min(Dest.Height(), kScreenHeight)),
              Dest, screen, KeyOf(screen, UseKey));
}

void TJFM::PutMaskedPicture(int X, int Y, const Rect& SrcRect, Picture24& Dest,
                            const Picture24& Src) {
  if (Src.Empty()) return;
  // The row kernel reads the mask beside the colour while it writes: a picture drawn into
  // itself goes through a copy.
  if (&Dest == &Src) {
    const Picture24 source = Src;
    return PutMaskedPicture(X, Y, SrcRect, Dest, source);
  }
  // The mask column lies SrcRect.Right columns to the right, so it too must be inside Src.
  const long long maskOffset = SrcRect.Right;
  const ClippedDraw draw = Clip(X, Y, SrcRect, Src.Width() - std::max(maskOffset, 0LL),
                                Src.Height(), Dest.Width(), Dest.Height());
  if (draw.Empty()) return;
  const MaskRowFn blend = MaskRowFor();
  for (int row = 0; row < draw.height; ++row) {
    const std::uint8_t* colour = Src.Row(draw.srcY + row) + draw.srcX * 3;
    std::uint8_t* to = Dest.Row(draw.destY + row) + draw.destX * 3;
    blend(to, colour, colour + maskOffset * 3, to, static_cast<std::size_t>(draw.width));
  }
}

void TJFM::ComposeWindow(const Picture24& Page) {
  ComposeWindowRows(Page, ZDR->WindowGraphic, ZDR->WindowScreen, &Screen());
}

void TJFM::ComposeWindowOnly(const Picture24& Page) {
  ComposeWindowRows(Page, ZDR->WindowGraphic, ZDR->WindowScreen, nullptr);
}

void TJFM::ClearWindowLayer() {
  // The window screen and the screen both take the front page, each row read once.
  ShowAndKeep(ZDR->WindowScreen, ZDR->FrontPage());
  KOTO->HomeCursor();
}

void TJFM::RestoreScreen() { CopyToScreen(ZDR->WindowScreen); }

void TJFM::BlendToScreen(BasePicture Base, int X, int Y, OverlayPicture Overlay, int Level) {
  BlendWhole(Screen(), Base, X, Y, Overlay, Level);
}

void TJFM::BlendRectToScreen(BasePicture Base, int X, int Y, const Rect& SrcRect,
                             OverlayPicture Overlay, int Level) {
  BlendRect(Screen(), Base, X, Y, SrcRect, Overlay, Level);
}

void TJFM::BlendInto(Picture24& Dest, BasePicture Base, int X, int Y, const Rect& SrcRect,
                     OverlayPicture Overlay, int Level) {
  BlendRectInto(Dest, Base, X, Y, SrcRect, Overlay, Level);
}

void TJFM::BlendRegionToScreen(OverlayPicture Overlay, BasePicture Base, int X, int Y, int W, int H,
                               int Level) {
  BlendRegion(Screen(), Overlay, Base, X, Y, W, H, Level);
}

void TJFM::BlendRegionInto(Picture24& Dest, OverlayPicture Overlay, BasePicture Base, int X, int Y,
                           int W, int H, int Level) {
  BlendRegion(Dest, Overlay, Base, X, Y, W, H, Level);
}

void TJFM::DissolveToScreen(int X, int Y, const Rect& SrcRect, const Picture24& Src, int Phase) {
  Dissolve(Screen(), X, Y, SrcRect, Src, Phase);
}

void TJFM::ShowFlipCell(const Picture24& Sheet, int Cell) {
  murek::ShowFlipCell(Screen(), Sheet, Cell);
}

void TJFM::FlipCellToBack(Picture24& Sheet, int Cell) { FlipCellOver(Sheet, Cell, WorkBitmap); }

}  // namespace murek
