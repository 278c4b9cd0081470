// The message text renderer, run by the real main loop on a section that opens the window
// and types a message block, or step by step on a block of lines set in place.
#include "engine/display/kotodama_u.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/zdr_u.h"
#include "support/engine_harness.h"
#include "support/picture_checks.h"
#include "support/script_text.h"

namespace murek {
namespace {

using test::Repeat;

using test::At;

// The text area of these tests: 440 wide from x 100 (R = 540), 400 high from y 20, so a row
// holds 19 characters from x 120, and the page is full at row y 400.
constexpr std::string_view kArea = "@WIN_XY 100 20 440 400";

// Every error's message, byte for byte.
constexpr std::string_view kEndOfFile =
    "解析がファイルの末端まで達しました. ( PELOR@WIN ) .\n\r"
    "@WIN のあと文を書いていないか、｝ を定義し忘れています .";

// The glyph blend of one byte by its definition.
int Blend(int old, int coverage, int colour) {
  if (coverage == 0) return old;
  const int a = 16 * std::min(coverage, 15) + 15;
  return ((255 - a) * old + a * colour) / 256;
}

// The cell of a harness sheet whose top-left corner is (cellX, cellY) blended into
// `picture` at (x, y) in (r, g, b), clipped to the picture.
void BlendCell(Picture24& picture, int x, int y, int cellX, int cellY, int r, int g, int b) {
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 20; ++column) {
      const int px = x + column;
      const int py = y + row;
      if (px < 0 || py < 0 || px >= picture.Width() || py >= picture.Height()) continue;
      const int v = test::CoverageAt(cellX + column, cellY + row);
      const int colour[3] = {b, g, r};
      for (int c = 0; c < 3; ++c)
        test::Set(picture, px, py, c, Blend(At(picture, px, py, c), v, colour[c]));
    }
  }
}

// A character's cell on the font sheet.
int CellX(unsigned char trail) { return 20 * (trail - 0x40); }
int CellY(unsigned char lead) { return 20 * (lead <= 0x9F ? lead - 0x81 : lead - 0xC1); }

struct Drawn {
  int x;
  int y;
  std::string text;  // what the history got
  friend bool operator==(const Drawn&, const Drawn&) = default;
};
void PrintTo(const Drawn& d, std::ostream* out) { *out << "(" << d.x << ", " << d.y << ")"; }

class MessageTest : public testing::Test {
 protected:
  // Starts the engine on a section that sets the text area, opens the window, runs the
  // lines `before`, then a block of the lines `block`, and waits for good after it; ticks
  // until the window is open, so that the next tick starts the block.
  TMainform& Open(std::initializer_list<std::string_view> block,
                  std::initializer_list<std::string_view> before = {},
                  std::string_view area = kArea) {
    return Open(engine_, block, before, area);
  }
  static TMainform& Open(test::EngineHarness& engine, std::initializer_list<std::string_view> block,
                         std::initializer_list<std::string_view> before = {},
                         std::string_view area = kArea) {
    std::vector<std::string_view> lines{"#A", area, "@WIN_OPEN"};
    lines.insert(lines.end(), before);
    lines.push_back("@WIN x");
    lines.insert(lines.end(), block);
    for (std::string_view end : {"}", "@WAIT 1 *", "}"}) lines.push_back(end);
    engine.WriteProgramFile("murek/talk.zdr", test::Script(lines));
    engine.WriteProgramFile("murek/START.qsn", test::Script({"#START", "PELOR talk #A -", "END"}));
    TMainform& form = engine.Start();
    for (int ticks = 0; ZDR->WindowOpen == 0 && ticks < 10; ++ticks) engine.Tick();
    EXPECT_EQ(ZDR->WindowOpen, 1) << form.ErrorText;
    return form;
  }

  // The engine waiting in a section with the window open; blocks are then set in place and
  // typed by Type.
  TMainform& Ready() {
    TMainform& form = Open({});
    for (int ticks = 0; ZDR->WaitFrames == 0 && ticks < 10; ++ticks) engine_.Tick();
    EXPECT_EQ(ZDR->WaitFrames, 1) << form.ErrorText;
    return form;
  }

