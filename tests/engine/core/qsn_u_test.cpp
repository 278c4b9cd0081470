// The KELMO interpreter run through the real main loop on scenario files.
#include "engine/core/qsn_u.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/main_u.h"
#include "engine/core/sely_u.h"
#include "engine/core/zdr_u.h"
#include "platform/files.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

using test::CommandError;
using test::LinePlace;
using test::Scrambled;
using test::Script;
using testing::Contains;
using testing::Not;

// Each test owns one harness in engine_. Tests that must set flags between Start and the first
// tick write START.qsn and call Start and RunUntilStopped themselves instead of using Run.
class KelmoTest : public testing::Test {
 protected:
  // Starts the engine on START.qsn made of `lines` and ticks until the game halts.
  TMainform& Run(std::initializer_list<std::string_view> lines) {
    // The script is written before Start so that the file is already in place when the engine
    // begins.
    engine_.WriteProgramFile("murek/START.qsn", Script(lines));
    TMainform& form = engine_.Start();
    // The limit of 50 is larger than the 5 the other tests pass, which leaves room for scripts
    // that jump between files before reaching END.
    engine_.RunUntilStopped(50);
    return form;
  }

  // This is the shown path of START.qsn, the prefix that LinePlace and CommandError put in front
  // of every error text.
  std::string Start() const { return engine_.Shown("murek/START.qsn"); }

  test::EngineHarness engine_;
};

// The codes: 205 means a line lacks its argument, 206 means an unknown command (here "//" with no
// space after it, a second label line and a stray "}else"), and 1 means a number or bracket out of
// range. The edges tested are flag 0 for every kind, 257 for number and string flags, and 0 and
// 10001 for message flags.
TEST_F(KelmoTest, InterpreterErrors) {
  struct Case {
    std::vector<std::string_view> lines;
    int code;
    int index;
    std::string_view token;
    std::string_view message;
  };
  const Case cases[] = {
      {{"#START", "INC&"}, 205, 1, "INC&", "KELMO : スクリプトの引数が足りません . "},
      {{"#START", "//text"}, 206, 1, "//text", "KELMO : 定義されていない命令です . "},
      {{"#START", "// ok", "#NEXT"}, 206, 2, "#NEXT", "KELMO : 定義されていない命令です . "},
      {{"#START", "}else"}, 206, 1, "}else", "KELMO : 定義されていない命令です . "},
      {{"#START", "INC& 0"}, 1, 1, "INC&", "代入先数字フラグが範囲を超えています( TIRVA )."},
      {{"#START", "RANDOM& 300 10"},
       1,
       1,
       "RANDOM&",
       "代入先数字フラグが範囲を超えています( TIRVA )."},
      {{"#START", "SLIDE_KEY_CHK 257"},
       1,
       1,
       "SLIDE_KEY_CHK",
       "代入先数字フラグが範囲を超えています( TIRVA )."},
      {{"#START", "SELECT 0 x"}, 1, 1, "SELECT", "代入先数字フラグが範囲を超えています( SELECT )."},
      {{"#START", "PELOR f #L 0"}, 1, 1, "PELOR", "メッセージフラグの番号が異常です( KELMO ) ."},
      {{"#START", "PELOR f #L 10001"},
       1,
       1,
       "PELOR",
       "メッセージフラグの番号が異常です( KELMO ) ."},
      {{"#START", "OPENSOURCE 0"},
       1,
       1,
       "OPENSOURCE",
       "メッセージフラグの番号が範囲を超えています( KELMO ) ."},
      {{"#START", "EX_$_IN 4 ab]"}, 1, 1, "EX_$_IN", "文字列開始の [ がみつかりません"},
      {{"#START", "EX_$_IN 4 [ab"}, 1, 1, "EX_$_IN", "文字列終了の ] がみつかりません"},
      {{"#START", "EX_$_IN 257 [a]"},
       1,
       1,
       "EX_$_IN",
       "KELMO : 文字列フラグの番号が範囲を超えています . "},
      {{"#START", "EX_$_OUT 0"},
       1,
       1,
       "EX_$_OUT",
       "KELMO : 文字列フラグの番号が範囲を超えています . "},
      {{"#START", "STR_LOAD 257 x"},
       1,
       1,
       "STR_LOAD",
       "KELMO : 文字列フラグの番号が範囲を超えています . "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.lines));
    // Each case gets a fresh harness so that one case's error state cannot carry into the next.
    test::EngineHarness engine;
    engine.WriteProgramFile("murek/START.qsn", Script(c.lines));
    TMainform& form = engine.Start();
    engine.RunUntilStopped(5);
    EXPECT_EQ(form.ErrorCode, c.code);
    EXPECT_EQ(form.ErrorText,
              CommandError(engine.Shown("murek/START.qsn"), c.index, c.token, c.message));
    // Index 1 is the first line after "#START", or index 2 when a comment line comes before it.
    // The index stays on that line.
    EXPECT_EQ(QSN->LineIndex, c.index) << "a failing line does not advance";
  }
}

