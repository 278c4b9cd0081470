// TJFM, the graphics object: picture loading and placing, the pixel engines and the screen
// transitions. One instance, made and freed by the main window.
#pragma once

#include <string>
#include <string_view>

#include "media/blend.h"
#include "media/clip.h"
#include "media/picture.h"

namespace murek {

struct PlaceKind;

class TJFM {
 public:
  // Whole-picture copies: rows 0-479, 1920 bytes each; every picture at least 640x480.
  void CopyScreenTo(Picture24& Picture);
  void CopyToScreen(const Picture24& Picture);
  void CopyPicture(Picture24& Dest, const Picture24& Source);
  // Each row of Source goes to the screen, then into Keep.
  void ShowAndKeep(Picture24& Keep, const Picture24& Source);

  // Rectangle draws: SrcRect of the source drawn pixel for pixel with its top-left corner at
  // (X, Y), clipped to both pictures. With UseKey, pixels of the colour of the source's
  // (0,0) are left out.
  void PutPicture(int X, int Y, const Rect& SrcRect, Picture24& Dest, const Picture24& Src,
                  bool UseKey);
  void DrawToScreen(int X, int Y, const Rect& SrcRect, const Picture24& Src, bool UseKey);
  void CopyFromScreen(int X, int Y, const Rect& SrcRect, Picture24& Dest, bool UseKey);
  // SrcRect of Src through the mask that lies SrcRect.Right columns to its right (blue byte:
  // 0 draws the source, 255 keeps Dest).
  void PutMaskedPicture(int X, int Y, const Rect& SrcRect, Picture24& Dest, const Picture24& Src);

  // The window graphic composed over Page into the window screen, and onto the screen too.
  void ComposeWindow(const Picture24& Page);
  void ComposeWindowOnly(const Picture24& Page);
  // The window screen becomes the front page again, the screen shows it, the cursor goes home.
  void ClearWindowLayer();
  // The screen becomes the composed window screen, erasing text and icons.
  void RestoreScreen();

  // Picture files. Path is a system path; the PNG and JPEG/BMP readers alike answer false,
  // leaving Picture as it was, when the file is missing or cannot be decoded.
  bool LoadPngFile(const std::string& Path, Picture24& Picture);
  bool LoadPnxFile(const std::string& Path, int Key, Picture24& Picture);
  bool LoadJpegFile(const std::string& Path, Picture24& Picture);
  bool LoadJpxFile(const std::string& Path, int Key, Picture24& Picture);
  bool LoadBmpFile(const std::string& Path, Picture24& Picture);
  bool LoadBmxFile(const std::string& Path, int Key, Picture24& Picture);
  // Kind 1 PNG, 2 JPEG, 3 BMP, 4 PNG with its mask in the right half; drawn on the back page.
  void PlacePicture(const std::string& Path, int X, int Y, int UseKey, int Kind);
  // Error 301 for the picture at Path.
  void ReportMissingPicture(const std::string& Path);
  bool PlacePng(const std::string& Path, int X, int Y, int UseKey);
  bool PlaceJpeg(const std::string& Path, int X, int Y, int UseKey);
  bool PlaceBmp(const std::string& Path, int X, int Y, int UseKey);
  bool PlacePngMasked(const std::string& Path, int X, int Y);
  // The title, the choice highlight and the default window graphic, at every reset.
  void LoadSystemPictures();

  // One step of the running screen transition: the start step, one drawing step or the end
  // step, each ending the tick's work. Under fast display of a seen section it finishes.
  void TransitionStep();
  // The steppers, one per family of effects, each running one call of its effects.
  void StepCrossFade();
  void StepWindowFadeIn();
  void StepWindowFadeOut();
  void StepSlideIn(int Variant);  // 1-4: from the top, bottom, right, left
  void StepQuarters();
  void StepPush(int Variant);        // as the slides
  void StepCenterWipe(int Variant);  // 1-6
  void StepSoftBlind(int Variant);   // as the slides
  void StepShake(int Variant);       // 1 vertical, 2 horizontal, 3 diagonal
  void StepDissolve();
  void StepWindowDissolveIn();
  void StepWindowDissolveOut();
  void StepDissolveBlind(int Variant);  // as the soft blinds
  void StepFlipCells();
  // The rectangle (X, Y, X + W, Y + H) of the screen becomes the front and back pages mixed
  // at Level (0 the front page, 16 the back page).
  void BlendBand(int X, int Y, int W, int H, int Level);
  // Dissolve phase Phase of the back page over the rectangle (X, Y, X + W, Y + H).
  void DissolveBand(int X, int Y, int W, int H, int Phase);
  // SrcRect of the back or front page drawn onto the screen at (X, Y), without key.
  void DrawBackAt(int X, int Y, const Rect& SrcRect);
  void DrawFrontAt(int X, int Y, const Rect& SrcRect);

  // Page commands. The back page comes on screen (with the window over it while it is open)
  // and the pages change roles.
  void Turn();
  void CopyFrontToBack();
  void StockBack();
  void RestoreStock();
  // SrcRect of the screen, or of the front page, blended into the back page at (X, Y) at
  // Level 0-16; any other level is error 108. Only pixels that lie inside the source and
  // the work picture are copied and blended: the rest of the back page stays.
  void TranslucentScreenCopy(int X, int Y, const WideRect& SrcRect, int Level);
  void TranslucentFrontCopy(int X, int Y, const WideRect& SrcRect, int Level);

