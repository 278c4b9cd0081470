// Picture files: the loaders by format, the placement behind the picture commands with its
// one-entry cache, and the system pictures of every reset.
#include <optional>
#include <string_view>
#include <utility>

#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "media/QmUtG.h"
#include "media/picture_files.h"
#include "scriptfile/script_file.h"
#include "scriptfile/script_line.h"

namespace murek {
namespace {

// Prefix of every error 101 message; the shown path of the file follows it.
constexpr std::string_view kSystemFileMissing = "システムファイルが見つかりません.\n\r";

// Reads the system path `Path`, unscrambled with the low byte of `key` when given.
bool LoadAt(const std::string& Path, std::optional<int> key, PictureDecoder decode,
            Picture24& Picture) {
  // The reader wants a failure reason, so one is gathered here and dropped; callers see only the
  // bool.
  std::string reason;
  return LoadPictureFile(Mainform->Files().Resolve(Path), key, decode, Picture, reason);
}

}  // namespace

// Decodes into a local picture first, so `into` changes only when the decode and the size check
// both pass. A width of 0 skips the size check entirely, height included; title.bmp, for one, must
// be exactly kScreenWidth x kScreenHeight.
bool LoadSystemBitmap(std::string_view relative, Picture24& into, int width, int height) {
  const std::string path = Mainform->Files().Folder().system + std::string(relative);
  Picture24 picture;
  if (LoadAt(path, std::nullopt, DecodeBmp, picture) &&
      (width == 0 || (picture.Width() == width && picture.Height() == height))) {
    into = std::move(picture);
    return true;
  }
  // A missing file, a failed decode and a wrong size all end here with the same error 101.
  Mainform->Errors().Set(101, std::string(kSystemFileMissing) + Mainform->Files().Shown(path));
  return false;
}

// Which file a placement reads and how it draws it.
struct PlaceKind {
  PictureDecoder decode;
  // A path whose extension matches this under KeywordEquals is read with Mainform->ScrambleKey;
  // any other path is read plain.
  std::string_view scrambledExtension;
  // Error code on a failed read: 302 for both PNG kinds and for JPEG, 304 for BMP.
  int failureCode;
  std::string_view failureMessage;
  // When set, the left half of the picture is drawn through the mask in its right half, and UseKey
  // plays no part.
  bool masked;
};

namespace {

constexpr std::string_view kPngFailed = "PNG : PNG の読み込みに失敗しました . ";
const PlaceKind kPlacePng{DecodePng, ".PNX", 302, kPngFailed, false};
const PlaceKind kPlaceJpeg{DecodeJpeg, ".JPX", 302, "JPEG : JPEG の読み込みに失敗しました . ",
                           false};
const PlaceKind kPlaceBmp{DecodeBmp, ".BMX", 304, "BMP : BMP の読み込みに失敗しました . ", false};
const PlaceKind kPlacePngMasked{DecodePng, ".PNX", 302, kPngFailed, true};

}  // namespace

bool TJFM::LoadPngFile(const std::string& Path, Picture24& Picture) {
  std::string reason;
  return LoadPngToBitmap(Mainform->Files().Resolve(Path), Picture, reason);
}
bool TJFM::LoadPnxFile(const std::string& Path, int Key, Picture24& Picture) {
  std::string reason;
  return LoadScrambledPngToBitmap(Mainform->Files().Resolve(Path), Picture, Key, reason);
}
bool TJFM::LoadJpegFile(const std::string& Path, Picture24& Picture) {
  return LoadAt(Path, std::nullopt, DecodeJpeg, Picture);
}
bool TJFM::LoadJpxFile(const std::string& Path, int Key, Picture24& Picture) {
  return LoadAt(Path, Key, DecodeJpeg, Picture);
}
bool TJFM::LoadBmpFile(const std::string& Path, Picture24& Picture) {
  return LoadAt(Path, std::nullopt, DecodeBmp, Picture);
}
bool TJFM::LoadBmxFile(const std::string& Path, int Key, Picture24& Picture) {
  return LoadAt(Path, Key, DecodeBmp, Picture);
}

// The existence check comes first: a missing file is error 301 and nothing is drawn. A Kind
// outside 1-4 then draws nothing and reports nothing.
void TJFM::PlacePicture(const std::string& Path, int X, int Y, int UseKey, int Kind) {
  if (!Mainform->Files().FileExists(Path)) return ReportMissingPicture(Path);
  switch (Kind) {
    case 1:
      PlacePng(Path, X, Y, UseKey);
      break;
    case 2:
      PlaceJpeg(Path, X, Y, UseKey);
      break;
    case 3:
      PlaceBmp(Path, X, Y, UseKey);
      break;
    case 4:
      PlacePngMasked(Path, X, Y);
      break;
    default:
      break;
  }
}

void TJFM::ReportMissingPicture(const std::string& Path) {
  Mainform->Errors().Set(
      301, Mainform->Files().Shown(Path) + "\n\r\n\rGRAPH : 画像ファイルが見つかりません . ");
}

bool TJFM::PlacePng(const std::string& Path, int X, int Y, int UseKey) {
  return Place(kPlacePng, Path, X, Y, UseKey);
}
bool TJFM::PlaceJpeg(const std::string& Path, int X, int Y, int UseKey) {
  return Place(kPlaceJpeg, Path, X, Y, UseKey);
}
bool TJFM::PlaceBmp(const std::string& Path, int X, int Y, int UseKey) {
  return Place(kPlaceBmp, Path, X, Y, UseKey);
}
// UseKey is passed as 0 only to fill the argument; the masked kind ignores it.
bool TJFM::PlacePngMasked(const std::string& Path, int X, int Y) {
  return Place(kPlacePngMasked, Path, X, Y, 0);
}

// LoadBuffer with LoadedName is a one-entry cache: a path equal to the last one read skips the
// decode and draws the buffer again. A read failure sets the kind's error and returns false before
// anything is drawn.
bool TJFM::Place(const PlaceKind& kind, const std::string& Path, int X, int Y, int UseKey) {
  // The cache is a plain comparison: the same file named in other letter case is read anew.
  if (Path != LoadedName) {
    const bool scrambled = KeywordEquals(FileExtension(Path), kind.scrambledExtension);
    // A failed read leaves the cache as it was: the decoders keep the picture on failure.
    if (!(scrambled ? LoadAt(Path, Mainform->ScrambleKey, kind.decode, LoadBuffer)
                    : LoadAt(Path, std::nullopt, kind.decode, LoadBuffer))) {
      Mainform->Errors().Set(kind.failureCode, Mainform->Files().Shown(Path) + "\n\r\n\r" +
                                                   std::string(kind.failureMessage));
      return false;
    }
    // Set only after a successful read, so a path that failed is tried again on the next call.
    LoadedName = Path;
  }
  Picture24& page = ZDR->BackPage();
  if (kind.masked) {
    // The colour half is Width / 2 wide, and PutMaskedPicture reads the mask that many columns
    // further right. A 201-pixel-wide picture draws columns 0-99 through the mask at 100-199, and
    // column 200 is not read.
    PutMaskedPicture(X, Y, Rect{0, 0, LoadBuffer.Width() / 2, LoadBuffer.Height()}, page,
                     LoadBuffer);
  } else {
    // Only UseKey 1 turns the key on; any other value draws every pixel.
    PutPicture(X, Y, Rect{0, 0, LoadBuffer.Width(), LoadBuffer.Height()}, page, LoadBuffer,
               UseKey == 1);
  }
  return true;
}

// The title goes to the five pictures only when it is exactly screen-sized; otherwise error 101 is
// pending and they keep what they held.
void TJFM::LoadSystemPictures() {
  Picture24 title;
  if (LoadSystemBitmap("system\\title.bmp", title, kScreenWidth, kScreenHeight)) {
    for (Picture24* page : {&ZDR->PageA, &ZDR->PageB, &ZDR->WindowScreen, &WorkBitmap,
                            Mainform->ScreenBitmap.get()}) {
      CopyPicture(*page, title);
    }
  }
  // On failure SelAlpha keeps its previous content, at first the 280x40 picture the constructor
  // made.
  LoadSystemBitmap("system\\SelAlpha.bmp", SelAlpha, kSelAlphaWidth, kSelAlphaHeight);
  ZDR->WindowOpen = 0;
  ZDR->ShownPage = 1;
  // Drops the cache, so the next placement reads its file even when the path is the same as before
  // the reset.
  LoadedName = "NASI";
  ChoiceFade = 0;
  // The window graphic is named without an extension; LoadWindowGraphic gets `found`, while the
  // error reports `window` as built here.
  const std::string window = Mainform->Files().Folder().system + "system\\window";
  std::string found = window;
  if (!ZDR->LoadWindowGraphic(found)) {
    Mainform->Errors().Set(101, std::string(kSystemFileMissing) + Mainform->Files().Shown(window));
  }
}

}  // namespace murek