// Comment and blank lines are stepped over. With no END, the parse runs past CLEAR_MESSAGE_FLAG at
// index 3, and the error names index 4, one past the last line.
TEST_F(KelmoTest, EndAndTheEndOfTheFile) {
  TMainform& form = Run({"#START", "// comment", "  ", "CLEAR_MESSAGE_FLAG"});
  EXPECT_EQ(form.ErrorCode, 203);
  EXPECT_EQ(form.ErrorText, LinePlace(Start(), 4) +
                                "\nKELMO : 解析がファイルの末端まで達しました.\n\r"
                                "ラベルのあと文を書いていないか、} を定義し忘れています.");
}

// Code 204 is what END leaves behind, so every test whose script ends in END expects it.
TEST_F(KelmoTest, FlagCommands) {
  engine_.WriteProgramFile("murek/START.qsn",
                           Script({"#START", "INC& 1", "DEC& 2", "INC& 3", "RANDOM& 4 100",
                                   "RANDOM& 5 100", "RANDOM& 6 100", "RANDOM& 7 0", "RANDOM& 8 -1",
                                   "SLIDE_KEY_CHK 9", "COPYRIGHT (c)", "END"}));
  TMainform& form = engine_.Start();
  // The extremes are set after Start but before any tick, so INC& and DEC& act on them and must
  // wrap.
  form.NumberFlags[1] = INT32_MAX;
  form.NumberFlags[2] = INT32_MIN;
  engine_.RunUntilStopped(5);
  EXPECT_EQ(form.ErrorCode, 204);
  EXPECT_EQ(form.NumberFlags[1], INT32_MIN) << "wraps";
  EXPECT_EQ(form.NumberFlags[2], INT32_MAX) << "wraps";
  EXPECT_EQ(form.NumberFlags[3], 1);
  // The engine's one generator, never seeded: state = state * 134775813 + 1.
  EXPECT_EQ(form.NumberFlags[4], 0);
  // Every RANDOM& advances the same generator, so these expected values hold only for this order
  // of draws with nothing drawing before them.
  EXPECT_EQ(form.NumberFlags[5], 3);
  EXPECT_EQ(form.NumberFlags[6], 86);
  EXPECT_EQ(form.NumberFlags[7], 0) << "a range of 0 gives 0 and still draws";
  EXPECT_EQ(form.NumberFlags[8], 1172187916) << "the range -1 taken as unsigned";
  // SLIDE_KEY_CHK stores its number in SkipFlagNumber rather than writing to a number flag.
  EXPECT_EQ(form.SkipFlagNumber, 9);
  EXPECT_EQ(form.CopyrightText, "(c)");
}

