// Placing picture files on the back page, the one-entry cache, and the system pictures of
// every reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "media/QmUtG.h"
#include "media/picture_files.h"
#include "media/picture_writers.h"
#include "media/scramble.h"
#include "support/engine_harness.h"
#include "support/picture_checks.h"

namespace murek {
namespace {

using test::At;
using test::Noise;
using test::SamePicture;
using test::Set;

// JPEG keeps a flat colour within a step or two.
Picture24 Flat(int width, int height, int blue, int green, int red) {
  // Every pixel gets the same three channel values, with channel 0 as blue, 1 as green and 2 as
  // red, so a lossy JPEG round trip stays within the small tolerance the cases allow.
  Picture24 picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Set(picture, x, y, 0, blue);
      Set(picture, x, y, 1, green);
      Set(picture, x, y, 2, red);
    }
  }
  return picture;
}

// Works on its own copy of the bytes, so the game key scrambles a freshly written file into the
// form that the .pnx, .jpx and .bmx names expect.
std::string Scrambled(std::string bytes) {
  Scramble(bytes, kGameScrambleKey);
  return bytes;
}

// The page with `picture` put at (x, y), clipped, as the engine must draw it.
Picture24 Placed(Picture24 page, const Picture24& picture, int x, int y, int tolerance = 0,
                 const Picture24* actual = nullptr) {
  // Clips per pixel rather than per row. For example, the 30 by 20 picture put at (620, -5) on a
  // 640 by 480 page lands in columns 620 to 639 (px 0 to 19) and rows 0 to 14 (py 5 to 19).
  for (int py = 0; py < picture.Height(); ++py) {
    for (int px = 0; px < picture.Width(); ++px) {
      if (x + px < 0 || y + py < 0 || x + px >= page.Width() || y + py >= page.Height()) continue;
      for (int c = 0; c < 3; ++c) {
        // With no actual page, or with tolerance 0, the picture's exact byte is expected.
        // Otherwise the engine's byte is accepted when it is within tolerance, so only larger
        // differences fail SamePicture.
        int value = At(picture, px, py, c);
        // A lossy file: the engine's byte counts when it is close enough.
        if (actual != nullptr && std::abs(At(*actual, x + px, y + py, c) - value) <= tolerance) {
          value = At(*actual, x + px, y + py, c);
        }
        Set(page, x + px, y + py, c, value);
      }
    }
  }
  return page;
}

class PlaceTest : public testing::Test {
 protected:
  // engine_ is declared before form_, so it is built first; Start must run before form_ binds to
  // its form. The two pages get different noise seeds, so drawing onto the wrong page shows up.
  PlaceTest() : form_(engine_.Start()) {
    ZDR->PageA = Noise(640, 480, 1);
    ZDR->PageB = Noise(640, 480, 2);
  }

  // The engine is given a backslash path under murek, while the harness writes the same file with
  // a forward slash; expected error texts use the forward-slash form.
  std::string Game(const std::string& name) const { return engine_.System("murek\\" + name); }
  void Write(const std::string& name, const std::string& bytes) const {
    engine_.WriteProgramFile("murek/" + name, bytes);
  }

  test::EngineHarness engine_;
  TMainform& form_;
  const Picture24 picture_ = Noise(30, 20, 3);
};

// In this table, kind 1 reads PNG, kind 2 reads JPEG and kind 3 reads BMP. The x variants are
// scrambled, the extension's letter case does not matter, and a name with no extension still reads
// as PNG under kind 1.
TEST_F(PlaceTest, EachKindReadsItsFormatPlainOrScrambledOntoTheBackPage) {
  const Picture24 flat = Flat(16, 16, 30, 140, 220);
  struct Case {
    const char* name;
    std::string bytes;
    int kind;
    const Picture24& picture;
    int tolerance;
  } const cases[] = {
      {"a.png", murek::WritePng(picture_), 1, picture_, 0},
      {"a.pnx", Scrambled(murek::WritePng(picture_)), 1, picture_, 0},
      {"b.Pnx", Scrambled(murek::WritePng(picture_)), 1, picture_, 0},
      {"a.jpg", murek::WriteJpeg(flat), 2, flat, 3},
      {"a.JPX", Scrambled(murek::WriteJpeg(flat)), 2, flat, 3},
      {"a.bmp", murek::WriteBmp24(picture_), 3, picture_, 0},
      {"a.bmx", Scrambled(murek::WriteBmp24(picture_)), 3, picture_, 0},
      {"picture", murek::WritePng(picture_), 1, picture_, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, c.bytes);
    // At start the shown page is A, so B is the back page: B must match the clipped placement
    // while A stays untouched.
    const Picture24 front = ZDR->PageA;
    Picture24 expected = ZDR->PageB;
    JFM->PlacePicture(Game(c.name), 620, -5, 0, c.kind);
    EXPECT_EQ(form_.ErrorCode, 0) << form_.ErrorText;
    EXPECT_TRUE(
        SamePicture(ZDR->PageB, Placed(expected, c.picture, 620, -5, c.tolerance, &ZDR->PageB)));
    EXPECT_TRUE(SamePicture(ZDR->PageA, front));
    // A successful read records the exact path passed in, which is the key of the one-entry cache.
    EXPECT_EQ(JFM->LoadedName, Game(c.name));
  }
}