  // The block of `lines` (after an @WIN line, before a closing one when `closed`) typed
  // step by step at the speed given, until it ends, a wait starts or an error is set;
  // where each character and custom glyph went.
  std::vector<Drawn> Type(std::initializer_list<std::string_view> lines, bool closed = true) {
    LineList block{"@WIN x"};
    for (std::string_view line : lines) block.push_back(line);
    if (closed) block.push_back("}");
    ZDR->Lines = block;
    ZDR->LineIndex = 0;
    ZDR->FileName = engine_.System("murek\\talk.zdr");
    Mainform->ErrorCode = 0;
    ZDR->ExecuteLine();
    return Steps();
  }

  // Steps the renderer on until the block ends, a wait starts or an error is set.
  std::vector<Drawn> Steps() {
    TMainform& form = *Mainform;
    std::vector<Drawn> drawn;
    for (int steps = 0; steps < 100000; ++steps) {
      if (form.Phase != TMainform::kPhaseMessage || KOTO->WaitState != TKOTO::kWaitNone ||
          form.ErrorCode != 0) {
        break;
      }
      const int index = form.HistoryIndex;
      const std::size_t had = form.HistoryLines[index].size();
      const int x = KOTO->CursorX;
      const int y = KOTO->CursorY;
      form.YieldNow = 0;
      KOTO->Step();
      const std::string& line = form.HistoryLines[index];
      if (line.size() <= had) continue;
      const std::string text = line.substr(had);
      // A custom glyph goes where the cursor stood; a character may break the line first.
      if (text.starts_with("(")) {
        drawn.push_back({x, y, text});
      } else {
        drawn.push_back({KOTO->CursorX - 20, KOTO->CursorY, text});
      }
    }
    return drawn;
  }

  // `before` with the items drawn blended in by the definition, each shadow first, in
  // the colour (r, g, b).
  static Picture24 Reference(Picture24 before, const std::vector<Drawn>& drawn, int r = 255,
                             int g = 255, int b = 255) {
    for (const Drawn& d : drawn) {
      if (d.text.starts_with("(")) {
        const int n = std::stoi(d.text.substr(std::string_view("(外字").size()));
        const int cellX = 20 * (n % 10);
        const int cellY = 20 * (n / 10);
        BlendCell(before, d.x + 2, d.y + 2, cellX, cellY, 0, 0, 0);
        BlendCell(before, d.x, d.y, cellX, cellY, r, g, b);
      } else {
        const auto lead = static_cast<unsigned char>(d.text[0]);
        const auto trail = static_cast<unsigned char>(d.text[1]);
        BlendCell(before, d.x + 2, d.y + 1, CellX(trail), CellY(lead), 0, 0, 0);
        BlendCell(before, d.x, d.y, CellX(trail), CellY(lead), r, g, b);
      }
    }
    return before;
  }

  std::string Talk() const { return engine_.Shown("murek/talk.zdr"); }
  std::string ErrorText(int line, std::string_view message) const {
    return test::LinePlace(Talk(), line) + "\n" + std::string(message);
  }

  test::EngineHarness engine_;
};

