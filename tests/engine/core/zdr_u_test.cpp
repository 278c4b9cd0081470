// The PELOR interpreter run through the real main loop on a scenario that enters a section.
#include "engine/core/zdr_u.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/display/jfm_u.h"
#include "engine/display/kotodama_u.h"
#include "media/picture_writers.h"
#include "platform/desktop/qt_text.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/bmp8_writer.h"
#include "support/engine_harness.h"
#include "support/midi_bytes.h"

namespace murek {
namespace {

using test::Script;

// Error 105, which is given for a line that matches no command.
constexpr std::string_view kUndefined = "PELOR : 定義されていない命令です . ";
// Error 106, which is given when a command has fewer arguments than it needs.
constexpr std::string_view kTooFew = "PELOR : スクリプトの引数が足りません . ";
// Error 107, which is given by @WIN_OPEN and @WIN_OPEN_A when the window is already open.
constexpr std::string_view kAlreadyOpen = "PELOR : ウインドウは既に開いています . ";
// Error 311, which is given by @OPEN_URL and @MAKE_URL for an address outside the two prefixes.
constexpr std::string_view kBadUrl =
    "PELOR : _URL で開けるのは http:// , または mailto: のみです. ";
// Error 108, which is given by @WIN_XY for a position or size outside the screen.
constexpr std::string_view kOutOfScreen =
    "PELOR : ウインドウの表示位置が範囲外です\n\r"
    "( -1 < ウインドウX(+横サイズ) < 640 )\n\r"
    "( -1 < ウインドウY(+縦サイズ)(+行間30) < 478 ) ◆478に注意してください";

// Start only writes the files and starts the engine. Ready adds one tick so that lines can be run
// one at a time. Run lets the whole scenario play out.
class PelorTest : public testing::Test {
 protected:
  // Starts the engine on a scenario that runs section #A of talk.zdr (made of `lines`) with
  // the seen mark `mark`, then ends.
  TMainform& Start(std::initializer_list<std::string_view> lines, std::string_view mark = "*") {
    engine_.WriteProgramFile("murek/talk.zdr", Script(lines));
    // A scenario that enters section #A with the given seen mark and then reaches END. END sets
    // error 204, which many tests check to show that the run finished.
    engine_.WriteProgramFile("murek/START.qsn",
                             Script({"#START", "PELOR talk #A " + std::string(mark), "END"}));
    return engine_.Start();
  }
  // Starts the engine and lets the first tick set the game folder up; lines then run one by
  // one through Execute.
  TMainform& Ready() {
    TMainform& form = Start({"#A", "}"});
    engine_.Tick();
    return form;
  }
  TMainform& Run(std::initializer_list<std::string_view> lines, std::string_view mark = "*") {
    TMainform& form = Start(lines, mark);
    // Stops after 50 ticks at most, so a section that never ends cannot hang the test.
    engine_.RunUntilStopped(50);
    return form;
  }
  // Runs `line` alone as line 0 of the loaded PELOR file.
  void Execute(std::string_view line) {
    // Unlike the fixture in the page tests, this Execute leaves Phase alone. Tests that need the
    // PELOR phase set it themselves.
    ZDR->Lines = LineList{line};
    ZDR->LineIndex = 0;
    ZDR->FileName = Talk();
    Mainform->ErrorCode = 0;
    ZDR->ExecuteLine();
  }
  std::string Talk() const { return engine_.Shown("murek/talk.zdr"); }
  std::string TokenForm(int index, std::string_view token, std::string_view message) const {
    return test::CommandError(Talk(), index, token, message);
  }

