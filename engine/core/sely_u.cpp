/*
 * Parses the SELECT block that follows the interpreter's current line into up to nine choice
 * entries, then draws, opens and closes the choice box. Step is called once a tick and drives the
 * work through State. The block is read first, and hidden keyword entries take their keywords from
 * KeywordLines. Then the frame opens over several ticks, or at once when drawing is instant, the
 * box is drawn and input is awaited. From a chosen state the row fades out and the state returns
 * to idle. ParseBlock moves QSN's LineIndex, and the drawing shares JFM's WorkBitmap, ChoiceY and
 * ChoiceFade with Step.
 */
#include "engine/core/sely_u.h"

#include <algorithm>
#include <cstring>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "engine/display/kotodama_u.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "scriptfile/script_file.h"
#include "scriptfile/script_line.h"

namespace murek {
namespace {

// The cell of system\select.bmp that the box's background repeats.
constexpr int kBoxCellWidth = 20;
constexpr int kBoxCellHeight = 12;

// Longest caption text, in bytes: at two bytes a double-byte character that is 21 characters.
constexpr std::size_t kLongestText = 42;
// The last shown entry's row, and the distance between rows.
constexpr int kBottom = 268;
constexpr int kRowPitch = 24;

// substr clamps its length, so a token shorter than the prefix simply fails the test instead of
// throwing.
bool StartsWith(std::string_view token, std::string_view prefix) {
  return token.substr(0, prefix.size()) == prefix;
}

// The end of a file reached before the "}" of a block or a keyword label.
std::string EndOfFileText(std::string_view file, int line) {
  // Serves both the script and the keyword list; the shown line is the index that ran past the
  // last line.
  return Mainform->ShownPlace(file, line) +
         "\n解析がファイルの末端まで達しました. ( SELECT ) .\n"
         "ラベルのあと文を書いていないか、} を定義し忘れています.";
}

// Any token ParseInteger cannot read counts as 0, which the later range checks then judge.
int NumberOf(const std::string& token) { return platform::ParseInteger(token).value_or(0); }

}  // namespace

void TSELECTY::LoadKeywords(const std::string& path) {
  // Errors go to the main window's error sink; the scrambled variant below differs only in the
  // reader and its use of ScrambleKey.
  ReadKeywordList(Mainform->Files(), path, ScriptReader::Plain, Mainform->ScrambleKey, KeywordLines,
                  Mainform->Errors());
}

void TSELECTY::LoadScrambledKeywords(const std::string& path) {
  ReadKeywordList(Mainform->Files(), path, ScriptReader::Scrambled, Mainform->ScrambleKey,
                  KeywordLines, Mainform->Errors());
}

void TSELECTY::LoadKeywordFile(const std::string& path) {
  // Checks the extension only; the content is not inspected.
  if (IsScrambledName(path, kKeywordListExtensions)) {
    LoadScrambledKeywords(path);
  } else {
    LoadKeywords(path);
  }
}

// KeywordLines, KeywordFile and ResultFlag survive a reset; default entries make ShownCount 0.
void TSELECTY::Reset() {
  State = kStateIdle;
  WantIme = 0;
  Chosen = 0;
  Entries.fill(TChoiceEntry{});
}

// Walks the lines after the SELECT line and sorts them by first byte. A line starting with '#' is
// a numbered entry: value, then caption. A '!' line is free text: string flag, caption, then
// length. A '$' line is a keyword entry: value, caption, seen flag, then label. Any other
// non-comment line is passed over without taking an entry.
int TSELECTY::ParseBlock() {
  TQSN& qsn = *QSN;
  TMainform& form = *Mainform;
  EntryCount = 1;
  NumberCount = 1;
  TokenList tokens;
  // Reports the current line and its first token; LineIndex is left on the faulty line.
  const auto fail = [&](std::string_view message) {
    ErrorText = form.ShownPlace(qsn.FileName, qsn.LineIndex) + "\n" + tokens[0] + "\n\n" +
                std::string(message);
    return -1;
  };
  for (;;) {
    // Pre-increment: the first line read is the one after SELECT, and an error leaves the index on
    // the line it names.
    ++qsn.LineIndex;
    const auto index = static_cast<std::size_t>(qsn.LineIndex);
    if (index >= qsn.Lines.size()) {
      ErrorText = EndOfFileText(qsn.FileName, qsn.LineIndex);
      return -1;
    }
    SplitScriptLine(qsn.Lines[index], tokens);
    const std::string& first = tokens[0];
    if (StartsWith(first, "}")) {
      ++qsn.LineIndex;
      return 1;
    }
    if (StartsWith(first, "//")) continue;
    // Tested before the kind, so after nine entries any further line except a comment or "}"
    // fails. With EntryCount at 10 the tenth entry line is refused.
    if (EntryCount > kEntryCount) return fail("選択定義出来る数(9)をこえています( SELECT ) .");
    // The length limit applies to every kind that has a third token.
    if (tokens.size() >= 3 && tokens[2].size() > kLongestText) {
      return fail("表示選択文字が長すぎます .");
    }
    const char kind = first.empty() ? '\0' : first[0];
    const std::size_t needed = kind == '#' ? 3 : kind == '!' ? 4 : kind == '$' ? 5 : 0;
    if (tokens.size() < needed) return fail("引数が足りません( SELECT ) .");
    TChoiceEntry& entry = Entries[static_cast<std::size_t>(EntryCount)];
    // Gives the entry the next display number and stores its half- and full-width digits in
    // keyword slots 1 and 2, so typing either picks it. Free-text and unseen keyword entries take
    // no number. For "#", "!", "#" the numbers are 1, none and 2, and NumberRow(2) finds entry 3.
    const auto number = [&] {
      const auto& [half, full] = ChoiceDigits[static_cast<std::size_t>(NumberCount)];
      entry.Keywords[1] = half;
      entry.Keywords[2] = full;
      ++NumberCount;
      return std::string(full);
    };
    switch (kind) {
      case '#':
        entry.Caption = number() + "：" + tokens[2];
        entry.Value = NumberOf(tokens[1]);
        break;
      case '!': {
        if (form.nm_resIMEON.Checked()) WantIme = 1;
        entry.Caption = "◆：" + tokens[2];
        const int flag = NumberOf(tokens[1]);
        if (!TMainform::IsFlagIndex(flag)) {
          return fail("代入先文字フラグが範囲を超えています( SELECT ).");
        }
        entry.Value = flag;
        const int longest = NumberOf(tokens[3]);
        if (longest < 1 || longest > 30) return fail("代入文字数の範囲を超えています( SELECT ).");
        entry.MaxChars = longest;
        break;
      }
      case '$': {
        const int seen = NumberOf(tokens[3]);
        if (!TMainform::IsMessageFlagIndex(seen)) {
          return fail("代入先数字フラグが範囲を超えています( SELECT ).");
        }
        entry.SeenFlag = seen;
        int firstSlot = 1;
        // A seen keyword entry is shown and numbered, so its own keywords start at slot 3 after
        // the two digits. An unseen one is hidden as "MADA" with keywords from slot 1.
        if (form.MessageFlags[static_cast<std::size_t>(seen)] == 1) {
          entry.Caption = number() + "◇" + tokens[2];
          firstSlot = 3;
        } else {
          entry.Caption = "MADA";
        }
        entry.Value = NumberOf(tokens[1]);
        // ReadKeywords fills Entries[EntryCount], the entry being built here, so it must run
        // before the increment below.
        if (ReadKeywords(tokens[4], firstSlot) == -1) return -1;
        break;
      }
      default:
        // continue skips the increment, so the next entry reuses this slot.
        continue;
    }
    ++EntryCount;
  }
}

// Reads only the first token of each line after the label line, skipping comments, up to "}".
// Filling slot 32 raises the error, so a successful read uses at most slot 31: 31 keywords from
// slot 1, or 29 from slot 3.
int TSELECTY::ReadKeywords(std::string_view Label, int FirstSlot) {
  int index = FindLabelLine(KeywordLines, Label);
  if (index < 0) {
    ErrorText = Mainform->Files().Shown(KeywordFile) + "\n" + std::string(Label) + "\n\n" +
                "True Keyword List のラベルが見つかりません( SELECT ) .";
    return -1;
  }
  TChoiceEntry& entry = Entries[static_cast<std::size_t>(EntryCount)];
  int slot = FirstSlot;
  std::string token;
  for (;;) {
    ++index;
    if (static_cast<std::size_t>(index) >= KeywordLines.size()) {
      ErrorText = EndOfFileText(KeywordFile, index);
      return -1;
    }
    FirstScriptToken(KeywordLines[static_cast<std::size_t>(index)], token);
    if (StartsWith(token, "}")) return 1;
    if (StartsWith(token, "//")) continue;
    entry.Keywords[static_cast<std::size_t>(slot)] = token;
    if (++slot > TChoiceEntry::kKeywordSlots) {
      ErrorText = Mainform->ShownPlace(KeywordFile, index) + "\n" +
                  "キーワードに定義できる数の上限をこえています.";
      return -1;
    }
  }
}

int TSELECTY::ShownCount() const {
  // Starts at 1 because index 0 is never used.
  return static_cast<int>(std::count_if(Entries.begin() + 1, Entries.end(),
                                        [](const TChoiceEntry& entry) { return entry.Shown(); }));
}

// Counts the shown entries from `entry` to the end, itself included, and stacks them up from the
// bottom. With below = 1 the row is 268+24-24 = 268; one more shown entry after it gives 244.
int TSELECTY::EntryRow(int entry) const {
  const auto below = std::count_if(Entries.begin() + entry, Entries.end(),
                                   [](const TChoiceEntry& e) { return e.Shown(); });
  return kBottom + kRowPitch - kRowPitch * static_cast<int>(below);
}

int TSELECTY::NumberRow(int number) const {
  // Matches on the half-width digit in slot 1; hidden entries are excluded by Shown, whatever
  // their first keyword is. Falls back to kBottom when no shown entry has the number.
  const std::string_view digit = ChoiceDigits[static_cast<std::size_t>(number)].first;
  for (int n = 1; n <= kEntryCount; ++n) {
    const TChoiceEntry& entry = Entries[static_cast<std::size_t>(n)];
    if (entry.Shown() && entry.Keywords[1] == digit) return EntryRow(n);
  }
  return kBottom;
}

bool TSELECTY::IsAllDoubleByte(std::string_view Text) {
  // Steps two bytes at a time; a lead byte in the last position has no trail and fails. Empty text
  // gives true. Trail bytes are not checked.
  for (std::size_t at = 0; at < Text.size(); at += 2) {
    if (!platform::IsLeadByte(static_cast<unsigned char>(Text[at])) || at + 1 == Text.size()) {
      return false;
    }
  }
  return true;
}

void TSELECTY::AnimateOpen() {
  TJFM& jfm = *JFM;
  const Picture24& parts = ZDR->SelectPicture;
  // Top of the first shown entry's row; with three shown entries 268-48 = 220.
  const int top = kBottom - kRowPitch * (ShownCount() - 1);
  // Two steps per tick. The top line grows left from x 440 and the bottom line at 286 grows right
  // from 180, while dots at x 180 and 460 grow inward vertically. After the tick with OpenStep 14
  // it reaches 16, past 15, so steps 0-15 take eight ticks.
  for (const int k : {OpenStep, OpenStep + 1}) {
    jfm.DrawToScreen(440 - 20 * k, top, Rect{0, 0, 20, 2}, parts, false);
    jfm.DrawToScreen(180 + 20 * k, 286, Rect{0, 0, 20, 2}, parts, false);
    for (const auto& [x, y] :
         {std::pair{180, top + k}, {180, 286 - k}, {460, top + k}, {460, 286 - k}}) {
      jfm.DrawToScreen(x, y, Rect{0, 0, 2, 1}, parts, false);
    }
  }
  OpenStep += 2;
  if (OpenStep > 15) State = kStateDrawBox;
}

void TSELECTY::DrawBox() {
  TJFM& jfm = *JFM;
  Picture24& work = jfm.WorkBitmap;
  const TJFM::BasePicture base(work);
  const TJFM::OverlayPicture parts(ZDR->SelectPicture);
  const int shown = ShownCount();
  const Picture24& cell = ZDR->SelectPicture;
  if (cell.Width() >= kBoxCellWidth && cell.Height() >= kBoxCellHeight) {
    // A row of the box's 16 cells blends as one strip: the same pixels, in 19 calls, not 304.
    Picture24 strip(16 * kBoxCellWidth, kBoxCellHeight, kUninitialised);
    for (int y = 0; y < kBoxCellHeight; ++y) {
      for (int j = 0; j < 16; ++j) {
        // Three bytes a pixel: each row of the strip is 16 copies of the cell's row.
        std::memcpy(strip.Row(y) + 3 * kBoxCellWidth * j, cell.Row(y), 3 * kBoxCellWidth);
      }
    }
    // 2*shown+1 rows of height 12 upward from y 280; with three shown entries 7 rows, the top at
    // 208.
    for (int i = 0; i <= 2 * shown; ++i) {
      jfm.BlendInto(work, base, 160, 280 - kBoxCellHeight * i,
                    Rect{0, 0, strip.Width(), kBoxCellHeight}, TJFM::OverlayPicture(strip), 7);
    }
  } else {
    for (int i = 0; i <= 2 * shown; ++i) {
      for (int j = 0; j < 16; ++j) {
        jfm.BlendInto(work, base, 160 + kBoxCellWidth * j, 280 - kBoxCellHeight * i,
                      Rect{0, 0, kBoxCellWidth, kBoxCellHeight}, parts, 7);
      }
    }
  }
  jfm.CopyToScreen(work);
  // Each shown entry gets its 280x20 part blended into the work picture, copied to the screen, and
  // then its caption.
  for (int n = kEntryCount; n >= 1; --n) {
    const TChoiceEntry& entry = Entries[static_cast<std::size_t>(n)];
    if (!entry.Shown()) continue;
    const int y = EntryRow(n);
    jfm.BlendInto(work, base, 180, y, Rect{0, 0, 280, 20}, parts, 7);
    jfm.DrawToScreen(180, y, Rect{180, y, 460, y + 20}, work, false);
    DrawCaption(180, y, entry.Caption);
  }
}

void TSELECTY::DrawCaption(int X, int Y, std::string_view Caption) {
  int pen = X;
  for (std::size_t at = 0; at < Caption.size(); ++at) {
    const auto lead = static_cast<unsigned char>(Caption[at]);
    // Single-byte characters, and a lead byte with no trail, only advance the pen by 10 pixels
    // without drawing.
    if (!platform::IsLeadByte(lead) || at + 1 == Caption.size()) {
      pen += 10;
      continue;
    }
    const auto trail = static_cast<unsigned char>(Caption[++at]);
    // The glyph sheet holds 20-pixel cells, with the row from the lead byte and the column from
    // the trail byte. Lead 0x82 with trail 0x50 reads row 1, column 16: source x 320, y 20.
    const int row = lead <= 0x9F ? lead - 0x81 : lead - 0xC1;
    KOTO->DrawGlyph(pen, Y, 20 * (trail - 0x40), 20 * row, 255, 255, 80);
    pen += 20;
  }
}

int TSELECTY::Step() {
  TMainform& form = *Mainform;
  TJFM& jfm = *JFM;
  TZDR& zdr = *ZDR;
  // Instant when the dot-drawing menu is checked, or when the section is seen and the fast menu is
  // checked.
  const bool instant = form.mn_DrawDot.Checked() || zdr.SeenAndFast();
  // States fall through within one call: reading the block goes straight on to opening or drawing
  // in the same tick.
  if (State == kStateReadBlock) {
    Reset();
    if (ParseBlock() == -1) return -1;
    form.ClearSeenMarks();
    jfm.CopyScreenTo(jfm.WorkBitmap);
    OpenStep = 0;
    State = instant ? kStateDrawBox : kStateOpening;
  }
  const Rect band{0, 0, 320, 20};
  if (State == kStateChosenEntry) {
    form.ReleasePointer();
    // Saves the chosen 320x20 row into the work picture's corner and restores the window screen.
    // It then blends the row back at weight 16 so the fade starts from it.
    jfm.CopyFromScreen(0, 0, Rect{160, jfm.ChoiceY, 480, jfm.ChoiceY + 20}, jfm.WorkBitmap, false);
    jfm.CopyToScreen(zdr.WindowScreen);
    jfm.BlendRectToScreen(TJFM::BasePicture(zdr.WindowScreen), 160, jfm.ChoiceY, band,
                          TJFM::OverlayPicture(jfm.WorkBitmap), 16);
    jfm.ChoiceFade = 1;
    // Only a shown-entry choice writes a value here; the hidden path below leaves the flag alone.
    form.NumberFlags[static_cast<std::size_t>(ResultFlag)] =
        Entries[static_cast<std::size_t>(Chosen)].Value;
    State = kStateClosing;
  }
  if (State == kStateChosenHidden) {
    form.ReleasePointer();
    jfm.ChoiceY = 290;
    // Two 160-wide copies of the seen mark make the 320-wide band the fade uses, at a fixed
    // ChoiceY of 290.
    for (const int x : {0, 160}) {
      jfm.PutPicture(x, 0, Rect{0, 0, 160, 20}, jfm.WorkBitmap, zdr.SeenMark, false);
    }
    jfm.CopyToScreen(zdr.WindowScreen);
    jfm.BlendRectToScreen(TJFM::BasePicture(zdr.WindowScreen), 160, jfm.ChoiceY, band,
                          TJFM::OverlayPicture(jfm.WorkBitmap), 16);
    jfm.ChoiceFade = 1;
    State = kStateClosing;
  }
  if (State == kStateClosing) {
    // 99 then the increment gives 100, past 25, so an instant choice closes in this call.
    if (instant) jfm.ChoiceFade = 99;
    ++jfm.ChoiceFade;
    // From 1 the fade takes ticks 2-25. Blending starts at 9 with weight 25-ChoiceFade, from 16
    // down to 0, so rows 2-8 only wait.
    if (jfm.ChoiceFade > 25) {
      jfm.CopyToScreen(zdr.WindowScreen);
      KOTO->Reset();
      KOTO->HomeCursor();
      form.YieldNow = 1;
      jfm.ChoiceFade = 0;
      State = kStateIdle;
      form.FlushInput();
    } else {
      if (jfm.ChoiceFade >= 9) {
        jfm.BlendRectToScreen(TJFM::BasePicture(zdr.WindowScreen), 160, jfm.ChoiceY, band,
                              TJFM::OverlayPicture(jfm.WorkBitmap), 25 - jfm.ChoiceFade);
      }
      form.YieldNow = 1;
    }
  }
  if (State == kStateOpening) AnimateOpen();
  if (State == kStateDrawBox) {
    // The screen would first take the work picture, which the box's background then
    // replaces whole: only that second copy is made. The work picture then takes the
    // finished box: the screen differs from it only from the background's top down, where
    // the captions may reach the right edge.
    DrawBox();
    // Top of the background, 268+12-24*shown; with three shown 208, the same as DrawBox's top
    // strip. The copy reaches down to 292.
    const int top = kBottom + 12 - kRowPitch * ShownCount();
    jfm.CopyFromScreen(0, top, Rect{0, top, kScreenWidth, kBottom + kRowPitch}, jfm.WorkBitmap,
                       false);
    Cursor = 0;
    // NumberCount ends one past the last number given, so this is how many display numbers were
    // assigned.
    NumberedCount = NumberCount - 1;
    form.OpenChoiceInput(WantIme == 1);
    State = kStateWaiting;
  }
  return 1;
}

}  // namespace murek