TEST_F(MessageTest, LineBreaking) {
  const std::string a19 = Repeat("あ", 19);
  struct Case {
    std::string name;
    std::string line;
    // The drawn items checked, by their index among all drawn.
    std::vector<std::pair<std::size_t, Drawn>> expected;
    std::size_t count;
  };
  const Case cases[] = {
      {"plain text",
       Repeat("あ", 20),
       {{0, {120, 40, "あ"}}, {18, {480, 40, "あ"}}, {19, {120, 70, "あ"}}},
       20},
      {"a no-start character hangs at 500",
       a19 + "。い",
       {{19, {500, 40, "。"}}, {20, {120, 70, "い"}}},
       21},
      {"the second of two no-start characters starts the next line",
       a19 + "。、",
       {{19, {500, 40, "。"}}, {20, {120, 70, "、"}}},
       21},
      {"a no-end character at R - 40 goes to the next line",
       Repeat("あ", 18) + "「い",
       {{17, {460, 40, "あ"}}, {18, {120, 70, "「"}}, {19, {140, 70, "い"}}},
       20},
      {"a no-end character before R - 40 stays",
       Repeat("あ", 17) + "「い",
       {{17, {460, 40, "「"}}, {18, {480, 40, "い"}}},
       19},
      {"a custom glyph after a hung character, then a new line",
       a19 + "。@12@い",
       {{19, {500, 40, "。"}}, {20, {520, 40, "(外字12)"}}, {21, {120, 70, "い"}}},
       22},
      {"a hanging indent",
       "あ+" + a19,
       {{0, {120, 40, "あ"}}, {18, {480, 40, "あ"}}, {19, {140, 70, "あ"}}},
       20},
      {"\"<\" chains below the screen without a page test",
       "あ" + Repeat("<", 40) + "い",
       {{0, {120, 40, "あ"}}, {1, {120, 40 + 40 * 30, "い"}}},
       2},
  };
  Ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Drawn> drawn = Type({c.line});
    EXPECT_EQ(drawn.size(), c.count);
    for (const auto& [index, expected] : c.expected) {
      if (index < drawn.size()) {
        EXPECT_EQ(drawn[index], expected) << "item " << index;
      }
    }
    ZDR->Indent = 0;
    KOTO->HomeCursor();
  }
}

TEST_F(MessageTest, GlyphsAndShadowsBlendIntoTheScreen) {
  TMainform& form = Ready();
  const Picture24 before = *form.ScreenBitmap;
  const std::vector<Drawn> drawn = Type({"あ*FF8000*い@12@"});
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[2], (Drawn{160, 40, "(外字12)"}));
  // Both characters were drawn white and orange: the colour code comes between them.
  Picture24 expected = Reference(before, {drawn[0]});
  expected = Reference(expected, {drawn[1], drawn[2]}, 255, 128, 0);
  EXPECT_TRUE(test::SamePicture(*form.ScreenBitmap, expected));

  // White at full coverage gives 254; coverage 0 leaves the pixel (out of the shadow's reach
  // in the cell's top row).
  KOTO->HomeCursor();
  std::fill_n(form.ScreenBitmap->Bits(), form.ScreenBitmap->Stride() * 480, std::uint8_t{77});
  Type({"あ"});
  const auto cell = [](int px, int py) {
    return test::CoverageAt(CellX(0xA0) + px, CellY(0x82) + py);
  };
  int full = 0, none = 0;
  for (int px = 0; px < 20; ++px) {
    for (int py = 0; py < 20; ++py) {
      if (cell(px, py) == 15) {
        ++full;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(At(*form.ScreenBitmap, 120 + px, 40 + py, c), 254);
      }
      if (cell(px, py) == 0 && py == 0) {
        ++none;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(At(*form.ScreenBitmap, 120 + px, 40, c), 77);
      }
    }
  }
  EXPECT_GT(full, 0);
  EXPECT_GT(none, 0);
}

TEST_F(MessageTest, GlyphsAndShadowsAreClippedToTheScreen) {
  TMainform& form = Ready();
  // The area's right edge is the screen's: a custom glyph after a hung character, and its
  // shadow, pass column 639; a row at the bottom passes row 479.
  ZDR->WindowX = 200;
  ZDR->WindowWidth = 440;
  KOTO->HomeCursor();
  const Picture24 before = *form.ScreenBitmap;
  std::vector<Drawn> drawn = Type({Repeat("あ", 19) + "。@12@"});
  ASSERT_EQ(drawn.size(), 21u);
  EXPECT_EQ(drawn[20], (Drawn{620, 40, "(外字12)"}));
  EXPECT_TRUE(test::SamePicture(*form.ScreenBitmap, Reference(before, drawn)));

  ZDR->WindowX = 200;
  ZDR->WindowY = 400;
  ZDR->WindowHeight = 1000;
  KOTO->HomeCursor();
  KOTO->CursorX = 630;
  KOTO->CursorY = 470;
  const Picture24 bottom = *form.ScreenBitmap;
  drawn = Type({"@5@"});
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_TRUE(test::SamePicture(*form.ScreenBitmap, Reference(bottom, drawn)));
}