TEST_F(KelmoTest, CaptionAndSourceView) {
  engine_.WriteProgramFile("murek/START.qsn",
                           Script({"#START", "CAPTION ゲーム", "OPENSOURCE 7", "END"}));
  TMainform& form = engine_.Start();
  // The message flag is set before the ticks because OPENSOURCE reads it when its line runs.
  form.MessageFlags[7] = 1;
  engine_.RunUntilStopped(5);
  EXPECT_EQ(form.GameTitle, "ゲーム");
  // The window title is the CAPTION text followed by " [ murek ]".
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8(test::Utf8(u8"ゲーム [ murek ]").c_str()));
  EXPECT_TRUE(form.SourceViewAllowed);
  EXPECT_TRUE(form.MN_TAGJUMP.Enabled());
  EXPECT_TRUE(form.mn_source_view.Visible());
}

TEST_F(KelmoTest, PelorSectionEntryAndMarks) {
  engine_.WriteProgramFile("murek/talk.zdr", Script({"#A", "}", "#B", "}"}));
  engine_.WriteProgramFile("murek/sub/TALK2.zdx", Scrambled(Script({"#C", "}"})));
  // Three PELOR lines: one with a default extension, one with a read mark, and one whose name has
  // a folder and a scrambled .zdx file. Only the last one's state is checked.
  TMainform& form =
      Run({"#START", "PELOR talk #A *", "PELOR talk #B 12", "PELOR SUB\\talk2 #C -", "END"});
  EXPECT_EQ(form.ErrorCode, 204) << form.ErrorText;
  // The stored name keeps the script's own spelling, "SUB\talk2", and adds the extension of the
  // file that was found.
  EXPECT_EQ(ZDR->FileName, engine_.System("murek\\SUB\\talk2.zdx"));
  EXPECT_EQ(ZDR->LabelName, "#C");
  EXPECT_EQ(QSN->SeenState, -1);
  EXPECT_EQ(QSN->ReadMarkFlag, -1);
  // The next-choice menu item is enabled only when the section counts as seen, which "-" never
  // does.
  EXPECT_FALSE(form.nmtugisentaku.Enabled());
}

TEST_F(KelmoTest, PelorMarkDecidesWhetherTheSectionCountsAsSeen) {
  struct Case {
    std::string_view mark;
    bool messageFlagSet;
    int seen;
    int readMark;
  };
  // "*" always counts as seen and "-" never does. A number names a message flag: the section is
  // seen only when that flag is set, and ReadMarkFlag keeps the number either way.
  for (const Case c : {Case{"*", false, 1, -1}, Case{"-", true, -1, -1}, Case{"12", false, -1, 12},
                       Case{"12", true, 1, 12}}) {
    SCOPED_TRACE(std::string(c.mark) + (c.messageFlagSet ? " set" : ""));
    test::EngineHarness engine;
    engine.WriteProgramFile("murek/talk.zdr", Script({"#A", "}"}));
    engine.WriteProgramFile("murek/START.qsn",
                            Script({"#START", "PELOR talk #A " + std::string(c.mark), "END"}));
    TMainform& form = engine.Start();
    form.MessageFlags[12] = c.messageFlagSet ? 1 : 0;
    engine.RunUntilStopped(5);
    EXPECT_EQ(QSN->SeenState, c.seen);
    EXPECT_EQ(QSN->ReadMarkFlag, c.readMark);
    EXPECT_EQ(form.nmtugisentaku.Enabled(), c.seen == 1);
  }
}

