#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/sely_u.h"
#include "engine/core/zdr_u.h"
#include "platform/files.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class SoundTest : public testing::Test {
 protected:
  // engine_ is declared before form_, so it is built first and Start can hand back the form that
  // form_ stays bound to.
  SoundTest() : form_(engine_.Start()) {
    form_.DataDir = engine_.System("murek\\");
    form_.Phase = TMainform::kPhaseTitleReturn;
    // Sound errors cite the running script, and this file with LineIndex 12 is the place LineError
    // expects.
    ZDR->FileName = engine_.System("murek\\talk.zdr");
    ZDR->LineIndex = 12;
    // The only wave these tests find: se/door.wav, holding just the four bytes RIFF.
    engine_.WriteProgramFile("murek/se/door.wav", "RIFF");
    engine_.waves.events.clear();
  }

  // The text of a sound command's error on the running PELOR line.
  std::string LineError(std::string_view message) const {
    return test::LinePlace(engine_.Shown("murek/talk.zdr"), 12) + std::string(message);
  }

  std::vector<std::string>& Events() { return engine_.waves.events; }

  test::EngineHarness engine_;
  TMainform& form_;
};

TEST_F(SoundTest, SystemEffectsAreNamedWithoutRegardToCase) {
  struct Case {
    std::string_view name;
    std::string_view file;
    bool loaded;
    std::string event;  // or the error
    int code;
  };
  const std::string door = engine_.Native("murek/se/door.wav");
  // Names fold case and the event uses the lowercased name, so SeLeCt loads as select; the path
  // folds case too, so SE\\DOOR.WAV finds se/door.wav. The names effect and bgm are refused with
  // code 7. A missing file gives code 6 even for EFFECT, so the file is checked before the name.
  const Case cases[] = {
      {"beep", "se\\door.wav", true, "load beep " + door, 0},
      {"SeLeCt", "SE\\DOOR.WAV", true, "load select " + door, 0},
      {"save", "se\\door.wav", true, "load save " + door, 0},
      {"EFFECT", "se\\door.wav", false, "その名前のシステムエフェクトは存在しません.", 7},
      {"bgm", "se\\door.wav", false, "その名前のシステムエフェクトは存在しません.", 7},
      {"beep", "se\\none.wav", false, "エフェクト 読み込みファイルが存在しません .", 6},
      {"EFFECT", "se\\none.wav", false, "エフェクト 読み込みファイルが存在しません .", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(c.file));
    // Clearing both per case keeps a case from passing on what the one before left.
    Events().clear();
    form_.ErrorCode = 0;
    EXPECT_EQ(form_.LoadSystemEffect(c.name, c.file), c.loaded);
    if (c.loaded) {
      EXPECT_THAT(Events(), ElementsAre(c.event));
    } else {
      EXPECT_THAT(Events(), IsEmpty());
      EXPECT_EQ(form_.ErrorCode, c.code);
      EXPECT_EQ(form_.ErrorText, LineError(c.event));
    }
  }
  // Playing folds case as well, so Ok plays the ok effect; effect is refused with code 7 here,
  // though a reset loads a sound under that name.
  EXPECT_TRUE(form_.PlaySystemEffect("Ok"));
  EXPECT_FALSE(form_.PlaySystemEffect("effect"));
  EXPECT_EQ(form_.ErrorCode, 7);
  EXPECT_EQ(Events().back(), "play ok");
}

TEST_F(SoundTest, ScriptWavesLoadFromTheGameFolder) {
  EXPECT_TRUE(form_.LoadEffect("se\\door.wav"));
  EXPECT_FALSE(form_.LoadEffect("se\\none.wav"));
  EXPECT_EQ(form_.ErrorCode, 6);
  EXPECT_EQ(form_.ErrorText, LineError("エフェクト 読み込みファイルが存在しません ."));

  // Music is stopped before its file is looked for, which is why the failing load below still
  // records a stop.
  EXPECT_TRUE(form_.LoadBgm("se\\door.wav"));
  EXPECT_FALSE(form_.LoadBgm("bgm\\none.wav"));
  // A missing music file gives code 4, and its text names the file after a line break instead of
  // citing the script line.
  EXPECT_EQ(form_.ErrorCode, 4);
  EXPECT_EQ(form_.ErrorText,
            "BGM 読み込みファイルが存在しません .\n\r" + engine_.Shown("murek/bgm/none.wav"));
  const std::string door = engine_.Native("murek/se/door.wav");
  EXPECT_THAT(Events(),
              ElementsAre("load effect " + door, "stop bgm", "load bgm " + door, "stop bgm"))
      << "a missing music file still stops the music";
}