TEST_F(MessageTest, CellsOutsideTheSheetDrawNothing) {
  TMainform& form = Ready();
  const Picture24 before = *form.ScreenBitmap;
  // A trail byte below 0x40 and one above 0xFC still count as characters; a lead byte that
  // ends its line is passed over.
  const std::vector<Drawn> drawn = Type({"\x81\x3F\x81\xFD", "\x82"});
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].x, 140);
  EXPECT_EQ(KOTO->CursorX, 160);
  EXPECT_EQ(form.HistoryLines[form.HistoryIndex], "\x81\x3F\x81\xFD");
  EXPECT_TRUE(*form.ScreenBitmap == before);
  EXPECT_EQ(form.Phase, TMainform::kPhasePelor) << form.ErrorText;

  // An empty sheet has no cells at all.
  ZDR->FontBitmap = Picture8();
  KOTO->HomeCursor();
  EXPECT_EQ(Type({"あい"}).size(), 2u);
  EXPECT_TRUE(*form.ScreenBitmap == before);
}

TEST_F(MessageTest, CodeErrors) {
  struct Case {
    std::string_view line;
    int code;
    std::string_view message;
  };
  const Case cases[] = {
      {"あ&3", 402, "数字フラグ「 && 」が「 && 」で閉じていません."},
      {"あ&0&", 403,
       "数字フラグ「 && 」と「 && 」の間が数字ではないか、範囲(1-256)を越えています."},
      {"あ&257&", 403,
       "数字フラグ「 && 」と「 && 」の間が数字ではないか、範囲(1-256)を越えています."},
      {"あ&x&", 403,
       "数字フラグ「 && 」と「 && 」の間が数字ではないか、範囲(1-256)を越えています."},
      {"あ$3", 404, "文字フラグ「 $ 」が「 $ 」で閉じていません."},
      {"あ$0$", 405, "文字フラグ「 $ 」と「 $ 」の間が数字ではないか、範囲(1-256)を越えています."},
      {"あ*FF8000", 406, "FONT COLOR 指定「 * 」が「 * 」で閉じていません."},
      {"あ*FF80*", 407, "色の指定は *RRGGBB* の16進数にして下さい."},
      {"あ*GG0000*", 408, "文字色赤(R)が範囲(0-255)を越えています."},
      {"あ*00GG00*", 409, "文字色緑(G)が範囲(0-255)を越えています."},
      {"あ*0000-1*", 410, "文字色青(B)が範囲(0-255)を越えています."},
      {"あ@12", 411, "数字「 @ 」が「 @ 」で閉じていません."},
      {"あ@100@", 412, "数字「 @ 」と「 @ 」の間が数字ではないか、範囲(0-99)外です ."},
      {"あ@-1@", 412, "数字「 @ 」と「 @ 」の間が数字ではないか、範囲(0-99)外です ."},
      {"あ@x@", 412, "数字「 @ 」と「 @ 」の間が数字ではないか、範囲(0-99)外です ."},
      {"あ_3", 413, "メッセージスピード指定「 _ 」が「 _ 」で閉じていません ."},
  };
  TMainform& form = Ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<Drawn> drawn = Type({std::string(c.line) + "い"});
    EXPECT_EQ(form.ErrorCode, c.code);
    EXPECT_EQ(form.ErrorText, ErrorText(1, c.message));
    EXPECT_EQ(drawn.size(), 1u) << "nothing after the code is typed";
  }
  // A block without its closing line: the index of the last line plus one.
  Type({"あ", "い"}, false);
  EXPECT_EQ(form.ErrorCode, 401);
  EXPECT_EQ(form.ErrorText, ErrorText(3, kEndOfFile));
}

TEST_F(MessageTest, NumericFlagsAreInsertedFullWidthAndTyped) {
  struct Case {
    int value;
    std::string_view wide;
  };
  const Case cases[] = {{-12, "－１２"}, {0, "０"}, {INT_MIN, "－２１４７４８３６４８"}};
  TMainform& form = Ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    form.NumberFlags[3] = c.value;
    const std::vector<Drawn> drawn = Type({"あ&3&い"});
    EXPECT_EQ(form.HistoryLines[form.HistoryIndex], "あ" + std::string(c.wide) + "い");
    EXPECT_EQ(drawn.size(), 2 + c.wide.size() / 2);
    EXPECT_EQ(ZDR->Lines[1], "あ&3&" + std::string(c.wide) + "い");
    EXPECT_EQ(ZDR->LinesModified, 1);
    KOTO->HomeCursor();
  }
  EXPECT_EQ(TKOTO::NumberToWide(INT_MIN), "－２１４７４８３６４８");
  EXPECT_EQ(TKOTO::NumberToWide(907), "９０７");
}