TEST_F(KelmoTest, PelorFileAlreadyLoadedIsNotReadAgain) {
  engine_.WriteProgramFile("murek/talk.zdr", Script({"#A", "}"}));
  engine_.WriteProgramFile("murek/START.qsn",
                           Script({"#START", "PELOR talk #A *", "PELOR talk.zdr #A *", "END"}));
  TMainform& form = engine_.Start();
  // The single Tick runs the whole script to END.
  engine_.Tick();  // phase 100 and 110 run, then the script until END
  EXPECT_EQ(form.ErrorCode, 204);
  // The same full path: the lines loaded first are used again.
  engine_.WriteProgramFile("murek/talk.zdr", Script({"#CHANGED"}));
  // These steps rewind the game to the second PELOR line (index 2, "PELOR talk.zdr #A *") so that
  // the next tick resumes in the interpreter phase.
  form.ErrorCode = 0;
  form.Running = true;
  QSN->LineIndex = 2;
  form.Phase = TMainform::kPhaseKelmo;
  engine_.Tick();
  // "talk" and "talk.zdr" resolve to the same full path, so ZDR keeps its old lines and "#CHANGED"
  // is never read.
  EXPECT_EQ(ZDR->Lines[0], "#A");
  EXPECT_EQ(form.ErrorCode, 204);
}

TEST_F(KelmoTest, JumpWithinTheFileKeepsItsReplacedLines) {
  TMainform& form =
      Run({"#START", "EX_$_IN 1 [INC& 1]", "EX_$_OUT 1", "KELMO START #ON", "#ON", "END"});
  EXPECT_EQ(form.ErrorCode, 204) << form.ErrorText;
  EXPECT_EQ(form.NumberFlags[1], 1);
  // A KELMO jump within the file keeps the replaced line.
  EXPECT_EQ(QSN->Lines[2], "INC& 1") << "the same file is not read again";
}

TEST_F(KelmoTest, JumpToAnotherFileReadsIt) {
  // A bare name such as "SECOND" finds the scrambled second.qsx. The label "#s" matches the label
  // line "#S".
  engine_.WriteProgramFile("murek/second.qsx",
                           Scrambled(Script({"#S", "INC& 2", "KELMO START #BACK"})));
  TMainform& form = Run({"#START", "EX_$_IN 1 [INC& 1]", "EX_$_OUT 1", "KELMO SECOND #s", "#BACK",
                         "KELMO start.qsn #MISSING"});
  // INC& 1 ran only once, because the return goes to #BACK, which lies past the replaced line.
  EXPECT_EQ(form.NumberFlags[1], 1);
  EXPECT_EQ(form.NumberFlags[2], 1);
  // The return read START.qsn from disk again, so index 2 holds its written text once more.
  EXPECT_EQ(QSN->Lines[2], "EX_$_OUT 1") << "coming back read START again";
  // "start.qsn" is another name than "START.qsn", so the file is read again too.
  EXPECT_EQ(form.ErrorCode, 202);
  EXPECT_EQ(form.ErrorText,
            engine_.Shown("murek/START.qsn") + "\n#MISSING\n\nKELMO : ラベルが見つかりません . ");
}

TEST_F(KelmoTest, ScriptNamesStayInsideTheProgramFolder) {
  engine_.WriteProgramFile("outside.qsn", Script({"#S", "END"}));
  engine_.WriteProgramFile("murek/sub/in.qsn", Script({"#S", "END"}));
  // The ".." in this name leads back into sub, so the path stays inside the murek folder.
  TMainform& form = Run({"#START", "KELMO sub\\..\\sub\\in #S"});
  EXPECT_EQ(form.ErrorCode, 204) << "\"..\" that stays inside is fine";

  test::EngineHarness engine;
  engine.WriteProgramFile("outside.qsn", Script({"#S", "END"}));
  engine.WriteProgramFile("murek/START.qsn", Script({"#START", "KELMO ..\\..\\outside #S"}));
  TMainform& escaped = engine.Start();
  engine.RunUntilStopped(5);
  // A name that leads out of the program folder ends with code 2, the same code a missing script
  // file gives.
  EXPECT_EQ(escaped.ErrorCode, 2);
}