  test::EngineHarness engine_;
};

TEST_F(PelorTest, EveryKeywordInAnyCaseReachesItsCommand) {
  // The MIDI player raises a file error for a file that is not there.
  engine_.WriteProgramFile("murek/1", test::SmfFile(std::string("\x00\x90\x3C\x40", 4)));
  TMainform& form = Ready();
  // Enough arguments for any command. The second one is a URL so that the URL commands get a valid
  // address.
  constexpr std::string_view kArguments = " 1 http://a/ 1 1 1 1 1 1";
  // Runs every command table entry from 1 on. Each keyword is written in lower case to show that
  // the keyword match ignores case.
  for (std::size_t n = 1; n < TZDR::CommandTable.size(); ++n) {
    std::string keyword(TZDR::CommandTable[n].keyword);
    for (char& c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SCOPED_TRACE(keyword);
    // Reset for each entry, because message and transition commands change the phase and the
    // window-open commands set WindowOpen.
    form.Phase = TMainform::kPhasePelor;
    ZDR->WindowOpen = 0;
    Execute(keyword + std::string(kArguments));
    // Every lowercased keyword must reach its command: no 105 for an unknown word and no 106 for
    // missing arguments.
    EXPECT_NE(form.ErrorCode, 105);
    EXPECT_NE(form.ErrorCode, 106);
    // These table entries are refused as unsupported with error 3. Every other entry must give a
    // different code.
    const bool refused = n == 2 || n == 5 || n == 6 || n == 25 || n == 26;
    EXPECT_EQ(form.ErrorCode == 3, refused) << form.ErrorText;
  }
}

TEST_F(PelorTest, OneArgumentTooFewGivesError106) {
  struct Case {
    std::string_view keyword;
    int required;
  };
  const Case cases[] = {
      {"@MOZI_SPEED", 1},
      {"@MEMO", 1},
      {"@BGM_WAV_LOAD", 1},
      {"@BGM_WAV_PLAY", 1},
      {"@WIN", 1},
      {"@WAIT", 1},
      {"@EFFECT_WAV_LOAD", 1},
      {"@EFFECT_SYSTEM_PLAY", 1},
      {"@MAKE_URL", 2},
      {"@OPEN_URL", 1},
      {"@CHANGE_SYSTEM_WINGRAPH", 1},
      {"@CHANGE_SYSTEM_EFFECT", 2},
      {"@GRAPH_P_LOAD", 4},
      {"@GRAPH_J_LOAD", 4},
      {"@GRAPH_B_LOAD", 4},
      {"@GRAPH_R_COPY", 7},
      {"@GRAPH_X_COPY", 7},
      {"@TURN_ALPHA", 1},
      {"@TURN_GUNYA", 1},
      {"@BGM_MCI_LOAD", 1},
      {"@TURN_LEFT_S", 1},
      {"@TURN_CENTER_UC", 1},
      {"@BGM_MCI_LOAD_X", 2},
      {"@TURN_CENTER_RUC", 1},
      {"@EX_$_OUT", 1},
      {"@WIN_XY", 4},
      {"@TURN_BLIND_LEFT", 1},
      {"@TURN_YURE_UDLR", 1},
      {"@GRAPH_CHR_LOAD", 3},
      {"@TURN_FLASH_PLAY", 1},
      {"@WAIT2", 2},
      {"@BGM_MIDI_LOAD", 1},
  };
  TMainform& form = Ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    std::string line(c.keyword);
    // Adds one " 1" fewer than required. For example @GRAPH_R_COPY needs 7 arguments, so it gets
    // the keyword and six ones.
    for (int n = 1; n < c.required; ++n) line += " 1";
    Execute(line);
    EXPECT_EQ(form.ErrorCode, 106);
    EXPECT_EQ(form.ErrorText, TokenForm(0, c.keyword, kTooFew));
    // A line with too few arguments is not passed.
    EXPECT_EQ(ZDR->LineIndex, 0);
  }
}

TEST_F(PelorTest, BlankAndCommentLinesPass) {
  Ready();
  // Empty lines, lines of spaces and lines starting with "//" and a space, or made of "//" alone,
  // are passed with no error.
  for (const std::string_view line : {"", "   ", "//", "// note"}) {
    SCOPED_TRACE(line);
    Execute(line);
    EXPECT_EQ(Mainform->ErrorCode, 0);
    EXPECT_EQ(ZDR->LineIndex, 1);
  }
}

TEST_F(PelorTest, ErrorTexts) {
  struct Case {
    std::vector<std::string_view> lines;
    int code;
    std::string text;  // after the file name and LF
  };
  const Case cases[] = {
      {{"#A", "@WIN"}, 106, "1 行\n@WIN\n\n" + std::string(kTooFew)},
      {{"#A", "@WAIT2 500"}, 106, "1 行\n@WAIT2\n\n" + std::string(kTooFew)},
      {{"#A", "@MAKE_URL name"}, 106, "1 行\n@MAKE_URL\n\n" + std::string(kTooFew)},
      {{"#A", "//text"}, 105, "1 行\n//text\n\n" + std::string(kUndefined)},
      {{"#A", ",x"}, 105, "1 行\n\n\n" + std::string(kUndefined)},
      {{"#A", "}x"}, 105, "1 行\n}x\n\n" + std::string(kUndefined)},
      {{"#A", "@WIN_OPENX"}, 105, "1 行\n@WIN_OPENX\n\n" + std::string(kUndefined)},
      {{"#A", "// c", "#B"}, 105, "2 行\n#B\n\n" + std::string(kUndefined)},
      {{"#A", "@Graph_Load"},
       3,
       "1 行\n@Graph_Load\n\nこの命令は murek システムでサポートしません ."},
      {{"#A", "// c", ""},
       104,
       "3 行\n\nPELOR : 解析がファイルの末端まで達しました.\n\r"
       "ラベルのあと文を書いていないか、} を定義し忘れています."},
      {{"#B", "}"}, 103, "#A\n\nPELOR : ラベルが見つかりません . "},
      {{"#A", "@WIN_OPEN", "@WIN_OPEN"}, 107, "2 行\n@WIN_OPEN\n\n" + std::string(kAlreadyOpen)},
      {{"#A", "@WIN_XY 1 0 640 448"}, 108, "1 行\n@WIN_XY\n\n" + std::string(kOutOfScreen)},
      {{"#A", "@OPEN_URL ftp://a/"}, 311, "1 行\n@OPEN_URL\n\n" + std::string(kBadUrl)},
      {{"#A", "@MAKE_URL a httpx://a/"}, 311, "1 行\n@MAKE_URL\n\n" + std::string(kBadUrl)},
      {{"#A", "@WIN_OPEN", "@CHANGE_SYSTEM_WINGRAPH w"},
       305,
       "2 行\n@CHANGE_SYSTEM_WINGRAPH\n\n"
       "PELOR : ウインドウオープンの状態でシステムウインドウはチェンジできません . "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case needs a full run from start to END, so it gets its own engine.
    test::EngineHarness engine;
    engine.WriteProgramFile("murek/talk.zdr", Script(c.lines));
    engine.WriteProgramFile("murek/START.qsn", Script({"#START", "PELOR talk #A *", "END"}));
    TMainform& form = engine.Start();
    engine.RunUntilStopped(50);
    EXPECT_EQ(form.ErrorCode, c.code);
    EXPECT_EQ(form.ErrorText, engine.Shown("murek/talk.zdr") + "\n" + c.text);
  }
}

// A window graphic of the given size, colour and mask bytes alike.
std::string WindowPng(int width, int height, unsigned value) {
  // Every colour and mask byte is the same value, so any row's first byte shows which picture was
  // loaded.
  murek::PngLayout layout;
  layout.width = width;
  layout.height = height;
  return murek::WritePng(layout, [value](int, int, int) { return value; });
}

TEST_F(PelorTest, WindowGraphicThatCannotBeLoadedKeepsTheOldOne) {
  engine_.WriteProgramFile("murek/win.png", "not a picture");
  engine_.WriteProgramFile("murek/small.png", WindowPng(1279, 480, 9));
  TMainform& form = Ready();
  // A marker in the current window graphic, to prove below that a failed change keeps it.
  ZDR->WindowGraphic.Row(0)[0] = 7;
  for (const std::string_view name : {"win.png", "win", "missing", "small"}) {
    SCOPED_TRACE(name);
    Execute("@CHANGE_SYSTEM_WINGRAPH " + std::string(name));
    // "win" and "small" exist once ".png" is added. win.png holds no picture, and small is 1279
    // pixels wide, so both are refused as well. The text names the path tried: with ".png" for
    // those two, and as written for the others.
    const bool found = name == "win" || name == "small";
    const std::string tried = engine_.Shown("murek/" + std::string(name) + (found ? ".png" : ""));
    EXPECT_EQ(form.ErrorCode, 306);
    EXPECT_EQ(form.ErrorText, test::LinePlace(Talk(), 0) + tried +
                                  "\nPELOR : チェンジ対象のファイルが見つかりません . ");
    EXPECT_EQ(ZDR->LineIndex, 0);
    // The graphic stays 1280 wide and keeps the marker, so no failed change replaces it, not even
    // in part.
    EXPECT_EQ(ZDR->WindowGraphic.Width(), 1280);
    EXPECT_EQ(ZDR->WindowGraphic.Row(0)[0], 7);
  }
}

TEST_F(PelorTest, WindowGraphicChangesFromPngOrScrambledPng) {
  engine_.WriteProgramFile("murek/blue.png", WindowPng(1280, 480, 40));
  engine_.WriteProgramFile("murek/red.pnx", test::Scrambled(WindowPng(1300, 500, 50)));
  TMainform& form = Ready();
  // A plain PNG, and a scrambled .pnx that is found under the bare name. Its width of 1300 is
  // accepted too.
  for (const auto& [name, value, width] : {std::tuple{"blue", 40, 1280}, {"red", 50, 1300}}) {
    SCOPED_TRACE(name);
    Execute("@CHANGE_SYSTEM_WINGRAPH " + std::string(name));
    EXPECT_EQ(form.ErrorCode, 0) << form.ErrorText;
    EXPECT_EQ(ZDR->LineIndex, 1);
    EXPECT_EQ(ZDR->WindowGraphic.Width(), width);
    EXPECT_EQ(ZDR->WindowGraphic.Row(0)[0], value);
  }
}

TEST_F(PelorTest, SectionRunsFromTheFirstLabelAndEndsBackInTheScenario) {
  TMainform& form = Run({"#A", "@MOZI_SPEED 5", "}", "#A", "@MOZI_SPEED 7", "}"});
  EXPECT_EQ(KOTO->Speed, 5);
  EXPECT_EQ(form.ErrorCode, 204) << form.ErrorText;  // the scenario's END ran next
}

TEST_F(PelorTest, SectionEndSetsTheSeenFlagOnlyForAFlagNumber) {
  struct Case {
    std::string_view mark;
    int flag;  // expected set, 0 none
  };
  // A number as the seen mark sets that message flag when the section ends. The marks "-" and "*"
  // set none.
  for (const Case c : {Case{"12", 12}, Case{"-", 0}, Case{"*", 0}}) {
    SCOPED_TRACE(c.mark);
    test::EngineHarness engine;
    engine.WriteProgramFile("murek/talk.zdr", Script({"#A", "}"}));
    engine.WriteProgramFile("murek/START.qsn",
                            Script({"#START", "PELOR talk #A " + std::string(c.mark), "END"}));
    TMainform& form = engine.Start();
    engine.RunUntilStopped(50);
    int set = 0;
    // Adds up every flag from 0 to kMessageFlagCount. A sum of exactly 1 shows that no other flag
    // was set.
    for (int n = 0; n <= TMainform::kMessageFlagCount; ++n) set += form.MessageFlags[n];
    EXPECT_EQ(set, c.flag == 0 ? 0 : 1);
    if (c.flag != 0) {
      EXPECT_EQ(form.MessageFlags[c.flag], 1);
    }
  }
}

TEST_F(PelorTest, WindowCommands) {
  TMainform& form = Ready();
  ZDR->PageA.Row(5)[5] = 9;
  // Written in lower case to show that commands match in any case.
  Execute("@win_open");
  EXPECT_EQ(ZDR->WindowOpen, 1);
  EXPECT_EQ(form.YieldNow, 1);
  Execute("@WIN_CLOSE");
  EXPECT_EQ(ZDR->WindowOpen, 0);
  // Closing the window copies the front page back, both to the screen and to the window's saved
  // screen.
  EXPECT_TRUE(*form.ScreenBitmap == ZDR->PageA);
  EXPECT_TRUE(ZDR->WindowScreen == ZDR->PageA);
  // Closing again still restores the front page.
  form.ScreenBitmap->Row(0)[0] = 1;
  Execute("@WIN_CLOSE");
  EXPECT_TRUE(*form.ScreenBitmap == ZDR->PageA);

  // @WIN_CLOSE_A on a window that is already closed is not an error.
  Execute("@WIN_CLOSE_A");
  EXPECT_EQ(form.ErrorCode, 0);
  EXPECT_EQ(ZDR->LineIndex, 1);
  Execute("@WIN_OPEN_A");
  EXPECT_EQ(ZDR->WindowOpen, 1);
  EXPECT_EQ(ZDR->LineIndex, 1);
  Execute("@WIN_OPEN_A");
  EXPECT_EQ(form.ErrorCode, 107);
  EXPECT_EQ(ZDR->LineIndex, 1);  // the command goes on and passes the line
  Execute("@WIN_CLOSE_A");
  EXPECT_EQ(ZDR->WindowOpen, 0);

  // Every field is set to 5, so each reset value below is visible.
  KOTO->CursorX = KOTO->CursorY = KOTO->TickCount = KOTO->HangState = 5;
  Execute("@WIN_RESET");
  EXPECT_EQ(KOTO->CursorX, 20);
  EXPECT_EQ(KOTO->CursorY, 0);
  EXPECT_EQ(KOTO->TickCount, 0);
  EXPECT_EQ(KOTO->HangState, 0);
  EXPECT_EQ(ZDR->LineIndex, 1);
}

TEST_F(PelorTest, WindowStaysOpenAcrossTheSectionEnd) {
  engine_.WriteProgramFile("murek/talk.zdr",
                           Script({"#A", "@WIN_OPEN", "}", "#B", "@WIN_OPEN", "}"}));
  engine_.WriteProgramFile("murek/START.qsn",
                           Script({"#START", "PELOR talk #A *", "PELOR talk #B *", "END"}));
  TMainform& form = engine_.Start();
  engine_.RunUntilStopped(50);
  EXPECT_EQ(form.ErrorCode, 107);
  EXPECT_EQ(ZDR->LineIndex, 5);  // the command goes on and passes the line
}

TEST_F(PelorTest, WindowXyBounds) {
  struct Case {
    std::string_view arguments;
    int code;
  };
  // x plus width may reach 640 and y plus height may reach 448, but neither may go past. Sums at
  // the int limit are still refused, while negative sizes down to INT_MIN and text that is no
  // number pass.
  const Case cases[] = {
      {"0 0 640 448", 0},
      {"1 0 640 448", 108},
      {"0 0 640 449", 108},
      {"-1 0 10 10", 108},
      {"0 -1 10 10", 108},
      {"2147483647 0 2147483647 0", 108},
      {"0 2147483647 0 2147483647", 108},
      {"0 0 -2147483648 -2147483648", 0},
      {"x y 100 100", 0},
  };
  TMainform& form = Ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Execute("@WIN_XY " + std::string(c.arguments));
    EXPECT_EQ(form.ErrorCode, c.code);
    EXPECT_EQ(ZDR->LineIndex, 1);  // passed also after an error
  }
  // With the window open the command gives 107, but the new position and size are already stored.
  ZDR->WindowOpen = 1;
  Execute("@WIN_XY 3 4 5 6");
  EXPECT_EQ(form.ErrorCode, 107);
  EXPECT_EQ(ZDR->WindowX, 3);  // stored before the test
  EXPECT_EQ(ZDR->WindowHeight, 6);
}

TEST_F(PelorTest, MoziSpeed) {
  struct Case {
    std::string_view argument;
    int speed;
  };
  Ready();
  // Each argument that is no number ends at speed 0, and every case resets the tick count.
  for (const Case c : {Case{"default", 0}, Case{"DEFAULTS", 0}, Case{"5", 5}, Case{"-1", -1},
                       Case{"fast", 0}, Case{"DEFAUL", 0}}) {
    SCOPED_TRACE(c.argument);
    KOTO->Speed = 99;
    KOTO->TickCount = 3;
    Execute("@MOZI_SPEED " + std::string(c.argument));
    EXPECT_EQ(KOTO->Speed, c.speed);
    EXPECT_EQ(KOTO->TickCount, 0);
  }
}

TEST_F(PelorTest, MessageStartAndMemo) {
  TMainform& form = Ready();
  // The history index is set to its last slot, so the next message wraps it round to 1.
  form.HistoryIndex = TMainform::kHistoryCount;
  form.HistoryLines[1] = "old";
  // @WIN starts a message and leaves the line where it is, because the message renderer advances
  // it.
  Execute("@WIN x");
  EXPECT_EQ(form.Phase, TMainform::kPhaseMessage);
  EXPECT_EQ(ZDR->LineIndex, 0);  // the renderer moves on itself
  EXPECT_EQ(form.HistoryIndex, 1);
  EXPECT_EQ(form.HistoryLines[1], "");

  // Each @MEMO adds one line to the memo. The lines are joined by a newline, with no trailing one.
  Execute("@MEMO first");
  Execute("@MEMO second");
  EXPECT_EQ(form.UMEMO->toPlainText(), "first\nsecond");
}

// The memo's byte limit is on typing: a script's line goes in whole however long the memo.
TEST_F(PelorTest, AMemoLineGoesInWholePastTheTypingLimit) {
  // A memo already 33000 bytes long is loaded from the save folder.
  engine_.WriteProgramFile("murek/save/usermemo.txt", std::string(33000, 'a'));
  TMainform& form = Ready();
  Execute("@MEMO サンプルを始めました");
  const QStringList lines = form.UMEMO->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].size(), 33000);
  EXPECT_EQ(platform::QStringToCp932(lines[1]).bytes, "サンプルを始めました");
}