TEST_F(SoundTest, ScriptWaveThatIsNoWaveLeavesTheSlotEmptyAndThrows) {
  // The file is there but the wave device cannot read it: the exception escapes, the effect slot
  // is cleared and no error code is set.
  engine_.waves.unreadable = {engine_.Native("murek/se/door.wav")};
  EXPECT_THROW(form_.LoadEffect("se\\door.wav"), platform::FileError);
  EXPECT_EQ(Events().back(), "clear effect");
  EXPECT_EQ(form_.ErrorCode, 0);
}

TEST_F(SoundTest, PlayBgmVolumes) {
  struct Case {
    int volume;
    bool played;
    int kept;
  };
  // Cases run in order on one form, so the refused 1 keeps the -4000 set by the case before.
  // Anything below -10000, down to INT32_MIN, is kept and sent as -10000.
  for (const Case c : {Case{0, true, 0}, Case{-4000, true, -4000}, Case{1, false, -4000},
                       Case{-20000, true, -10000}, Case{INT32_MIN, true, -10000}}) {
    SCOPED_TRACE(c.volume);
    Events().clear();
    EXPECT_EQ(form_.PlayBgm(c.volume), c.played);
    EXPECT_EQ(form_.BgmVolume, c.kept);
    if (c.played) {
      EXPECT_THAT(Events(),
                  ElementsAre("loop bgm", "volume bgm " + std::to_string(c.kept), "play bgm"));
    } else {
      EXPECT_EQ(form_.ErrorCode, 5);
      EXPECT_EQ(form_.ErrorText, LineError("ボリュームは0以下を指定してください."));
    }
  }
}

// A fade in takes 286 ticks; a fade out 401 and ends in a stop, even with no music playing.
TEST_F(SoundTest, FadesTakeTheirTicksAndEnd) {
  struct Case {
    bool in;                           // a fade in, else a fade out
    std::vector<std::string> started;  // the start's own events
    int ticks;                         // the last one ends the fade
    int fade;                          // while it runs
    std::vector<std::string> edges;    // events of the first and the second last tick
    std::vector<std::string> last;     // the last tick's events
    int volume;                        // at the end
  };
  // clang-format off
  const Case cases[] = {
      {true, {"loop bgm", "volume bgm -4000", "play bgm"}, 286, 1,
       {"volume bgm -3986", "volume bgm -10"}, {"volume bgm 0"}, 0},
      {false, {}, 401, 2,
       {"volume bgm 0", "volume bgm -3990"}, {"volume bgm -4000", "stop bgm"}, -4010},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    Events().clear();
    // The fade out starts from the 0 the fade in ended on, since cases share the form, and unlike
    // the fade in it records nothing when started.
    c.in ? form_.FadeInBgm() : form_.FadeOutBgm();
    EXPECT_EQ(Events(), c.started);
    Events().clear();
    // A fade in raises the volume 14 a step and then sends it: -3986 on the first step, -4000 + 14
    // × 285 = -10 on the 285th, and 0, not 4, on the 286th. A fade out sends the volume and then
    // lowers it 10: 0 on the first step, -3990 on the 400th, and -4000 on the 401st before the
    // stop, leaving -4010.
    for (int tick = 1; tick < c.ticks; ++tick) form_.StepBgmFade();
    EXPECT_EQ(form_.BgmFade, c.fade);
    ASSERT_FALSE(Events().empty());
    EXPECT_EQ(std::vector({Events().front(), Events().back()}), c.edges);
    form_.StepBgmFade();
    EXPECT_EQ(form_.BgmFade, 0);
    EXPECT_EQ(form_.BgmVolume, c.volume);
    // One event a tick, and the last tick's.
    ASSERT_EQ(Events().size(), c.ticks - 1 + c.last.size());
    EXPECT_EQ(std::vector(Events().end() - std::ssize(c.last), Events().end()), c.last);
  }
}