TEST_F(MessageTest, StringFlagsAreInsertedAndTypedWithTheirCodes) {
  struct Case {
    std::string_view value;  // nullptr-like empty: left unset
    std::string_view history;
    int waitState;
    int cursorY;
  };
  const Case cases[] = {
      {"", "あい", TKOTO::kWaitNone, 40},  // unset: "NASI", whose letters type nothing
      {"<", "い", TKOTO::kWaitNone, 70},   // a new line and a new history line
      {"#", "", TKOTO::kWaitPage, 40},  // a page wait, after which the next history line is empty
      {"*FF0000*う", "あうい", TKOTO::kWaitNone, 40},
  };
  TMainform& form = Ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    form.StringFlags[7] = c.value.empty() ? "NASI" : std::string(c.value);
    KOTO->HomeCursor();
    Type({"あ$7$い"});
    EXPECT_EQ(form.HistoryLines[form.HistoryIndex], c.history);
    EXPECT_EQ(KOTO->WaitState, c.waitState);
    EXPECT_EQ(KOTO->CursorY, c.cursorY);
    EXPECT_EQ(ZDR->Lines[1], "あ$7$" + form.StringFlags[7] + "い");
    EXPECT_EQ(form.ErrorCode, 0) << form.ErrorText;
    KOTO->WaitState = TKOTO::kWaitNone;
  }
  EXPECT_EQ(KOTO->ColorG, 0) << "the inserted colour code ran";
}

TEST_F(MessageTest, AFlagInsertingItselfStopsAfterAThousandInsertions) {
  TMainform& form = Ready();
  form.StringFlags[7] = "$7$";
  Type({"$7$"});
  EXPECT_EQ(form.ErrorCode, 1);
  EXPECT_EQ(form.ErrorText,
            ErrorText(1, "PELOR : フラグの文字の差し込みが一行で千回を越えました . "));
  EXPECT_EQ(ZDR->Lines[1].size(), 3u * (TKOTO::kInsertionLimit + 1));
  // The count is the line's: the next line may insert again.
  form.StringFlags[7] = "う";
  Type({"$7$", "$7$"});
  EXPECT_EQ(form.ErrorCode, 0) << form.ErrorText;
}

TEST_F(MessageTest, ColourCodes) {
  struct Case {
    std::string_view line;
    int r, g, b;
  };
  const Case cases[] = {
      {"*FF8000*", 255, 128, 0},
      {"*ff8000*", 255, 128, 0},
      {"*00GG00*", 0, 255, 255},  // the bad green keeps the new red
      {"*FF80*", 255, 255, 255},
  };
  Ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Type({c.line});
    EXPECT_EQ(KOTO->ColorR, c.r);
    EXPECT_EQ(KOTO->ColorG, c.g);
    EXPECT_EQ(KOTO->ColorB, c.b);
  }
}

TEST_F(MessageTest, LinesOfSingleBytesTypeNothing) {
  TMainform& form = Ready();
  const Picture24 before = *form.ScreenBitmap;
  const int index = form.HistoryIndex;
  // Letters, digits, blanks, half-width katakana, and codes that are not ours.
  EXPECT_TRUE(Type({"Hello, world 123 \xB1\xB2\xB3 %^=?"}).empty());
  EXPECT_TRUE(*form.ScreenBitmap == before);
  EXPECT_EQ(form.HistoryIndex, index + 1);
  EXPECT_EQ(form.HistoryLines[form.HistoryIndex], "");
  EXPECT_EQ(form.Phase, TMainform::kPhasePelor);
  EXPECT_EQ(form.ErrorCode, 0);
}