  // Blend, dissolve and flip-book engines
  // The two pictures of a blend have types of their own, so that swapping them cannot compile.
  using BasePicture = BlendBase;
  using OverlayPicture = BlendOverlay;
  // Level 0-16 is the overlay's weight in sixteenths; any other level blends nothing.
  // Base whole onto the screen, with Overlay blended in at (X, Y).
  void BlendToScreen(BasePicture Base, int X, int Y, OverlayPicture Overlay, int Level);
  // SrcRect of Overlay blended over the screen at (X, Y), the band rows refreshed from Base.
  void BlendRectToScreen(BasePicture Base, int X, int Y, const Rect& SrcRect,
                         OverlayPicture Overlay, int Level);
  // As BlendRectToScreen, into Dest, which first takes Base's size.
  void BlendInto(Picture24& Dest, BasePicture Base, int X, int Y, const Rect& SrcRect,
                 OverlayPicture Overlay, int Level);
  // Base and Overlay blended over (X, Y, X + W, Y + H), each at the same place.
  void BlendRegionToScreen(OverlayPicture Overlay, BasePicture Base, int X, int Y, int W, int H,
                           int Level);
  void BlendRegionInto(Picture24& Dest, OverlayPicture Overlay, BasePicture Base, int X, int Y,
                       int W, int H, int Level);
  // One position (Phase 1-16) of every 4x4 block of SrcRect of Src drawn at (X, Y).
  void DissolveToScreen(int X, int Y, const Rect& SrcRect, const Picture24& Src, int Phase);
  // Cell 0-24 of a 5x5 sheet of 128x96 cells, enlarged five times over the whole screen.
  void ShowFlipCell(const Picture24& Sheet, int Cell);
  // The same enlargement, which then replaces Sheet.
  void FlipCellToBack(Picture24& Sheet, int Cell);
  // End of blend, dissolve and flip-book engines

  // The screen transitions (Effect), in the system's numbering. A slide, push or blind
  // named "from" an edge brings the back page in from that edge.
  static constexpr int kEffectNone = 0;
  static constexpr int kEffectCrossFade = 1;
  static constexpr int kEffectWindowFadeIn = 2;
  static constexpr int kEffectWindowFadeOut = 3;
  static constexpr int kEffectSlideFromTop = 4;
  static constexpr int kEffectSlideFromBottom = 5;
  static constexpr int kEffectSlideFromRight = 6;
  static constexpr int kEffectSlideFromLeft = 7;
  static constexpr int kEffectQuartersFromCorners = 8;  // each quarter slides in from its corner
  static constexpr int kEffectPushFromTop = 9;          // the front page is pushed out ahead
  static constexpr int kEffectPushFromBottom = 10;
  static constexpr int kEffectPushFromRight = 11;
  static constexpr int kEffectPushFromLeft = 12;
  static constexpr int kEffectWipeCenterToSides = 13;
  static constexpr int kEffectWipeSidesToCenter = 14;
  static constexpr int kEffectWipeCenterToTopAndBottom = 15;
  static constexpr int kEffectWipeTopAndBottomToCenter = 16;
  static constexpr int kEffectWipeCenterToEdges = 17;  // a growing rectangle
  static constexpr int kEffectWipeEdgesToCenter = 18;  // a frame closing in
  static constexpr int kEffectSoftBlindFromTop = 19;   // a soft-edged band sweeps across
  static constexpr int kEffectSoftBlindFromBottom = 20;
  static constexpr int kEffectSoftBlindFromRight = 21;
  static constexpr int kEffectSoftBlindFromLeft = 22;
  static constexpr int kEffectShakeVertical = 23;  // the back page shakes into place
  static constexpr int kEffectShakeHorizontal = 24;
  static constexpr int kEffectShakeDiagonal = 25;
  static constexpr int kEffectDissolve = 26;
  static constexpr int kEffectWindowDissolveIn = 27;
  static constexpr int kEffectWindowDissolveOut = 28;
  static constexpr int kEffectDissolveBlindFromTop = 29;  // a dissolving band sweeps across
  static constexpr int kEffectDissolveBlindFromBottom = 30;
  static constexpr int kEffectDissolveBlindFromRight = 31;
  static constexpr int kEffectDissolveBlindFromLeft = 32;
  static constexpr int kEffectFlipBook = 33;  // the back page's 5x5 sheet of cells, enlarged

  static constexpr int kSelAlphaWidth = 280;
  static constexpr int kSelAlphaHeight = 40;

  TJFM() : WorkBitmap(kScreenWidth, kScreenHeight), SelAlpha(kSelAlphaWidth, kSelAlphaHeight) {}

  Picture24 LoadBuffer;             // picture last read by a placement
  std::string LoadedName = "NASI";  // full path LoadBuffer came from; "NASI" = nothing valid
  Picture24 WorkBitmap;             // scratch; every user fills it before reading it
  // The running screen transition.
  int Effect = kEffectNone;
  int Step = 0;        // 0 start step next, 1.. step to draw next, 999 finish at the next call
  int StepWait = 0;    // ticks between two steps
  int WaitCount = 0;   // ticks counted since the last drawing step
  int StepCount = 0;   // step at which the effect ends
  int AngleStep = 0;   // TableSine units per step
  int ChoiceFade = 0;  // closing fade of the chosen choice line; 0 idle
  int ChoiceY = 0;     // top of the 20-pixel band of the chosen choice line
  Picture24 SelAlpha;  // system\SelAlpha.bmp: highlight bar and cursor frames of the choice box

 private:
  void TranslucentCopy(const Picture24& Source, int X, int Y, const WideRect& SrcRect, int Level);
  bool Place(const PlaceKind& kind, const std::string& Path, int X, int Y, int UseKey);
};

inline TJFM* JFM = nullptr;

// Reads the bitmap `relative` of the program folder into `into`. A file that is missing,
// cannot be decoded or (when a size is given) is not of that size leaves `into` as it was
// and is pending error 101 with its path.
bool LoadSystemBitmap(std::string_view relative, Picture24& into, int width = 0, int height = 0);

}  // namespace murek
