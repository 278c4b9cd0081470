/*
 * Tests the help menu. It checks that the manuals are handed to the desktop opener and that a box
 * reports failures. It also checks the source view and the tag file for the loaded QSN and ZDR
 * scripts, and the about box. The fixture points QSN at CHAPTER.qsn, line index 4, label #SCENE,
 * and ZDR at window.zdr, line index 0, label #TALK. Both files exist and are empty. Boxes and
 * sounds are recorded by the harness, and EndOpeners ends the pending desktop openers so a test
 * decides when each failure box may come.
 */
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/zdr_u.h"
#include "engine/services/about_unit.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

using platform::BoxIcon;
using testing::ElementsAre;
using testing::IsEmpty;

class HelpTest : public testing::Test {
 protected:
  HelpTest() : form_(engine_.Start()) {
    form_.DataDir = engine_.System("murek\\");
    form_.Phase = TMainform::kPhaseKelmo;
    engine_.WriteProgramFile("murek/CHAPTER.qsn", "");
    engine_.WriteProgramFile("murek/window.zdr", "");
    QSN->FileName = engine_.System("murek\\CHAPTER.qsn");
    QSN->LineIndex = 4;
    QSN->LabelName = "#SCENE";
    ZDR->FileName = engine_.System("murek\\window.zdr");
    ZDR->LineIndex = 0;
    ZDR->LabelName = "#TALK";
    engine_.waves.events.clear();
  }

  std::string TagFile() const { return test::ReadFile(engine_.Native("TAGFILE.TXT")); }
  std::string TagLine(std::string_view relative, std::string_view rest) const {
    // A tag line is the quoted native path, a space, then the line, column and label, ending in
    // CRLF.
    return "\"" + engine_.Native(relative) + "\" " + std::string(rest) + "\r\n";
  }

  test::EngineHarness engine_;
  TMainform& form_;
};

// The manuals go to the desktop from their folders; where one is missing, or the opener ends
// without a program that opens it, a box tells the player where it was looked for. The game
// goes on meanwhile: the box comes when the opener has ended.
TEST_F(HelpTest, ManualsGoToTheDesktopOrABoxSaysWhereTheyWereLookedFor) {
  const struct {
    platform::MenuItem& item;
    const char* file;
    bool there;
    bool opens;
    const char* told;  // the box's line after the path, or nothing
  } cases[] = {
      {form_.murek1, "murek.chm", true, true, nullptr},
      {form_.murekN1, "murek/index.html", true, true, nullptr},
      {form_.murek1, "murek.chm", false, true, "ファイルが見つかりません。"},
      {form_.murekN1, "murek/index.html", false, true, "ファイルが見つかりません。"},
      {form_.murek1, "murek.chm", true, false, "このファイルを開くプログラムが見つかりません。"},
      {form_.murekN1, "murek/index.html", true, false,
       "このファイルを開くプログラムが見つかりません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.there ? " there" : " missing") +
                 (c.opens ? "" : ", no program"));
    // Each case first removes the file, so its presence depends only on c.there.
    std::filesystem::remove(engine_.Native(c.file));
    if (c.there) engine_.WriteProgramFile(c.file, "manual");
    engine_.filesOpened.clear();
    engine_.boxes.shown.clear();
    engine_.boxes.beeps.clear();
    c.item.Click();
    if (c.there) {
      EXPECT_THAT(engine_.filesOpened, ElementsAre(engine_.Native(c.file)));
      EXPECT_THAT(engine_.boxes.shown, IsEmpty()) << "while the opener runs";
      // The box for a file with no program comes only here, once the pending opener is ended.
      // EndOpeners reports the one opener it ended.
      EXPECT_EQ(engine_.EndOpeners(c.opens), 1u);
    } else {
      // A missing file is reported at once, with no opener involved.
      EXPECT_THAT(engine_.filesOpened, IsEmpty()) << "a missing file is not handed over";
    }
    if (c.told == nullptr) {
      EXPECT_THAT(engine_.boxes.shown, IsEmpty());
      continue;
    }
    ASSERT_EQ(engine_.boxes.shown.size(), 1u);
    // The shown path and the message are joined by "\n\r".
    EXPECT_EQ(engine_.boxes.shown[0].text, engine_.Shown(c.file) + "\n\r" + c.told);
    EXPECT_EQ(engine_.boxes.shown[0].icon, BoxIcon::Information);
    EXPECT_EQ(engine_.boxes.shown[0].buttons, platform::BoxButtons::Ok);
    EXPECT_THAT(engine_.boxes.beeps, ElementsAre(BoxIcon::Information));
  }
}

TEST_F(HelpTest, AnOpenerThatEndsAfterTheWindowShowsNothing) {
  engine_.WriteProgramFile("murek.chm", "manual");
  form_.murek1.Click();
  engine_.Close();
  engine_.boxes.shown.clear();
  // The opener still ends after the close, but with the window gone no box appears.
  EXPECT_EQ(engine_.EndOpeners(false), 1u);
  EXPECT_THAT(engine_.boxes.shown, IsEmpty());
}