TEST_F(PlaceTest, TheBackPageIsPageAWhilePageBIsShown) {
  Write("a.png", murek::WritePng(picture_));
  // With page 2 shown, the roles swap and the picture goes onto page A.
  ZDR->ShownPage = 2;
  const Picture24 expected = Placed(ZDR->PageA, picture_, 3, 4);
  const Picture24 front = ZDR->PageB;
  JFM->PlacePicture(Game("a.png"), 3, 4, 0, 1);
  EXPECT_TRUE(SamePicture(ZDR->PageA, expected));
  EXPECT_TRUE(SamePicture(ZDR->PageB, front));
}

TEST_F(PlaceTest, OnlyUseKeyOneLeavesOutTheTopLeftColour) {
  Picture24 keyed = picture_;
  // Pixel (5, 5) copies the top-left colour, so it must be left out together with (0, 0) when that
  // colour is keyed out.
  for (int c = 0; c < 3; ++c) Set(keyed, 5, 5, c, At(keyed, 0, 0, c));
  Write("k.png", murek::WritePng(keyed));
  for (const int useKey : {0, 1, 2}) {
    SCOPED_TRACE(useKey);
    // The back page is refilled for each useKey, so Noise(640, 480, 2) rebuilds the untouched page
    // values to compare against.
    ZDR->PageB = Noise(640, 480, 2);
    JFM->PlacePicture(Game("k.png"), 10, 10, useKey, 1);
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 5}}) {
      for (int c = 0; c < 3; ++c) {
        // Only useKey 1 leaves the page showing through at the keyed pixels; useKey 0 and useKey 2
        // both draw the picture's colour there.
        const int expected =
            useKey == 1 ? At(Noise(640, 480, 2), 10 + x, 10 + y, c) : At(keyed, x, y, c);
        EXPECT_EQ(At(ZDR->PageB, 10 + x, 10 + y, c), expected);
      }
    }
    // A pixel that does not match the top-left colour is drawn under every useKey.
    EXPECT_EQ(At(ZDR->PageB, 11, 10, 0), At(keyed, 1, 0, 0));
  }
}

TEST_F(PlaceTest, KindFourDrawsTheLeftHalfThroughTheRightHalf) {
  // 301 wide: a colour half of 150 and its mask from column 150 on.
  Picture24 masked = Noise(301, 10, 4);
  for (int y = 0; y < 10; ++y) {
    // Only channel 0 of the mask half is cleared; the other two channels keep their noise.
    for (int x = 150; x < 301; ++x) Set(masked, x, y, 0, 0);
  }
  Write("m.png", murek::WritePng(masked));
  const Picture24 before = ZDR->PageB;
  JFM->PlacePicture(Game("m.png"), 0, 0, 1, 4);
  EXPECT_EQ(form_.ErrorCode, 0) << form_.ErrorText;
  for (int c = 0; c < 3; ++c) {
    // Column 149 is the last colour column and is drawn as is. Column 150 starts the mask, which
    // is never copied onto the page, so the old page shows there.
    EXPECT_EQ(At(ZDR->PageB, 149, 9, c), At(masked, 149, 9, c));
    EXPECT_EQ(At(ZDR->PageB, 150, 9, c), At(before, 150, 9, c));
  }
}

// The cache is keyed on the exact path string alone. Kind 3 on the same path reuses the buffer
// decoded as PNG, while a change only in letter case counts as a new path.
TEST_F(PlaceTest, TheLastPathIsReadOnceWhateverTheKind) {
  Write("a.png", murek::WritePng(picture_));
  Write("b.png", murek::WritePng(Noise(8, 8, 5)));
  JFM->PlacePicture(Game("a.png"), 0, 0, 0, 1);
  // The file changes behind the cache: only a new read can show it.
  const Picture24 changed = Noise(30, 20, 6);
  Write("a.png", murek::WritePng(changed));
  JFM->PlacePicture(Game("a.png"), 0, 0, 0, 3);
  EXPECT_TRUE(SamePicture(JFM->LoadBuffer, picture_)) << "the same path is not read again";
  JFM->PlacePicture(Game("A.PNG"), 0, 0, 0, 1);
  EXPECT_TRUE(SamePicture(JFM->LoadBuffer, changed)) << "other letter case reads anew";
  Write("a.png", murek::WritePng(picture_));
  JFM->PlacePicture(Game("b.png"), 0, 0, 0, 1);
  JFM->PlacePicture(Game("a.png"), 0, 0, 0, 1);
  EXPECT_TRUE(SamePicture(JFM->LoadBuffer, picture_)) << "a, b, a reads a again";
}