TEST_F(MessageTest, ALineBeginningWithABraceEndsTheBlock) {
  TMainform& form = Ready();
  EXPECT_EQ(Type({"あ", "// い", "}x", "う"}, false).size(), 1u);
  EXPECT_EQ(form.Phase, TMainform::kPhasePelor);
  EXPECT_EQ(ZDR->LineIndex, 4) << "past the closing line";
}

TEST_F(MessageTest, OnlyTheCodesThatMayRewriteMarkTheLines) {
  Ready();
  for (const std::string_view line : {"あ", "あ<", "あ!", "あ+", "あ>"}) {
    Type({line});
    EXPECT_EQ(ZDR->LinesModified, 0) << line;
    KOTO->WaitState = TKOTO::kWaitNone;
    ZDR->Indent = 0;
  }
  for (const std::string_view line : {"*FF0000*", "@1@", "_0_", "&1&", "$1$"}) {
    Type({line});
    EXPECT_EQ(ZDR->LinesModified, 1) << line;
  }
  KOTO->Speed = 0;
}

// A section run twice whose first message inserts a flag and whose last inserts nothing:
// the file is read again for the second run, so the first run's insertion is gone.
TEST_F(MessageTest, ARewrittenSectionIsReadAgainAtItsNextRun) {
  engine_.WriteProgramFile("murek/talk.zdr",
                           test::Script({"#A", "@WIN x", "&1&", "}", "@WIN x", "あ", "}", "}"}));
  engine_.WriteProgramFile("murek/START.qsn", test::Script({"#START", "&1 = 4", "PELOR talk #A -",
                                                            "&1 = 5", "PELOR talk #A -", "END"}));
  TMainform& form = engine_.Start();
  engine_.RunUntilStopped(100);
  EXPECT_EQ(form.ErrorCode, 204) << form.ErrorText;
  EXPECT_EQ(ZDR->Lines[2], "&1&５");
  EXPECT_EQ(ZDR->LinesModified, 0) << "the last message rewrote nothing";
}