TEST_F(KelmoTest, BracketedTextsGoIntoStringFlags) {
  // The text between the brackets keeps its spaces and commas. Brackets in the wrong order, as in
  // "]x[", give an empty string instead of an error.
  TMainform& form = Run({"#START", "EX_$_IN 4 [ab, c]", "EX_$_IN 5 ]x[", "EX_$_IN 6 [ー]]", "END"});
  EXPECT_EQ(form.ErrorCode, 204) << form.ErrorText;
  EXPECT_EQ(form.StringFlags[4], "ab, c");
  EXPECT_EQ(form.StringFlags[5], "");
  // The 0x5D that ends "ー" (0x81 0x5B) is no bracket; the next "]" is.
  EXPECT_EQ(form.StringFlags[6], "ー");
}

TEST_F(KelmoTest, ChoicesStartWithOrWithoutTheSound) {
  for (const auto& [line, sound] : {std::pair{"SELECT 5 x", true}, {"SELECT 5 nosound", false}}) {
    test::EngineHarness engine;
    engine.WriteProgramFile("murek/START.qsn", Script({"#START", line, "}", "END"}));
    TMainform& form = engine.Start();
    // One tick is enough. The choice box then waits, so no error code is set yet.
    engine.Tick();
    EXPECT_EQ(SELECTY->ResultFlag, 5);
    EXPECT_EQ(form.ErrorCode, 0);
    if (sound) {
      EXPECT_THAT(engine.waves.events, Contains("play select"));
    } else {
      EXPECT_THAT(engine.waves.events, Not(Contains("play select")));
    }
  }
}

TEST_F(KelmoTest, SavePointTakesTheSnapshotAndShowsTheMark) {
  engine_.WriteProgramFile("murek/START.qsn",
                           Script({"#START", "SAVE_POINT START #A note", "INC& 1",
                                   "SAVE_POINT START #B quiet q", "SAVE START #C comment", "END"}));
  TMainform& form = engine_.Start();
  engine_.RunUntilStopped(5);
  EXPECT_EQ(form.ErrorCode, 204);
  EXPECT_EQ(form.SavedNumberFlags[1], 1) << "the second save point took it";
  EXPECT_EQ(form.SaveScript, "START");
  EXPECT_EQ(form.SaveLabel, "#C");
  EXPECT_EQ(form.SaveComment, "▼2026/12/14 9:05:07 : comment");
  EXPECT_TRUE(form.mn_Save.Enabled());
  EXPECT_TRUE(form.SaveMarkVisible);
  const auto& events = engine_.waves.events;
  // Two save points ran but only one sound played, because the one with the extra token plays
  // none.
  EXPECT_EQ(std::count(events.begin(), events.end(), "play save"), 1) << "the quiet one is silent";
  EXPECT_THAT(events, Contains("play select")) << "the save dialog opened";
}

TEST_F(KelmoTest, StringFlagsRoundTripThroughGameIni) {
  // The other lines of game.ini must come back byte for byte. STR_SAVE adds its key after them, at
  // the end of the file.
  const std::string other = "; kept\r\n[SYSTEM]\r\nMITAFAST = 1\r\n\r\n[STRFLAG]\r\n9=\"old\"\r\n";
  engine_.WriteProgramFile("murek/save/game.ini", other);
  engine_.WriteProgramFile("murek/START.qsn",
                           Script({"#START", "EX_$_IN 3 [名前 a]", "STR_SAVE 3", "EX_$_IN 3 [x]",
                                   "STR_LOAD 3 none", "STR_LOAD 7 none", "END"}));
  TMainform& form = engine_.Start();
  engine_.RunUntilStopped(5);
  EXPECT_EQ(form.ErrorCode, 204) << form.ErrorText;
  EXPECT_EQ(form.StringFlags[3], "名前 a");
  EXPECT_EQ(form.StringFlags[7], "none");
  EXPECT_EQ(test::ReadFile(engine_.Native("murek/save/game.ini")), other + "3=\"名前 a\"\r\n");
}