// A message block is typed line by line and the section goes on after its closing line; a
// block that never closes runs into the end of the file.
TEST_F(PelorTest, MessageBlockHandsBackAfterItsClosingLine) {
  // The blank line and the comment inside the block are typed as part of it. "} " with a trailing
  // space still closes the block, and the section then runs @WIN_OPEN.
  TMainform& form = Run({"#A", "@WIN x", "こんにちは", "", "// note", "} ", "@WIN_OPEN", "}"});
  EXPECT_EQ(form.ErrorCode, 204) << "the scenario reached its END: " << form.ErrorText;
  EXPECT_EQ(ZDR->WindowOpen, 1) << "the line after the block ran";

  test::EngineHarness engine;
  engine.WriteProgramFile("murek/talk.zdr", Script({"#A", "@WIN x", "text"}));
  engine.WriteProgramFile("murek/START.qsn", Script({"#START", "PELOR talk #A *", "END"}));
  TMainform& unclosed = engine.Start();
  engine.RunUntilStopped(50);
  EXPECT_EQ(unclosed.ErrorCode, 401);
  EXPECT_EQ(unclosed.ErrorText,
            engine.Shown("murek/talk.zdr") +
                "\n3 行\n\n解析がファイルの末端まで達しました. ( PELOR@WIN ) .\n\r"
                "@WIN のあと文を書いていないか、｝ を定義し忘れています .");
}