TEST_F(MessageTest, CharactersPerTick) {
  struct Case {
    std::string_view name;
    std::string_view speed;
    bool simple;  // simple drawing
    bool fast;    // the section seen, fast display on
    bool rush;    // the button pressed in simple drawing after the first tick
    std::vector<int> perTick;
  };
  const Case cases[] = {
      {"speed 2: one every third tick", "@MOZI_SPEED 2", false, false, false, {0, 0, 1, 0, 0, 1}},
      {"speed 0: two a tick", "@MOZI_SPEED 0", false, false, false, {2, 2, 2, 2, 2, 2}},
      {"speed 0 in simple drawing: six", "@MOZI_SPEED 0", true, false, false, {6, 6, 6, 6, 6, 6}},
      {"negative: all at once", "@MOZI_SPEED -1", false, false, false, {40, 0, 0, 0, 0, 0}},
      {"seen and fast: all at once", "@MOZI_SPEED 3", false, true, false, {40, 0, 0, 0, 0, 0}},
      {"-1000: the rest at once", "@MOZI_SPEED 0", false, false, true, {2, 38, 0, 0, 0, 0}},
      {"a speed code: every fourth tick", "@MOZI_SPEED 0", false, false, false, {2, 0, 0, 0, 1, 0}},
      {"a speed code of -1: the rest at once",
       "@MOZI_SPEED 0",
       false,
       false,
       false,
       {2, 38, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::EngineHarness engine;
    std::string text = Repeat("あ", 40);
    if (c.name.starts_with("a speed code: ")) text = "ああ_3_" + Repeat("あ", 38);
    if (c.name.starts_with("a speed code of -1")) text = "ああ_-1_" + Repeat("あ", 38);
    TMainform& form = Open(engine, {text}, {c.speed});
    form.mn_DrawDot.SetChecked(c.simple);
    form.nm_fast.SetChecked(c.fast);
    if (c.fast) QSN->SeenState = 0;
    std::vector<int> perTick;
    std::size_t had = 0;
    for (std::size_t tick = 0; tick < c.perTick.size(); ++tick) {
      if (c.rush && tick == 1) form.FrameCharCount = -1000;
      engine.Tick();
      const std::size_t typed = form.HistoryLines[form.HistoryIndex].size() / 2;
      perTick.push_back(static_cast<int>(typed - had));
      had = typed;
    }
    EXPECT_EQ(perTick, c.perTick);
    // Seen and fast, the wait after the block passes too, and the scenario reaches its END.
    EXPECT_EQ(form.ErrorCode, c.fast ? 204 : 0) << form.ErrorText;
  }
}

// The 20x20 square at (x, y) of `screen` shows frame `frame` of the icon strip.
testing::AssertionResult ShowsFrame(const Picture24& screen, int x, int y, const Picture24& strip,
                                    int frame) {
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 20; ++column) {
      for (int c = 0; c < 3; ++c) {
        if (At(screen, x + column, y + row, c) != At(strip, 20 * frame + column, row, c)) {
          return testing::AssertionFailure()
                 << "not frame " << frame << " at (" << column << ", " << row << ")";
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

bool SameSquare(const Picture24& a, const Picture24& b, int x, int y) {
  for (int row = y; row < y + 20; ++row) {
    for (int column = x; column < x + 20; ++column) {
      for (int c = 0; c < 3; ++c) {
        if (At(a, column, row, c) != At(b, column, row, c)) return false;
      }
    }
  }
  return true;
}

TEST_F(MessageTest, APageWaitsRightAfterTheFirstCharacterOfTheLastRow) {
  TMainform& form = Open({"あ" + Repeat("<", 12) + "いう"}, {"@MOZI_SPEED -1"});
  engine_.Tick();
  ASSERT_EQ(KOTO->WaitState, TKOTO::kWaitPage) << form.ErrorText;
  EXPECT_EQ(KOTO->CursorX, 140);
  EXPECT_EQ(KOTO->CursorY, 400);
  EXPECT_EQ(form.HistoryLines[form.HistoryIndex - 1], "い");
  EXPECT_EQ(form.HistoryLines[form.HistoryIndex], "");
  // Waiting: the character stays shown, the page icon runs beside it, ten ticks a frame.
  for (int tick = 2; tick <= 25; ++tick) {
    engine_.Tick();
    EXPECT_EQ(KOTO->IdleFrames, tick);
    EXPECT_EQ(KOTO->IconFrame, tick % 80);
    EXPECT_TRUE(ShowsFrame(*form.ScreenBitmap, 142, 402, ZDR->PageIcon, tick / 10)) << tick;
  }
  EXPECT_FALSE(SameSquare(*form.ScreenBitmap, ZDR->WindowScreen, 120, 400));
  EXPECT_EQ(form.HistoryLines[form.HistoryIndex], "") << "nothing more typed while waiting";

  // The advance clears the page and sends the cursor home; typing goes on there.
  form.EndMessageWait();
  EXPECT_TRUE(*form.ScreenBitmap == ZDR->WindowScreen);
  EXPECT_EQ(KOTO->WaitState, TKOTO::kWaitNone);
  EXPECT_EQ(KOTO->CursorX, 120);
  EXPECT_EQ(KOTO->CursorY, 40);
  engine_.Tick();
  EXPECT_EQ(form.HistoryLines[form.HistoryIndex], "う");
  EXPECT_FALSE(SameSquare(*form.ScreenBitmap, ZDR->WindowScreen, 120, 40));
}

TEST_F(MessageTest, AClickWaitAnimatesItsIconThenTheCafeIconFromTick1801) {
  TMainform& form = Open({"あ>い"}, {"@MOZI_SPEED -1"});
  engine_.Tick();
  ASSERT_EQ(KOTO->WaitState, TKOTO::kWaitClick) << form.ErrorText;
  const Picture24 typed = *form.ScreenBitmap;
  for (int tick = 2; tick <= TKOTO::kCafeAfterTicks; ++tick) {
    engine_.Tick();
    if (tick > 40 && tick < TKOTO::kCafeAfterTicks - 40) continue;
    EXPECT_EQ(KOTO->IconFrame, tick % 32);
    ASSERT_TRUE(ShowsFrame(*form.ScreenBitmap, 142, 42, ZDR->NextIcon, tick % 32 / 4)) << tick;
  }
  const int frame = KOTO->IconFrame;
  for (int tick = 1; tick <= 250; ++tick) {  // past the wrap at 240
    engine_.Tick();
    EXPECT_EQ(KOTO->IconFrame, (frame + tick) % 240);
    ASSERT_TRUE(ShowsFrame(*form.ScreenBitmap, 142, 42, ZDR->CafeIcon, KOTO->IconFrame / 30))
        << tick;
  }
  // The advance erases the icon and leaves the text.
  form.EndMessageWait();
  Picture24 erased = typed;
  for (int y = 42; y < 62; ++y) {
    for (int x = 142; x < 162; ++x) test::CopyPixel(erased, x, y, ZDR->WindowScreen, x, y);
  }
  EXPECT_TRUE(test::SamePicture(*form.ScreenBitmap, erased));
  engine_.Tick();
  EXPECT_EQ(form.HistoryLines[form.HistoryIndex], "あい");
}

TEST_F(MessageTest, ACustomGlyphOnTheLastRowFillsThePage) {
  TMainform& form = Ready();
  const std::vector<Drawn> drawn = Type({Repeat("<", 12) + "@3@あ"});
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0], (Drawn{120, 400, "(外字3)"}));
  EXPECT_EQ(KOTO->WaitState, TKOTO::kWaitPage);
  EXPECT_EQ(form.HistoryLines[form.HistoryIndex], "");
}

// Text areas and cursors at the ends of the integer range: nothing overflows (the sanitizer
// build proves it), nothing lands on the screen, and the cursor stays at the end.
TEST_F(MessageTest, CursorSumsDoNotOverflow) {
  TMainform& form = Ready();
  const Picture24 before = *form.ScreenBitmap;
  struct Case {
    int x, y, width, height;
  };
  const Case cases[] = {{INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
                        {INT_MAX, 0, INT_MIN, INT_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    ZDR->WindowX = c.x;
    ZDR->WindowY = c.y;
    ZDR->WindowWidth = c.width;
    ZDR->WindowHeight = c.height;
    KOTO->HomeCursor();
    Type({"あ+い" + Repeat("<", 20) + "う@1@" + Repeat("え", 30) + "+お"});
    form.EndMessageWait();
    EXPECT_EQ(form.ErrorCode, 0) << form.ErrorText;
  }
  KOTO->CursorX = KOTO->CursorY = INT_MAX;
  Type({"あ@1@>"});
  for (int tick = 0; tick < 3; ++tick) KOTO->AnimateWaitIcon();
  form.EndMessageWait();
  EXPECT_EQ(KOTO->CursorX, INT_MAX);
  EXPECT_TRUE(*form.ScreenBitmap == before);
}

TEST_F(MessageTest, HistoryLines) {
  TMainform& form = Ready();
  const int first = form.HistoryIndex + 1;  // the line @WIN starts
  Type({Repeat("あ", 20) + "<い#"});
  EXPECT_EQ(form.HistoryLines[first], Repeat("あ", 20)) << "an automatic break continues it";
  EXPECT_EQ(form.HistoryLines[first + 1], "い");
  EXPECT_EQ(form.HistoryLines[first + 2], "");
  EXPECT_EQ(form.HistoryIndex, first + 2);
  KOTO->WaitState = TKOTO::kWaitNone;
  Steps();
  EXPECT_EQ(form.HistoryIndex, first + 2);
}

TEST_F(MessageTest, GoldenFrames) {
  struct Case {
    std::string_view file;
    std::string_view text;
    int ticks;
  };
  // Two lines in a text area inside the window: a colour change, a custom glyph, a hung
  // character; and a page wait with its icon in its third frame.
  const Case cases[] = {
      {"message_short", "あいうえおかきくけこさし。*40C0FF*すせ@12@そ", 3},
      {"message_page_wait", "あ<<いう", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::EngineHarness engine;
    TMainform& form = Open(engine, {c.text}, {"@MOZI_SPEED -1"}, "@WIN_XY 40 360 300 80");
    for (int tick = 0; tick < c.ticks; ++tick) engine.Tick();
    EXPECT_EQ(form.ErrorCode, 0) << form.ErrorText;
    test::ExpectGoldenFrame(*form.ScreenBitmap, std::string(c.file));
  }
}

}  // namespace
}  // namespace murek