TEST_F(KelmoTest, StringFlagWithALineBreakIsNotSaved) {
  engine_.WriteProgramFile("murek/START.qsn", Script({"#START", "STR_SAVE 3", "END"}));
  TMainform& form = engine_.Start();
  form.StringFlags[3] = "a\r\nb";
  engine_.RunUntilStopped(5);
  EXPECT_EQ(form.ErrorCode, 1);
  EXPECT_EQ(form.ErrorText,
            CommandError(Start(), 1, "STR_SAVE", "KELMO : 改行を含む文字列は保存できません . "));
  // The save is refused before the file is written, so game.ini is never created.
  EXPECT_FALSE(std::filesystem::exists(engine_.Native("murek/save/game.ini")));
}

TEST_F(KelmoTest, StringFlagNumberThatIsNoNumberGoesToTheExceptionPath) {
  TMainform& form = Run({"#START", "STR_SAVE x"});
  EXPECT_FALSE(form.Running);
  // A flag number that is not a number stops the game through the exception path. The second box
  // shown is the error box.
  ASSERT_EQ(engine_.boxes.shown.size(), 2u);
  EXPECT_EQ(engine_.boxes.shown[1].icon, platform::BoxIcon::Error);
}

TEST_F(KelmoTest, AScenarioThatNeverYieldsStillEndsItsTicks) {
  engine_.WriteProgramFile("murek/START.qsn", Script({"#START", "INC& 1", "KELMO START #START"}));
  TMainform& form = engine_.Start();
  // Only two ticks are run, because this script loops forever and never stops on its own.
  for (int tick = 0; tick < 2; ++tick) engine_.Tick();
  EXPECT_TRUE(form.Running);
  EXPECT_EQ(form.ErrorCode, 0);
  // Two lines a round: each tick ran exactly its share of lines.
  EXPECT_EQ(form.NumberFlags[1], 2 * TMainform::kLinesPerTick / 2);
}

TEST_F(KelmoTest, KeywordListsLoadPlainOrScrambled) {
  struct Case {
    std::string_view line;
    int code;
    std::string_view text;
    std::size_t lines;
  };
  const Case cases[] = {
      {"KEYWORD_FILE words", 204, "", 2},
      {"KEYWORD_FILE secret", 204, "", 1},
      {"KEYWORD_FILE none.kwl", 1, "none.kwl\n\nファイルが見つかりません ( key_word_list ) .", 0},
      {"KEYWORD_FILE none.KWX", 2, "none.KWX\n\nゲームスクリプトファイルが見つかりません.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    test::EngineHarness engine;
    // Both list files are written for every case. "words" finds the plain .kwl file (2 lines) and
    // "secret" finds the scrambled .kwx file (1 line).
    engine.WriteProgramFile("murek/words.kwl", Script({"#A", "りんご"}));
    engine.WriteProgramFile("murek/secret.kwx", Scrambled(Script({"#B"})));
    engine.WriteProgramFile("murek/START.qsn", Script({"#START", c.line, "END"}));
    TMainform& form = engine.Start();
    engine.RunUntilStopped(5);
    EXPECT_EQ(form.ErrorCode, c.code);
    if (c.code != 204) {
      EXPECT_EQ(form.ErrorText, engine.Shown("murek/") + std::string(c.text));
    }
    EXPECT_EQ(SELECTY->KeywordLines.size(), c.lines);
    // Unlike the commands in InterpreterErrors, KEYWORD_FILE moves past its line even when the
    // load fails.
    EXPECT_EQ(QSN->LineIndex, 2) << "the line is passed even after a load error";
  }
}

TEST_F(KelmoTest, InputFlagsOutOfRangeAdvanceAnyway) {
  // The last flag, 0, is out of range. The error is raised but the line is still passed.
  TMainform& form = Run({"#START", "IN_KEY 1 2 3 4 5 0", "END"});
  EXPECT_EQ(form.ErrorCode, 1);
  EXPECT_EQ(form.ErrorText,
            LinePlace(Start(), 1) + "代入先数字フラグが範囲を超えています( TIRVA ).");
  EXPECT_EQ(QSN->LineIndex, 2) << "the line is passed all the same";
}

}  // namespace
}  // namespace murek