TEST_F(PelorTest, WaitArguments) {
  struct Case {
    std::string_view line;
    int frames;
    int mode;
  };
  Ready();
  // A second argument of "*" waits only for the player's advance. Any other second argument waits
  // for the frames or the advance. Without one, a number that is not valid gives the default of 10
  // timed frames.
  for (const Case c :
       {Case{"@WAIT 30 x", 30, TZDR::kWaitTimedOrAdvance},
        Case{"@WAIT 0 *", 0, TZDR::kWaitUntilAdvance}, Case{"@WAIT x", 10, TZDR::kWaitTimed},
        Case{"@WAIT -3", -3, TZDR::kWaitTimed}}) {
    SCOPED_TRACE(c.line);
    Execute(c.line);
    EXPECT_EQ(ZDR->WaitFrames, c.frames);
    EXPECT_EQ(ZDR->WaitMode, c.mode);
    EXPECT_EQ(ZDR->LineIndex, 1);
  }
  struct TimerCase {
    std::string_view line;
    std::uint32_t length;
    int clickable;
  };
  // "*" makes the timer wait clickable and "**" does not. Text that is no number gives 1000 ms,
  // and a negative length is clamped to 0.
  for (const TimerCase c : {TimerCase{"@WAIT2 500 *", 500, 1}, TimerCase{"@WAIT2 500 **", 500, 0},
                            TimerCase{"@WAIT2 x x", 1000, 0}, TimerCase{"@WAIT2 -5 *", 0, 1}}) {
    SCOPED_TRACE(c.line);
    Execute(c.line);
    EXPECT_EQ(ZDR->TimerWaitLength, c.length);
    EXPECT_EQ(ZDR->TimerWaitClickable, c.clickable);
    EXPECT_EQ(ZDR->TimerWaitActive, 1);
    // The start is stamped with the clock at the moment of the command.
    EXPECT_EQ(ZDR->TimerWaitStart, engine_.clock.Milliseconds());
  }
}

