// Every path the engine shows the player, in a box, a dialog's caption or its status line, is
// the Linux path of the file on disk: '/' between names, and each name as the disk spells it,
// whatever separators and case the engine built the path with.
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/main_u.h"
#include "engine/services/load_unit.h"
#include "engine/services/save_unit.h"
#include "platform/files.h"
#include "platform/text.h"
#include "support/engine_harness.h"
#include "support/script_text.h"

namespace murek {
namespace {

using test::EngineHarness;

// A CP932 text as the player reads it.
std::string Read(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }

// A scenario under way in the game folder, as the dialogs need it.
TMainform& StartGame(EngineHarness& engine) {
  TMainform& form = engine.Start();
  form.DataDir = engine.System("murek\\");
  form.Phase = TMainform::kPhaseKelmo;
  return form;
}

// The text that `read` takes from the save dialog while it is open.
std::string FromSaveDialog(EngineHarness& engine,
                           const std::function<std::string(Tsave_dlg&)>& read) {
  std::string text;
  engine.whileDialogShown = [&](QDialog& dialog) {
    auto& save = dynamic_cast<Tsave_dlg&>(dialog);
    save.SetEnterItem(2);
    text = read(save);
  };
  StartGame(engine).ShowSaveDialog();
  return text;
}

std::string FromLoadDialog(EngineHarness& engine,
                           const std::function<std::string(TLoad_dlg&)>& read) {
  std::string text;
  engine.whileDialogShown = [&](QDialog& dialog) { text = read(dynamic_cast<TLoad_dlg&>(dialog)); };
  StartGame(engine).mn_load.Click();
  return text;
}

// The box shown when the engine ends after a run whose player files were read at start.
std::string BoxAtTheEnd(EngineHarness& engine) {
  TMainform& form = engine.Start();
  engine.Tick();  // screen.ini
  engine.Tick();  // the options, the seen flags and the memo
  form.Phase = TMainform::kPhaseTitleReturn;
  engine.boxes.shown.clear();
  testing::internal::CaptureStderr();
  engine.Close();
  testing::internal::GetCapturedStderr();
  return Read(engine.boxes.shown.at(0).text);
}

// The error box of a game whose scenario, named "start.qsn" on disk, holds `start` and whose
// window script "Talk.ZDR" holds `talk`.
std::string ErrorBox(EngineHarness& engine, std::initializer_list<std::string_view> start,
                     std::initializer_list<std::string_view> talk = {}) {
  engine.RemoveProgramFile("murek/START.qsn");
  engine.WriteProgramFile("murek/start.qsn", test::Script(start));
  engine.WriteProgramFile("murek/Talk.ZDR", test::Script(talk));
  std::filesystem::create_directories(engine.Native("murek/BG"));
  engine.Start();
  engine.RunUntilStopped(50);
  return Read(engine.boxes.shown.at(0).text);
}

TEST(ShownPathsTest, EachBoxCaptionAndStatusLineShowsTheFileAsTheDiskSpellsIt) {
  struct Case {
    const char* where;
    const char* file;  // in the program folder, as on disk
    std::function<std::string(EngineHarness&)> show;
  };
  const Case cases[] = {
      {"missing font maker", "Font/tovanik.bin",
       [](EngineHarness& engine) {
         engine.RemoveProgramFile("Font/tovanik.bin");
         engine.Start();
         return Read(engine.boxes.shown.at(0).text);
       }},
      {"font sheet still missing", "Font/font.bmp",
       [](EngineHarness& engine) {
         engine.RemoveProgramFile("Font/font.bmp");
         engine.Start();
         return Read(engine.boxes.shown.at(0).text);
       }},
      {"save dialog's caption", "murek/Save/",
       [](EngineHarness& engine) {
         return FromSaveDialog(
             engine, [](Tsave_dlg& dialog) { return dialog.windowTitle().toStdString(); });
       }},
      {"new save's notice", "murek/Save/001.sav",
       [](EngineHarness& engine) {
         FromSaveDialog(engine, [](Tsave_dlg& dialog) {
           dialog.sinkiClick();
           return std::string();
         });
         return Read(engine.boxes.shown.at(0).text);
       }},
      {"overwrite question", "murek/Save/001.sav",
       [](EngineHarness& engine) {
         engine.WriteProgramFile("murek/Save/001.sav", "slot");
         engine.boxes.answers = {platform::BoxAnswer::No};
         FromSaveDialog(engine, [](Tsave_dlg& dialog) {
           dialog.filelist->setCurrentRow(0);
           dialog.uwakakiClick();
           return std::string();
         });
         return Read(engine.boxes.shown.at(0).text);
       }},
      {"load dialog's caption", "murek/Save/",
       [](EngineHarness& engine) {
         return FromLoadDialog(
             engine, [](TLoad_dlg& dialog) { return dialog.windowTitle().toStdString(); });
       }},
      {"load dialog's status line", "murek/Save/001.sav",
       [](EngineHarness& engine) {
         engine.WriteProgramFile("murek/Save/001.sav", "slot");
         return FromLoadDialog(engine, [](TLoad_dlg& dialog) {
           dialog.Filelist->setCurrentRow(0);
           return dialog.comment->text().toStdString();
         });
       }},
      {"load question", "murek/Save/001.sav",
       [](EngineHarness& engine) {
         engine.WriteProgramFile("murek/Save/001.sav", "slot");
         engine.boxes.answers = {platform::BoxAnswer::No};
         FromLoadDialog(engine, [](TLoad_dlg& dialog) {
           dialog.Filelist->setCurrentRow(0);
           dialog.FilelistDblClick();
           return std::string();
         });
         return Read(engine.boxes.shown.at(0).text);
       }},
      {"files not saved", "murek/Save/game.ini",
       [](EngineHarness& engine) {
         // A folder in its place cannot be read, so it is kept and not written.
         std::filesystem::create_directories(engine.Native("murek/Save/game.ini"));
         return BoxAtTheEnd(engine);
       }},
      {"files too large to read", "murek/Save/usermemo.txt",
       [](EngineHarness& engine) {
         engine.WriteProgramFile("murek/Save/usermemo.txt", std::string((1 << 20) + 1, 'a'));
         return BoxAtTheEnd(engine);
       }},
      {"a script's wave that is none", "murek/SE/door.wav",
       [](EngineHarness& engine) {
         engine.WriteProgramFile("murek/SE/door.wav", "no wave");
         engine.waves.unreadable = {engine.Native("murek/SE/door.wav")};
         try {
           StartGame(engine).LoadEffect("se\\door.wav");
         } catch (const platform::FileError& error) {
           // What the class library's error box says of it.
           return Read(platform::PlayerText(error));
         }
         return std::string("no error");
       }},
      {"a scenario's command error", "murek/start.qsn",
       [](EngineHarness& engine) {
         return ErrorBox(engine, {"#START", "INC& 0"});
       }},
      {"a scenario's line short of arguments", "murek/start.qsn",
       [](EngineHarness& engine) {
         return ErrorBox(engine, {"#START", "INC&"});
       }},
      {"a scenario's missing label", "murek/start.qsn",
       [](EngineHarness& engine) { return ErrorBox(engine, {"#BEGIN"}); }},
      {"a missing keyword list", "murek/BG/none.kwl",
       [](EngineHarness& engine) {
         return ErrorBox(engine, {"#START", "KEYWORD_FILE bg\\none.kwl"});
       }},
      {"a window script's error", "murek/Talk.ZDR",
       [](EngineHarness& engine) {
         return ErrorBox(engine, {"#START", "PELOR talk #A *"}, {"#A", "@NOPE"});
       }},
      {"a manual no program opens", "murek.chm",
       [](EngineHarness& engine) {
         engine.WriteProgramFile("murek.chm", "manual");
         StartGame(engine).murek1.Click();
         engine.EndOpeners(false);
         return Read(engine.boxes.shown.at(0).text);
       }},
      {"a missing game manual", "murek/index.html",
       [](EngineHarness& engine) {
         StartGame(engine).murekN1.Click();
         return Read(engine.boxes.shown.at(0).text);
       }},
      {"a missing picture", "murek/BG/none.png",
       [](EngineHarness& engine) {
         return ErrorBox(engine, {"#START", "PELOR talk #A *"},
                         {"#A", "@GRAPH_P_LOAD bg\\none.png 0 0 0"});
       }},
  };
  // The program folder's own name too, CP932 or not.
  for (const std::string& folder : {std::string(), test::Utf8(u8"caf\u00E9 \u1E9E")}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.where) + " in " + folder);
      EngineHarness engine(folder);
      // Spelled otherwise than the engine spells them ("font\", "murek\save\").
      std::filesystem::rename(engine.Native("font"), engine.Native("Font"));
      std::filesystem::create_directories(engine.Native("murek/Save"));
      const std::string shown = c.show(engine);
      EXPECT_THAT(shown, testing::HasSubstr(engine.Native(c.file)));
      EXPECT_EQ(shown.find('\\'), std::string::npos) << shown;
    }
  }
}

}  // namespace
}  // namespace murek