TEST_F(PlaceTest, FailuresDrawNothingAndKeepTheCache) {
  const std::string png = murek::WritePng(picture_);
  const std::string jpeg = murek::WriteJpeg(Flat(16, 16, 1, 2, 3));
  // Error texts join the shown file path, two "\n\r" pairs and one of these per-format messages.
  const std::string pngFailed = "PNG : PNG の読み込みに失敗しました . ";
  const std::string jpegFailed = "JPEG : JPEG の読み込みに失敗しました . ";
  struct Case {
    const char* name;
    std::string bytes;  // none: the file is missing
    int kind;
    int code;
    std::string message;
  } const cases[] = {
      {"missing.png", "", 1, 301, "GRAPH : 画像ファイルが見つかりません . "},
      {"missing.bmp", "", 7, 301, "GRAPH : 画像ファイルが見つかりません . "},
      {"scrambled.png", Scrambled(png), 1, 302, pngFailed},
      {"cut.png", png.substr(0, png.size() / 2), 1, 302, pngFailed},
      {"photo.png", jpeg, 1, 302, pngFailed},
      {"photo2.png", jpeg, 4, 302, pngFailed},
      {"photo.bmp", jpeg, 3, 304, "BMP : BMP の読み込みに失敗しました . "},
      {"text.jpg", "not a picture", 2, 302, jpegFailed},
      {"plain.jpx", jpeg, 2, 302, jpegFailed},
  };
  Write("good.png", png);
  // good.png fills the cache first, so each failure below can be checked for leaving it unchanged.
  JFM->PlacePicture(Game("good.png"), 0, 0, 0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) Write(c.name, c.bytes);
    // The error code is cleared each time so that every case's code is its own and not left over
    // from the one before.
    form_.ErrorCode = 0;
    const Picture24 back = ZDR->PageB;
    JFM->PlacePicture(Game(c.name), 0, 0, 0, c.kind);
    EXPECT_EQ(form_.ErrorCode, c.code);
    EXPECT_EQ(form_.ErrorText,
              engine_.Shown(std::string("murek/") + c.name) + "\n\r\n\r" + c.message);
    EXPECT_TRUE(SamePicture(ZDR->PageB, back));
    EXPECT_EQ(JFM->LoadedName, Game("good.png"));
    EXPECT_TRUE(SamePicture(JFM->LoadBuffer, picture_));
  }
}

TEST_F(PlaceTest, AnUnknownKindDrawsNothing) {
  Write("a.png", murek::WritePng(picture_));
  const Picture24 back = ZDR->PageB;
  // Kind 5 matches no format: nothing is read, no error is raised, and the cache keeps the name a
  // reset gives it, as the reset test below also shows.
  JFM->PlacePicture(Game("a.png"), 0, 0, 0, 5);
  EXPECT_EQ(form_.ErrorCode, 0);
  EXPECT_TRUE(SamePicture(ZDR->PageB, back));
  EXPECT_EQ(JFM->LoadedName, "NASI");
}

class SystemPicturesTest : public testing::Test {
 protected:
  // Reads the system file straight from disk as the reference; a decode failure fails the test,
  // and the reason is reported with it.
  Picture24 Decoded(std::string_view relative) const {
    Picture24 picture;
    std::string reason;
    EXPECT_TRUE(DecodeBmp(test::ReadFile(engine_.Native(relative)), picture, reason)) << reason;
    return picture;
  }

  test::EngineHarness engine_;
};

TEST_F(SystemPicturesTest, EveryResetShowsTheTitleAndTheDefaultWindow) {
  TMainform& form = engine_.Start();
  EXPECT_EQ(form.ErrorCode, 0) << form.ErrorText;
  const Picture24 title = Decoded("system/title.bmp");
  const Picture24 window = ZDR->WindowGraphic;
  EXPECT_EQ(window.Width(), 1280);
  // A game's changes to the pages, the window graphic and the cache.
  ZDR->PageA = Noise(640, 480, 1);
  ZDR->WindowGraphic = Noise(1280, 480, 2);
  ZDR->WindowOpen = 1;
  ZDR->ShownPage = 2;
  JFM->LoadedName = "x";
  JFM->ChoiceFade = 4;
  JFM->LoadSystemPictures();
  // All five screen-sized bitmaps, including the form's own, are filled with the title picture.
  for (const Picture24* picture :
       {&ZDR->PageA, &ZDR->PageB, &ZDR->WindowScreen, &JFM->WorkBitmap, form.ScreenBitmap.get()}) {
    EXPECT_TRUE(SamePicture(*picture, title));
  }
  EXPECT_TRUE(SamePicture(JFM->SelAlpha, Decoded("system/SelAlpha.bmp")));
  // The window graphic is read again from file, so it matches the one decoded at start, not the
  // noise.
  EXPECT_TRUE(SamePicture(ZDR->WindowGraphic, window));
  EXPECT_EQ(ZDR->WindowOpen, 0);
  EXPECT_EQ(ZDR->ShownPage, 1);
  EXPECT_EQ(JFM->LoadedName, "NASI");
  EXPECT_EQ(JFM->ChoiceFade, 0);
  EXPECT_EQ(form.ErrorCode, 0);
}