TEST_F(PelorTest, WaitsPassInASeenSectionUnderFastDisplay) {
  struct Case {
    int seenState;
    bool fast;
    bool waits;
  };
  TMainform& form = Ready();
  // The waits are skipped only with fast display on and a seen state of 0 or 1. A state of -1, or
  // fast display off, still waits.
  for (const Case c :
       {Case{1, true, false}, Case{0, true, false}, Case{-1, true, true}, Case{1, false, true}}) {
    SCOPED_TRACE(std::to_string(c.seenState) + (c.fast ? " fast" : ""));
    QSN->SeenState = c.seenState;
    form.nm_fast.SetChecked(c.fast);
    ZDR->WaitFrames = 0;
    ZDR->TimerWaitActive = 0;
    Execute("@WAIT 5");
    EXPECT_EQ(ZDR->WaitFrames, c.waits ? 5 : 0);
    Execute("@WAIT2 5 *");
    EXPECT_EQ(ZDR->TimerWaitActive, c.waits ? 1 : 0);
    EXPECT_EQ(ZDR->LineIndex, 1);
  }
}

TEST_F(PelorTest, WindowFadesPickTheirEffectByTheDrawingMode) {
  struct Case {
    bool standard;
    int openEffect;
    int closeEffect;
  };
  TMainform& form = Ready();
  // The drawing mode decides which effect the fades start. Only the effect number is checked here.
  for (const Case c : {Case{true, 2, 3}, Case{false, 27, 28}}) {
    SCOPED_TRACE(c.standard);
    form.mn_DrawNomal.SetChecked(c.standard);
    Execute("@WIN_OPEN_A");
    EXPECT_EQ(JFM->Effect, c.openEffect);
    Execute("@WIN_CLOSE_A");
    EXPECT_EQ(JFM->Effect, c.closeEffect);
  }
}