// Both the allowance and a phase past setup are needed. A ZDR file name of NASI leaves only the
// QSN file to open.
TEST_F(HelpTest, SourcesOpenOnlyOnceAScriptAllowsItAndOnlyLoadedOnes) {
  const struct {
    const char* name;
    bool allowed;
    int phase;
    bool pelorLoaded;
    std::vector<std::string> opened;
  } cases[] = {
      {"not allowed", false, TMainform::kPhaseKelmo, true, {}},
      {"before a scenario", true, TMainform::kPhaseSetup, true, {}},
      {"both",
       true,
       TMainform::kPhaseKelmo,
       true,
       {engine_.Native("murek/CHAPTER.qsn"), engine_.Native("murek/window.zdr")}},
      {"no PELOR file", true, TMainform::kPhaseKelmo, false, {engine_.Native("murek/CHAPTER.qsn")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form_.OfferSourceView(c.allowed);
    // The menu offer and the allowance flag are set together. The direct call below still checks
    // SourceViewAllowed itself.
    form_.SourceViewAllowed = c.allowed;
    form_.Phase = c.phase;
    ZDR->FileName = c.pelorLoaded ? engine_.System("murek\\window.zdr") : "NASI";
    engine_.filesOpened.clear();
    engine_.waves.events.clear();
    // Called as a script's menu would, whatever the item's state.
    form_.MN_SOURCEClick(form_.MN_SOURCE);
    EXPECT_EQ(engine_.filesOpened, c.opened);
    // One sound plays when anything opens, and none when the command is refused.
    EXPECT_EQ(engine_.waves.events.size(), c.opened.empty() ? 0u : 1u);
  }
}

TEST_F(HelpTest, TheSourceMenuShowsOnlyWhileAScriptOffersIt) {
  for (const bool offered : {true, false}) {
    form_.OfferSourceView(offered);
    EXPECT_EQ(form_.mn_source_view.Visible(), offered);
    EXPECT_EQ(form_.Source_HR.Visible(), offered);
  }
}

TEST_F(HelpTest, TheTagFileNamesEachLoadedScriptWithItsLineAndLabel) {
  form_.OfferSourceView(true);
  form_.MN_TAGJUMP.Click();
  // Each line number is LineIndex plus one, with column 1: index 4 gives 5, and index 0 gives 1.
  EXPECT_EQ(TagFile(),
            TagLine("murek/CHAPTER.qsn", "5,1 #SCENE") + TagLine("murek/window.zdr", "1,1 #TALK"));
  EXPECT_THAT(engine_.filesOpened, ElementsAre(engine_.Native("TAGFILE.TXT")));

  // With ZDR set to NASI, its line is left out, and the file is rewritten rather than appended to.
  ZDR->FileName = "NASI";
  QSN->LineIndex = 9;
  form_.MN_TAGJUMP.Click();
  EXPECT_EQ(TagFile(), TagLine("murek/CHAPTER.qsn", "10,1 #SCENE"));
}

TEST_F(HelpTest, ATagFileThatCannotBeWrittenIsReportedAndNotOpened) {
  form_.OfferSourceView(true);
  // A directory in TAGFILE.TXT's place makes the write fail. An error box names the file, and
  // nothing is opened.
  std::filesystem::create_directories(engine_.Native("TAGFILE.TXT"));
  form_.MN_TAGJUMP.Click();
  ASSERT_EQ(engine_.boxes.shown.size(), 1u);
  EXPECT_EQ(engine_.boxes.shown[0].icon, BoxIcon::Error);
  EXPECT_THAT(engine_.boxes.shown[0].text, testing::HasSubstr("TAGFILE.TXT"));
  EXPECT_THAT(engine_.filesOpened, IsEmpty());
}

TEST_F(HelpTest, TheAboutBoxStopsTheLoopAndShowsTheTitleAndCopyrightCentred) {
  form_.CopyrightText = "(C) 2026 作者";
  form_.SetGameTitle("試作");
  engine_.clock.Set(4000);
  bool running = true;
  std::string title;
  std::string copyright;
  engine_.whileDialogShown = [&](QDialog& dialog) {
    // Running is sampled inside the dialog: the about box stops the loop while it is open.
    running = form_.Running;
    auto& about = dynamic_cast<Tabout_dlg&>(dialog);
    title = test::Cp932Bytes(about.Label1->text());
    copyright = test::Cp932Bytes(about.Label5->text());
    for (const QLabel* label : {about.Label1, about.Label5}) {
      // Each label is centred: its x is half the dialog's width less half its own.
      EXPECT_EQ(label->x(), about.width() / 2 - label->width() / 2);
    }
    EXPECT_EQ(about.Image1->pixmap().size(), QSize(200, 110));
    about.Button1->click();
  };
  form_.about1.Click();
  EXPECT_FALSE(running);
  // The title label appends " [ murek ]" to the game title.
  EXPECT_EQ(title, "試作 [ murek ]");
  EXPECT_EQ(copyright, "(C) 2026 作者");
  EXPECT_THAT(engine_.waves.events, ElementsAre("play beep", "play ok"));
  EXPECT_TRUE(form_.Running);
  // On closing, the loop runs again, and LastTick is reset to the clock's 4000 so the pause does
  // not count.
  EXPECT_EQ(form_.LastTick, 4000u);
}

TEST_F(HelpTest, TheAboutBoxIsRefusedBeforeAScenarioAndOnErrorOne) {
  const struct {
    int phase;
    int errorCode;
    bool shown;
  } cases[] = {{TMainform::kPhaseSetup, 0, false},
               {TMainform::kPhaseKelmo, 1, false},
               {TMainform::kPhaseKelmo, 2, true},
               {TMainform::kPhaseLoadScenario, 0, true}};
  for (const auto& c : cases) {
    // Phase times 10 plus the error code gives each case a distinct trace number.
    SCOPED_TRACE(c.phase * 10 + c.errorCode);
    form_.Phase = c.phase;
    form_.ErrorCode = c.errorCode;
    bool shown = false;
    engine_.whileDialogShown = [&](QDialog&) { shown = true; };
    form_.about1.Click();
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace
}  // namespace murek