TEST_F(SystemPicturesTest, TheScrambledWindowGraphicServesWhenThereIsNoPng) {
  const std::string png = test::ReadFile(engine_.Native("system/window.png"));
  engine_.RemoveProgramFile("system/window.png");
  // Only the scrambled file is left, which shows .pnx being tried once .png is missing.
  engine_.WriteProgramFile("system/window.pnx", Scrambled(png));
  TMainform& form = engine_.Start();
  EXPECT_EQ(form.ErrorCode, 0) << form.ErrorText;
  Picture24 expected;
  std::string reason;
  ASSERT_TRUE(DecodePng(png, expected, reason));
  EXPECT_TRUE(SamePicture(ZDR->WindowGraphic, expected));
}

TEST_F(SystemPicturesTest, AMissingBadOrMisSizedPictureIsError101AndKeepsTheOld) {
  // Each missing, undecodable or wrongly sized system picture gives 101. The required sizes are
  // 640 by 480 for the title, 280 by 40 for SelAlpha and 1280 by 480 for the window, and each is
  // broken here by one pixel.
  const std::string system = "システムファイルが見つかりません.\n\r";
  struct Case {
    const char* file;
    std::string bytes;  // none: removed
    const char* named;
  } const cases[] = {
      {"system/title.bmp", "", "system/title.bmp"},
      {"system/title.bmp", murek::WriteBmp24(Noise(639, 480, 1)), "system/title.bmp"},
      {"system/title.bmp", "BM not a bitmap", "system/title.bmp"},
      {"system/SelAlpha.bmp", "", "system/SelAlpha.bmp"},
      {"system/SelAlpha.bmp", murek::WriteBmp24(Noise(280, 41, 1)), "system/SelAlpha.bmp"},
      {"system/window.png", "", "system/window"},
      {"system/window.png", murek::WritePng(Noise(1279, 480, 1)), "system/window"},
      {"system/window.png", "\x89PNG cut", "system/window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.bytes.size()));
    // A fresh harness per case stops a removed or broken file from carrying into the next case.
    test::EngineHarness engine;
    TMainform& form = engine.Start();
    ZDR->PageA = Noise(640, 480, 3);
    JFM->SelAlpha = Noise(280, 40, 4);
    ZDR->WindowGraphic = Noise(1280, 480, 5);
    const Picture24 page = ZDR->PageA, selAlpha = JFM->SelAlpha, window = ZDR->WindowGraphic;
    if (c.bytes.empty()) {
      engine.RemoveProgramFile(c.file);
    } else {
      engine.WriteProgramFile(c.file, c.bytes);
    }
    JFM->LoadSystemPictures();
    EXPECT_EQ(form.ErrorCode, 101);
    EXPECT_EQ(form.ErrorText, system + engine.Shown(c.named));
    const std::string file = c.file;
    // Only the failing picture keeps its noise; the others are reloaded and differ from it.
    // SamePicture's result is turned into bool so it can be compared with the expected truth
    // value.
    EXPECT_EQ(static_cast<bool>(SamePicture(ZDR->PageA, page)), file == "system/title.bmp");
    EXPECT_EQ(static_cast<bool>(SamePicture(JFM->SelAlpha, selAlpha)),
              file == "system/SelAlpha.bmp");
    EXPECT_EQ(static_cast<bool>(SamePicture(ZDR->WindowGraphic, window)),
              file == "system/window.png");
  }
}

TEST_F(SystemPicturesTest, AMissingTitleAtStartUpIsShownAtTheFirstTick) {
  engine_.RemoveProgramFile("system/title.bmp");
  TMainform& form = engine_.Start();
  // A failure during start-up records 101 but does not stop the program by itself.
  EXPECT_EQ(form.ErrorCode, 101);
  EXPECT_EQ(form.ErrorText,
            "システムファイルが見つかりません.\n\r" + engine_.Shown("system/title.bmp"));
  // The first tick shows the error in exactly one message box and stops the run.
  engine_.Tick();
  EXPECT_FALSE(form.Running);
  EXPECT_EQ(engine_.boxes.shown.size(), 1u);
}

}  // namespace
}  // namespace murek
