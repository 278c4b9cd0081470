/*
 * Types the lines of a message block into the message window, handling one character or one code
 * for each call. Step either fetches the next script line with NextLine or handles the byte at
 * CharPos with DrawNextChar. That byte is either typed by TypeCharacter, as a two-byte glyph drawn
 * from the font sheet with a black shadow, or run by RunCode as a one-byte code. A code may break
 * the line, start a wait, change colour or speed, draw a custom glyph, or rewrite the current line
 * in ZDR with flag text. The cursor, CharPos, HangState and TickCount are shared across calls, and
 * Mainform's YieldNow and FrameCharCount decide how many characters are typed before control goes
 * back.
 */
#include "engine/display/kotodama_u.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "engine/core/enzan_u.h"
#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "media/glyph_row.h"
#include "platform/ini_file.h"
#include "scriptfile/script_line.h"

namespace murek {
namespace {

// The cursor advances by this cell size for each character, and it also sets the size of each cell
// in the font, custom glyph and icon sheets.
constexpr int kCell = kGlyphSize;
constexpr int kLineHeight = 30;

// Characters that may not start a line, as lead and trail byte: some of them have more than
// one Unicode spelling, so they are kept as bytes.
constexpr std::array<std::uint16_t, 38> kNoStart = {
    0x82C1, 0x8362, 0x8158, 0x8154, 0x8163, 0x815C, 0x8141, 0x8142, 0x8144, 0x8143,
    0x8160, 0x815B, 0x8149, 0x8176, 0x8178, 0x8148, 0x816A, 0x8184, 0x829F, 0x82A1,
    0x82A3, 0x82A5, 0x82A7, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8395, 0x8396,
    0x82E1, 0x82E3, 0x82E5, 0x8383, 0x8385, 0x8387, 0x82EC, 0x838E};
// Characters that may not end a line.
constexpr std::array<std::uint16_t, 4> kNoEnd = {0x8175, 0x8177, 0x8169, 0x8183};

bool Contains(const auto& table, std::uint16_t character) {
  return std::find(table.begin(), table.end(), character) != table.end();
}

// Bytes in these two ranges begin a two-byte character; any other byte is handled on its own as a
// code.
bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Cursor sums are taken wide and stored clamped, so that no text area or chain of breaks
// can overflow them.
int Clamped(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// GlyphColour takes blue, green, red in that order, so the arguments are reversed here, and the
// casts keep only the low eight bits of each.
GlyphColour ColourOf(int R, int G, int B) {
  return {static_cast<std::uint8_t>(B), static_cast<std::uint8_t>(G), static_cast<std::uint8_t>(R)};
}

// The sum is taken wide, so a window near INT_MAX cannot overflow it.
long long RightEdge(const TZDR& zdr) {
  return static_cast<long long>(zdr.WindowX) + zdr.WindowWidth;
}

}  // namespace

// Sets colour back to white and clears line and wait state, but leaves the cursor alone;
// HomeCursor places that.
void TKOTO::Reset() {
  Mainform->FrameCharCount = 0;
  CharPos = 0;
  LineActive = 0;
  WaitState = kWaitNone;
  ColorR = ColorG = ColorB = 255;
  ZDR->LinesModified = 0;
}

// The cursor starts 20 pixels in from the window's top-left corner, with no indent and no hang.
void TKOTO::HomeCursor() {
  CursorX = Clamped(ZDR->WindowX + 20LL);
  CursorY = Clamped(ZDR->WindowY + 20LL);
  HangState = kHangNone;
  ZDR->Indent = 0;
  Mainform->FrameCharCount = 0;
}

void TKOTO::Step() {
  if (LineActive == 1) {
    DrawNextChar();
  } else {
    NextLine();
  }
}

// LineIndex is advanced before the read, so each call looks at the line after the current one; on
// error 401 LineActive stays 0.
void TKOTO::NextLine() {
  TZDR& zdr = *ZDR;
  CharPos = 0;
  insertions_ = 0;
  ++zdr.LineIndex;
  if (static_cast<std::size_t>(zdr.LineIndex) >= zdr.Lines.size()) {
    Fail(401,
         "解析がファイルの末端まで達しました. ( PELOR@WIN ) .\n\r"
         "@WIN のあと文を書いていないか、｝ を定義し忘れています .");
    return;
  }
  SplitScriptLine(zdr.Lines[static_cast<std::size_t>(zdr.LineIndex)], Tokens);
  // A line with no tokens is treated as a comment, so it is passed over and the next Step fetches
  // again.
  if (Tokens.empty()) Tokens.push_back("//");
  // A closing brace ends the block: the index moves past it and the main form's phase changes,
  // while LineActive stays 0.
  if (Tokens[0].starts_with("}")) {
    ++zdr.LineIndex;
    Mainform->Phase = TMainform::kPhasePelor;
  } else if (!Tokens[0].starts_with("//")) {
    LineActive = 1;
  }
}

void TKOTO::Fail(int code, std::string_view message) {
  Mainform->Errors().Set(
      code, Mainform->ShownPlace(ZDR->FileName, ZDR->LineIndex) + "\n" + std::string(message));
}

void TKOTO::DrawNextChar() {
  if (TickCount < INT_MAX) ++TickCount;
  // TickCount must pass Speed before a character is drawn; with Speed 3, calls 1 to 3 only yield
  // and call 4 draws. Seen-and-fast text uses -1, so every call draws.
  const int limit = ZDR->SeenAndFast() ? -1 : Speed;
  if (TickCount <= limit) {
    Mainform->YieldNow = 1;
    return;
  }
  // The index is kept so that the line can be read again after a code has replaced it.
  const auto index = static_cast<std::size_t>(ZDR->LineIndex);
  std::string_view line = ZDR->Lines[index];
  const auto at = static_cast<std::size_t>(CharPos);
  if (at < line.size()) {
    // A lead byte that ends its line has no character to make: it is passed over.
    if (IsLeadByte(static_cast<unsigned char>(line[at])) && at + 1 < line.size()) {
      TypeCharacter(line);
    } else {
      // CharPos moves past the code byte first, so Between searches from the byte after it.
      ++CharPos;
      // After a failed code LineActive is left set and the line stays where it is.
      if (!RunCode(line[at], line)) return;
    }
  }
  // A code may have rewritten the line.
  if (static_cast<std::size_t>(CharPos) >= ZDR->Lines[index].size()) LineActive = 0;
}

void TKOTO::TypeCharacter(std::string_view line) {
  TZDR& zdr = *ZDR;
  const auto at = static_cast<std::size_t>(CharPos);
  const auto lead = static_cast<unsigned char>(line[at]);
  const auto trail = static_cast<unsigned char>(line[at + 1]);
  // Lead and trail are joined into one value so they can be looked up in the two line-break
  // tables.
  const auto character = static_cast<std::uint16_t>(lead << 8 | trail);
  const long long right = RightEdge(zdr);
  // The cursor is within 40 pixels of the right edge. A no-start character with no hang under way
  // is marked Pending: it is drawn on this line and the state becomes Done. The next character
  // then finds Done and starts a new line, which resets the state to None. A second no-start
  // character therefore never hangs.
  if (CursorX + 20LL >= right - 20) {
    if (HangState == kHangNone && Contains(kNoStart, character)) HangState = kHangPending;
    if (HangState == kHangNone || HangState == kHangDone) StartNewLine();
    if (HangState == kHangPending) HangState = kHangDone;
  } else if (CursorX + 20LL >= right - 40 && Contains(kNoEnd, character)) {
    StartNewLine();
  }
  // Sheet row and column come from the two bytes: lead 0x82 with trail 0x50 gives row 1 and column
  // 16. Lead bytes from 0xE0 continue from row 31.
  const int row = lead <= 0x9F ? lead - 0x81 : lead - 0xC1;
  const int cellX = kCell * (trail - 0x40);
  const int cellY = kCell * row;
  // The shadow is drawn first, one cell offset down and right, and the coloured glyph over it.
  DrawGlyph(Clamped(CursorX + 2LL), Clamped(CursorY + 1LL), cellX, cellY, 0, 0, 0);
  DrawGlyph(CursorX, CursorY, cellX, cellY, ColorR, ColorG, ColorB);
  CharPos += 2;
  CursorX = Clamped(CursorX + static_cast<long long>(kCell));
  TickCount = 0;
  YieldAfterCharacter();
  // The history gets the two raw bytes of the character.
  Mainform->AppendHistory(line.substr(at, 2));
  TestPageFull();
}

// When Speed is negative YieldNow is never set here, so a whole line is typed in one call. When
// Speed is 0, characters come in batches: FrameCharCount 0 lets the next character follow at once,
// and at 1 the count is reset and the call yields, giving two characters. With mn_DrawDot checked
// the threshold is 4, giving six.
void TKOTO::YieldAfterCharacter() {
  TMainform& form = *Mainform;
  if (Speed >= 0) form.YieldNow = 1;
  if (ZDR->SeenAndFast()) form.YieldNow = 0;
  if (Speed != 0) return;
  if (form.FrameCharCount <= (form.mn_DrawDot.Checked() ? 4 : 0)) {
    ++form.FrameCharCount;
    form.YieldNow = 0;
  } else {
    form.FrameCharCount = 0;
  }
}

void TKOTO::TestPageFull() {
  // The page wait starts once a typed character leaves the cursor within 20 pixels of the window's
  // bottom.
  if (CursorY >= static_cast<long long>(ZDR->WindowY) + ZDR->WindowHeight - 20) {
    StartWait(kWaitPage);
    Mainform->NewHistoryLine();
  }
}

void TKOTO::StartNewLine() {
  // A new line starts at the window's left, plus the indent set by '+', plus a 20-pixel margin.
  CursorX = Clamped(static_cast<long long>(ZDR->WindowX) + ZDR->Indent + 20);
  CursorY = Clamped(CursorY + static_cast<long long>(kLineHeight));
  HangState = kHangNone;
}

void TKOTO::StartWait(int kind) {
  Mainform->FrameCharCount = 0;
  // Both counters are reset so each wait's icon starts at its first frame and the idle icon waits
  // its full time again.
  IconFrame = 0;
  IdleFrames = 0;
  WaitState = kind;
  Mainform->YieldNow = 1;
}

bool TKOTO::RunCode(char code, std::string_view line) {
  TMainform& form = *Mainform;
  TZDR& zdr = *ZDR;
  std::string_view between;
  std::size_t end = 0;
  switch (code) {
    case '<':
      StartNewLine();
      form.NewHistoryLine();
      return true;
    case '#':
      StartWait(kWaitPage);
      form.NewHistoryLine();
      return true;
    case '>':
      StartWait(kWaitClick);
      return true;
    case '&': {
      // LinesModified is set before parsing, so it is set even when the code then fails.
      zdr.LinesModified = 1;
      if (!Between(line, '&', 402, "数字フラグ「 && 」が「 && 」で閉じていません.", between, end)) {
        return false;
      }
      const int n = platform::ParseInteger(between).value_or(-1);
      if (!TMainform::IsFlagIndex(n)) {
        Fail(403, "数字フラグ「 && 」と「 && 」の間が数字ではないか、範囲(1-256)を越えています.");
        return false;
      }
      // Flag n's number goes in as full-width digits after the closing '&'. A value that is not a
      // number becomes -1 and fails IsFlagIndex.
      return InsertFlagText(line, end, NumberToWide(form.NumberFlags[static_cast<std::size_t>(n)]));
    }
    case '$': {
      zdr.LinesModified = 1;
      if (!Between(line, '$', 404, "文字フラグ「 $ 」が「 $ 」で閉じていません.", between, end)) {
        return false;
      }
      const int n = platform::ParseInteger(between).value_or(-1);
      if (!TMainform::IsFlagIndex(n)) {
        Fail(405, "文字フラグ「 $ 」と「 $ 」の間が数字ではないか、範囲(1-256)を越えています.");
        return false;
      }
      return InsertFlagText(line, end, form.StringFlags[static_cast<std::size_t>(n)]);
    }
    case '*':
      zdr.LinesModified = 1;
      return SetColour(line);
    case '!':
      form.PlaySound("effect");
      return true;
    case '@':
      zdr.LinesModified = 1;
      return TypeGaiji(line);
    case '_':
      zdr.LinesModified = 1;
      if (!Between(line, '_', 413, "メッセージスピード指定「 _ 」が「 _ 」で閉じていません .",
                   between, end)) {
        return false;
      }
      // A value that is not a number sets Speed to 0, the batched speed.
      Speed = platform::ParseInteger(between).value_or(0);
      TickCount = 0;
      CharPos = static_cast<int>(end + 1);
      return true;
    case '+': {
      // '+' toggles: a set indent is cleared, otherwise one is taken from the cursor's current
      // position.
      if (zdr.Indent > 0) {
        zdr.Indent = 0;
        return true;
      }
      // As the system has it: an area-relative indent compared with a screen column.
      long long indent = static_cast<long long>(CursorX) - zdr.WindowX - 20;
      if (indent >= RightEdge(zdr) - 40) indent -= 20;
      zdr.Indent = Clamped(indent);
      return true;
    }
    default:
      // Any other single byte, ASCII text among them, is passed over and nothing is drawn.
      return true;
  }
}

bool TKOTO::Between(std::string_view line, char closing, int missing, std::string_view message,
                    std::string_view& between, std::size_t& end) {
  const auto from = static_cast<std::size_t>(CharPos);
  // The search starts at CharPos, just past the opening byte; when the closing byte follows at
  // once, `between` is empty.
  end = line.find(closing, from);
  if (end == std::string_view::npos) {
    Fail(missing, message);
    return false;
  }
  between = line.substr(from, end - from);
  return true;
}

bool TKOTO::InsertFlagText(std::string_view line, std::size_t end, const std::string& text) {
  // insertions_ is reset by NextLine, so the limit applies to each line.
  if (insertions_ >= kInsertionLimit) {
    Fail(1, "PELOR : フラグの文字の差し込みが一行で千回を越えました . ");
    return false;
  }
  ++insertions_;
  // The copy keeps everything up to the closing byte, so the code is not run again. For "&3&b"
  // typed from 0, end is 2 and the text goes between "&3&" and "b". It is built in full before
  // RewriteLine replaces the line that `line` views.
  std::string rewritten(line.substr(0, end + 1));
  rewritten += text;
  rewritten += line.substr(end + 1);
  ZDR->RewriteLine(static_cast<std::size_t>(ZDR->LineIndex), rewritten);
  // CharPos lands on the start of the inserted text, so it is typed next.
  CharPos = static_cast<int>(end + 1);
  return true;
}

bool TKOTO::SetColour(std::string_view line) {
  std::string_view between;
  std::size_t end = 0;
  if (!Between(line, '*', 406, "FONT COLOR 指定「 * 」が「 * 」で閉じていません.", between, end)) {
    return false;
  }
  if (between.size() != 6) {
    Fail(407, "色の指定は *RRGGBB* の16進数にして下さい.");
    return false;
  }
  struct Component {
    int& value;
    int code;
    std::string_view message;
  };
  const std::array<Component, 3> components = {{
      {ColorR, 408, "文字色赤(R)が範囲(0-255)を越えています."},
      {ColorG, 409, "文字色緑(G)が範囲(0-255)を越えています."},
      {ColorB, 410, "文字色青(B)が範囲(0-255)を越えています."},
  }};
  // Each pair read as the integer rule's hexadecimal form.
  std::string pair = "$00";
  for (std::size_t i = 0; i < components.size(); ++i) {
    // "FF8000" gives "$FF", "$80" and "$00", read as 255, 128 and 0. Components are set as they
    // are read, so a failure on G leaves the new R in place.
    pair.replace(1, 2, between.substr(2 * i, 2));
    const std::optional<std::int32_t> value = platform::ParseInteger(pair);
    if (!value) {
      Fail(components[i].code, components[i].message);
      return false;
    }
    components[i].value = *value;
  }
  CharPos = static_cast<int>(end + 1);
  return true;
}

bool TKOTO::TypeGaiji(std::string_view line) {
  std::string_view between;
  std::size_t end = 0;
  if (!Between(line, '@', 411, "数字「 @ 」が「 @ 」で閉じていません.", between, end)) {
    return false;
  }
  const std::optional<std::int32_t> number = platform::ParseInteger(between);
  if (!number || *number < 0 || *number > 99) {
    Fail(412, "数字「 @ 」と「 @ 」の間が数字ではないか、範囲(0-99)外です .");
    return false;
  }
  // The shadow here is offset 2 down, where the font glyph's is offset 1.
  DrawGaiji(Clamped(CursorX + 2LL), Clamped(CursorY + 2LL), 0, 0, 0, *number);
  DrawGaiji(CursorX, CursorY, ColorR, ColorG, ColorB, *number);
  CursorX = Clamped(CursorX + static_cast<long long>(kCell));
  TickCount = 0;
  YieldAfterCharacter();
  Mainform->AppendHistory("(外字" + std::to_string(*number) + ")");
  CharPos = static_cast<int>(end + 1);
  // The wrap check comes after the glyph is drawn, so a custom glyph never hangs and the next
  // character starts the new line.
  if (CursorX + 20LL >= RightEdge(*ZDR) - 20) StartNewLine();
  TestPageFull();
  return true;
}

void TKOTO::DrawGlyph(int X, int Y, int CellX, int CellY, int R, int G, int B) {
  BlendGlyph(*Mainform->ScreenBitmap, X, Y, ZDR->FontBitmap, CellX, CellY, ColourOf(R, G, B));
}

void TKOTO::DrawGaiji(int X, int Y, int R, int G, int B, int Number) {
  // The sheet holds ten glyphs a row: glyph 37 is column 7, row 3.
  BlendGlyph(*Mainform->ScreenBitmap, X, Y, ZDR->GaijiBitmap, kCell * (Number % 10),
             kCell * (Number / 10), ColourOf(R, G, B));
}

std::string TKOTO::NumberToWide(int Number) { return TENZAN::ToFullWidth(std::to_string(Number)); }

void TKOTO::AnimateWaitIcon() {
  if (IdleFrames < INT_MAX) ++IdleFrames;
  // After 1800 idle ticks the idle icon takes over from either wait icon. Its 240-tick cycle
  // divided by 30 gives 8 frames.
  if (IdleFrames > kCafeAfterTicks) {
    if (++IconFrame >= 240) IconFrame = 0;
    DrawCafeIcon();
    return;
  }
  if (WaitState == kWaitClick) {
    // The click icon cycles 32 ticks divided by 4, and the page icon 80 divided by 10, so both
    // show frames 0 to 7.
    if (++IconFrame >= 32) IconFrame = 0;
    DrawNextIcon();
  } else {
    if (++IconFrame >= 80) IconFrame = 0;
    DrawPageIcon();
  }
}

void TKOTO::DrawNextIcon() { DrawIcon(ZDR->NextIcon, IconFrame / 4); }
void TKOTO::DrawPageIcon() { DrawIcon(ZDR->PageIcon, IconFrame / 10); }
void TKOTO::DrawCafeIcon() { DrawIcon(ZDR->CafeIcon, IconFrame / 30); }

void TKOTO::DrawIcon(const Picture24& strip, int frame) {
  // The frame's cell is taken from a horizontal strip and drawn 2 pixels right and down of the
  // cursor, the square EraseWaitIcon restores.
  JFM->DrawToScreen(Clamped(CursorX + 2LL), Clamped(CursorY + 2LL),
                    Rect{kCell * frame, 0, kCell * (frame + 1), kCell}, strip, false);
}

void TKOTO::EraseWaitIcon() {
  const long long x = CursorX + 2LL;
  const long long y = CursorY + 2LL;
  // Off the screen there is nothing to erase, and the square's corners stay in range.
  if (x <= -kCell || y <= -kCell || x >= kScreenWidth || y >= kScreenHeight) return;
  const Rect square{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + kCell,
                    static_cast<int>(y) + kCell};
  // The window's own picture is copied back over the icon square, so the text behind it comes
  // back.
  JFM->DrawToScreen(square.Left, square.Top, square, ZDR->WindowScreen, false);
}

}  // namespace murek