TEST_F(PelorTest, TimedWaitTakesItsTicks) {
  // The loop ticks until the wait has begun.
  Start({"#A", "@WAIT 3", "@MOZI_SPEED 9", "}"});
  int ticks = 0;
  while (ZDR->WaitFrames == 0 && ticks++ < 20) engine_.Tick();
  EXPECT_EQ(ZDR->WaitFrames, 2);  // the tick of the command counts
  // After the command's own tick two frames are left, so these two ticks leave @MOZI_SPEED unrun.
  engine_.Tick();
  engine_.Tick();
  EXPECT_NE(KOTO->Speed, 9);
  engine_.Tick();
  EXPECT_EQ(KOTO->Speed, 9);
}

TEST_F(PelorTest, TimerWaitEndsOnlyWhenStrictlyExceeded) {
  struct Case {
    std::uint32_t clockStart;
    std::string_view length;
    int waitingTicks;  // ticks after the command's that still wait
  };
  // Ticks come every 17 ms; the second start puts the wait across the clock's wrap.
  for (const Case c : {Case{1000, "34", 2}, Case{1000, "33", 1}, Case{UINT32_MAX - 40, "34", 2}}) {
    // Ticks come 17 ms apart. With length 34, two ticks make exactly 34 and still wait, and the
    // third makes 51 and ends the wait. With 33, the second tick's 34 already exceeds it.
    SCOPED_TRACE(std::to_string(c.clockStart) + " " + std::string(c.length));
    test::EngineHarness engine;
    // Moves the clock to the case's start; for the start of 1000 the move is zero.
    engine.clock.Advance(c.clockStart - 1000);
    engine.WriteProgramFile(
        "murek/talk.zdr",
        Script({"#A", "@WAIT2 " + std::string(c.length) + " x", "@MOZI_SPEED 9", "}"}));
    engine.WriteProgramFile("murek/START.qsn", Script({"#START", "PELOR talk #A *", "END"}));
    engine.Start();
    int ticks = 0;
    while (ZDR->TimerWaitActive == 0 && ticks++ < 20) engine.Tick();
    // These ticks are expected to keep waiting.
    for (int tick = 0; tick < c.waitingTicks; ++tick) {
      engine.Tick();
      EXPECT_EQ(ZDR->TimerWaitActive, 1) << tick;
    }
    // The tick that ends the wait does not yet run the next line; the tick after it does.
    engine.Tick();
    EXPECT_EQ(ZDR->TimerWaitActive, 0);
    EXPECT_NE(KOTO->Speed, 9);
    engine.Tick();
    EXPECT_EQ(KOTO->Speed, 9);
  }
}

TEST_F(PelorTest, MakeUrlWritesTheShortcutAndKeepsOtherEntries) {
  engine_.WriteProgramFile(
      "murek/url/old.url",
      "[InternetShortcut]\r\nURL=http://old/\r\nIconIndex=3\r\n[X]\r\nA=1\r\n");
  TMainform& form = Run({"#A", "@MAKE_URL site HTTP://example.com/", "@MAKE_URL old mailto:a@b",
                         "@MAKE_URL 表 http://c/", "}"});
  EXPECT_EQ(form.ErrorCode, 204) << form.ErrorText;
  const platform::IniFile site(engine_.Native("murek/url/site.url"));
  EXPECT_EQ(site.ReadString("InternetShortcut", "URL", ""), "HTTP://example.com/");
  const platform::IniFile old(engine_.Native("murek/url/old.url"));
  EXPECT_EQ(old.ReadString("InternetShortcut", "URL", ""), "mailto:a@b");
  // Rewriting the URL keeps the other keys and sections of the existing file.
  EXPECT_EQ(old.ReadString("InternetShortcut", "IconIndex", ""), "3");
  EXPECT_EQ(old.ReadString("X", "A", ""), "1");
  EXPECT_EQ(std::filesystem::directory_iterator(engine_.Native("murek/url")) ==
                std::filesystem::directory_iterator(),
            false);
  int files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(engine_.Native("murek/url"))) {
    ++files;
  }
  // old.url, site.url and the Japanese-named file, and nothing else, are left in the folder.
  EXPECT_EQ(files, 3);  // no temporary file left behind
}