TEST_F(SoundTest, PlayDuringAFadeEndsItAtTheGivenVolume) {
  form_.FadeInBgm();
  for (int tick = 0; tick < 10; ++tick) form_.StepBgmFade();
  form_.PlayBgm(-1000);
  EXPECT_EQ(form_.BgmFade, 0);
  form_.StepBgmFade();
  EXPECT_EQ(form_.BgmVolume, -1000);
  form_.StopBgm();
  EXPECT_EQ(Events().back(), "stop bgm");
}

TEST_F(SoundTest, TicksStepTheFadeButChoiceTicksDoNot) {
  form_.FadeInBgm();
  engine_.Tick();
  EXPECT_EQ(form_.BgmVolume, -3986);
  QSN->Lines = LineList{"SELECT 1", "# 1 a", "}"};
  QSN->LineIndex = 0;
  // With a SELECT block loaded and the selection reader in its read-block state, the tick leaves
  // the fade where it was.
  SELECTY->State = TSELECTY::kStateReadBlock;
  engine_.Tick();
  EXPECT_EQ(form_.BgmVolume, -3986);
}

TEST_F(SoundTest, ResetReloadsTheSystemWavesAndZeroesTheMusicState) {
  // The reset finds ok.wav gone and save.wav unreadable. The music fields are set to values the
  // reset must clear.
  engine_.RemoveProgramFile("system/ok.wav");
  engine_.waves.unreadable = {engine_.Native("system/save.wav")};
  form_.BgmVolume = -500;
  form_.BgmFade = 2;
  form_.ResetGame();
  const auto load = [this](std::string_view name, std::string_view file) {
    return "load " + std::string(name) + " " + engine_.Native(file);
  };
  // No attempt at the missing file, so its old sound stays; "bgm" is not touched.
  EXPECT_THAT(Events(),
              ElementsAre(load("beep", "system/beep.wav"), load("ng", "system/ng.wav"),
                          load("select", "system/select.wav"), load("true", "system/true.wav"),
                          load("effect", "system/true.wav"), load("save", "system/save.wav")));
  EXPECT_EQ(form_.ErrorCode, 1);
  EXPECT_EQ(form_.ErrorText,
            "システムファイルが見つかりません.\n\r" + engine_.Shown("system/save.wav"))
      << "a wave that cannot be read counts as missing; the later one names itself";
  EXPECT_EQ(form_.BgmVolume, 0);
  EXPECT_EQ(form_.BgmFade, 0);
}

TEST_F(SoundTest, MediaPlayerEndsLoopOnlyAfterASuccessfulPlay) {
  using platform::MediaEnd;
  // Only a play that ended successfully is started again; superseded, aborted or failed ends leave
  // the player silent.
  for (const auto& [end, replays] : {std::pair{MediaEnd::Successful, true},
                                     {MediaEnd::Superseded, false},
                                     {MediaEnd::Aborted, false},
                                     {MediaEnd::Failed, false}}) {
    engine_.media.events.clear();
    engine_.media.OnEnd(end);
    EXPECT_EQ(engine_.media.events,
              replays ? std::vector<std::string>{"play notify"} : std::vector<std::string>{});
  }
}

TEST_F(SoundTest, ErrorReportStopsOpenMediaMusicAndReportsAFailedStop) {
  // An error code is pending, so the tick reports it; with no media file open it sends no stop.
  form_.ErrorCode = 204;
  engine_.Tick();
  EXPECT_THAT(engine_.media.events, IsEmpty()) << "nothing is open";
  // Now a media file counts as open and its stop fails, so the tick's stop replaces code 204 with
  // 310.
  form_.MciLoaded = 1;
  engine_.media.stopFails = true;
  form_.Running = true;
  engine_.Tick();
  EXPECT_THAT(engine_.media.events, ElementsAre("stop"));
  EXPECT_EQ(form_.ErrorCode, 310);
  EXPECT_EQ(form_.ErrorText, LineError("PELOR : MCIファイルの停止に失敗しました . "));
  // The box shows the code after err_no, then two line breaks, then the error text.
  EXPECT_EQ(engine_.boxes.shown.back().text, "err_no 310\n\r\n\r" + form_.ErrorText);
}

}  // namespace
}  // namespace murek