TEST_F(PelorTest, MakeUrlRefusesNamesThatLeaveTheFolder) {
  TMainform& form = Ready();
  for (const std::string_view name : {std::string_view("a\\b"), std::string_view("a/b"),
                                      std::string_view("c:x"), std::string_view("..")}) {
    // Names with either slash, a drive colon, or ".." give error 1 and are not passed. Neither the
    // folder nor a file gets created.
    SCOPED_TRACE(name);
    Execute("@MAKE_URL " + std::string(name) + " http://a/");
    EXPECT_EQ(form.ErrorCode, 1);
    EXPECT_EQ(form.ErrorText,
              TokenForm(0, "@MAKE_URL",
                        "PELOR : URL ファイルの名前にフォルダや特殊な文字は使えません . "));
    EXPECT_EQ(ZDR->LineIndex, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(engine_.Native("murek/url")));
  EXPECT_FALSE(std::filesystem::exists(engine_.Native("murek/b.url")));
}

TEST_F(PelorTest, MakeUrlTellsWhyItsFolderCannotBeMade) {
  Ready();
  // A plain file stands where the url folder would be made.
  engine_.WriteProgramFile("murek/url", "in the way");
  // The command throws FileError naming the folder and strerror(EEXIST), and leaves the plain file
  // as it was.
  EXPECT_THAT([&] { Execute("@MAKE_URL site http://a/"); },
              testing::ThrowsMessage<platform::FileError>("Cannot create folder \"" +
                                                          engine_.Native("murek/url/") + "\". " +
                                                          std::strerror(EEXIST)));
  EXPECT_EQ(test::ReadFile(engine_.Native("murek/url")), "in the way");
}

TEST_F(PelorTest, OpenUrlHandsTheExactAddressToTheOpenerOnce) {
  struct Case {
    std::string_view address;
    bool opened;
  };
  Ready();
  for (const Case c :
       {Case{"http://example.com/a?b=1", true}, Case{"MAILTO:a@b", true}, Case{"ftp://a/", false},
        Case{"https://a/", false}, Case{"http://[::1", false}}) {
    SCOPED_TRACE(c.address);
    engine_.urlsOpened.clear();
    Execute("@OPEN_URL " + std::string(c.address));
    EXPECT_EQ(engine_.urlsOpened, c.opened ? std::vector<std::string>{std::string(c.address)}
                                           : std::vector<std::string>{});
    EXPECT_EQ(Mainform->ErrorCode, c.opened ? 0 : 311);
    EXPECT_EQ(ZDR->LineIndex, c.opened ? 1 : 0);
  }
}

TEST_F(PelorTest, StringFlagLineRunsNextAndTheFileIsReadAgain) {
  engine_.WriteProgramFile("murek/talk.zdr",
                           Script({"#A", "@EX_$_OUT 3", "}", "#B", "@MOZI_SPEED 1", "}"}));
  engine_.WriteProgramFile("murek/START.qsn",
                           Script({"#START", "PELOR talk #A *", "PELOR talk #B *", "END"}));
  TMainform& restarted = engine_.Start();
  // Set after Start but before the first tick, so the flag is in place when @EX_$_OUT runs.
  restarted.StringFlags[3] = "@WAIT 3";
  int ticks = 0;
  while (ZDR->WaitFrames == 0 && ticks++ < 20) engine_.Tick();
  // @EX_$_OUT 3 replaces the line after it with string flag 3, which then runs as the next line.
  EXPECT_EQ(ZDR->Lines[1], "@WAIT 3");
  // Changed on disk while the rewritten section waits: its end has the file read again.
  engine_.WriteProgramFile("murek/talk.zdr", Script({"#A", "}", "#B", "@MOZI_SPEED 8", "}"}));
  engine_.RunUntilStopped(50);
  EXPECT_EQ(restarted.ErrorCode, 204) << restarted.ErrorText;
  EXPECT_EQ(KOTO->Speed, 8);
}

TEST_F(PelorTest, StringFlagOutOfRangeAndEndlessChains) {
  TMainform& form = Ready();
  // Flag numbers run from 1 to 256. 0, 257 and text that is no number each give error 1.
  for (const std::string_view number : {"0", "257", "x"}) {
    SCOPED_TRACE(number);
    Execute("@EX_$_OUT " + std::string(number));
    EXPECT_EQ(form.ErrorCode, 1);
    EXPECT_EQ(form.ErrorText,
              TokenForm(0, "@EX_$_OUT", "PELOR : 文字列フラグの番号が範囲を超えています . "));
  }
  // Two flags that replace each other make an endless chain.
  form.StringFlags[5] = "@EX_$_OUT 6";
  form.StringFlags[6] = "@EX_$_OUT 5";
  Execute("@EX_$_OUT 5");
  // Together with the Execute above, this makes 1000 replacements in all, which are allowed.
  for (int replaced = 1; replaced < 1000; ++replaced) ZDR->ExecuteLine();
  EXPECT_EQ(form.ErrorCode, 0);
  // The 1001st replacement gives error 1 and leaves the line unpassed.
  ZDR->ExecuteLine();
  EXPECT_EQ(form.ErrorCode, 1);
  EXPECT_EQ(
      form.ErrorText,
      TokenForm(0, "@EX_$_OUT", "PELOR : 文字列フラグによる行の置き換えが続きすぎています . "));
  EXPECT_EQ(ZDR->LineIndex, 0);
}

TEST_F(PelorTest, StartUpErrorsWaitForTheFirstTick) {
  const std::string_view system = "システムファイルが見つかりません.\n\r";
  const std::string_view font =
      "ファイルが見つかりません .\n\r\n\r"
      "フォントファイルの作成に失敗、または作成をキャンセルされました .\n\r"
      "ディスクの空き容量等をチェックして、もう一度プログラムを起動してみてください .\n\r";
  struct Case {
    std::vector<std::pair<std::string_view, std::string>> changed;  // empty bytes: removed
    int code;
    std::string_view message;
    std::string_view named;
  };
  // A BMP cut short counts as missing. With both save.bmp and cafe.bmp removed, start-up names
  // cafe.bmp. A gaiji sheet of the wrong size, or a missing one, gives the font text instead of
  // the system one.
  const Case cases[] = {
      {{{"system/mita.bmp", ""}}, 101, system, "system/mita.bmp"},
      {{{"system/save.bmp", ""}, {"system/cafe.bmp", ""}}, 101, system, "system/cafe.bmp"},
      {{{"system/next.bmp", "BM cut short"}}, 101, system, "system/next.bmp"},
      {{{"font/gaiji.bmp", ""}}, 101, font, "font/gaiji.bmp"},
      {{{"font/gaiji.bmp", murek::Bmp8(199, 200, std::string(199 * 200, '\1'))}},
       101,
       font,
       "font/gaiji.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    test::EngineHarness engine;
    // An empty byte string means the file is removed rather than written.
    for (const auto& [file, bytes] : c.changed) {
      if (bytes.empty()) {
        engine.RemoveProgramFile(file);
      } else {
        engine.WriteProgramFile(file, bytes);
      }
    }
    TMainform& form = engine.Start();
    EXPECT_EQ(form.ErrorCode, c.code);
    EXPECT_EQ(form.ErrorText, std::string(c.message) + engine.Shown(c.named));
    // Start-up only records the error. The form keeps running, and no box appears until the first
    // tick.
    EXPECT_TRUE(form.Running);
    EXPECT_TRUE(engine.boxes.shown.empty());
    engine.Tick();
    EXPECT_FALSE(form.Running);
    // The first tick shows exactly one box and stops the form.
    ASSERT_EQ(engine.boxes.shown.size(), 1u);
  }
}

TEST_F(PelorTest, CreationReadsTheSystemPicturesAndSheets) {
  TMainform& form = engine_.Start();
  EXPECT_EQ(form.ErrorCode, 0) << form.ErrorText;
  // Each as large as the harness made it: the wait icons are strips of eight frames.
  const std::pair<const Picture24*, int> pictures[] = {{&ZDR->SaveIcon, 20},
                                                       {&ZDR->CafeIcon, test::kIconStripWidth},
                                                       {&ZDR->SelectPicture, 20},
                                                       {&ZDR->PageIcon, test::kIconStripWidth},
                                                       {&ZDR->NextIcon, test::kIconStripWidth},
                                                       {&ZDR->SeenMark, 20}};
  for (const auto& [picture, width] : pictures) {
    EXPECT_EQ(picture->Width(), width);
    EXPECT_EQ(picture->Height(), 20);
  }
  // Two icons of the same size, compared to show that each was read from its own file.
  EXPECT_NE(ZDR->SaveIcon, ZDR->CafeIcon) << "each from its own file";
  EXPECT_EQ(ZDR->GaijiBitmap.Width(), TZDR::kGaijiSheetSide);
  EXPECT_EQ(ZDR->FontBitmap.Width(), TZDR::kFontSheetWidth);
}

TEST_F(PelorTest, ReloadChecksTheSystemPicturesInItsOwnOrder) {
  TMainform& form = Ready();
  // The same two files as in the start-up case. Reloading names save.bmp where start-up named
  // cafe.bmp.
  engine_.RemoveProgramFile("system/save.bmp");
  engine_.RemoveProgramFile("system/cafe.bmp");
  ZDR->ReloadSystemPictures();
  EXPECT_EQ(form.ErrorCode, 101);
  EXPECT_EQ(form.ErrorText,
            "システムファイルが見つかりません.\n\r" + engine_.Shown("system/save.bmp"));
}

}  // namespace
}  // namespace murek
