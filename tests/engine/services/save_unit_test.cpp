/*
 * Drives the save dialog through a fixture that starts the engine in its game folder, presets the
 * form's resume point, comment and flag snapshot, and hooks the moment the dialog is shown. Each
 * test acts on the open dialog through keys, clicks and widget settings. It then checks what
 * reached disk (the .sav slot and game.ini), the sounds played, the message boxes and the status
 * line. Record rebuilds the exact bytes a save should write from the same form state, so slot
 * contents are compared whole.
 */
#include "engine/services/save_unit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/core/main_u.h"
#include "engine/services/comment_journal.h"
#include "engine/services/save_record.h"
#include "platform/desktop/qt_text.h"
#include "platform/file_changes.h"
#include "platform/ini_file.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Every expected comment here carries this date prefix; rows, INI values and the preset comment
// are all compared with it placed before the typed text.
constexpr std::string_view kDate = "▼2026/12/14 9:05:07 : ";

// The status line is the oldcomment widget, and its text is compared as CP932 bytes.
std::string Status(const Tsave_dlg& dialog) { return test::Cp932Bytes(dialog.oldcomment->text()); }

// Returns each list row as CP932 bytes, top to bottom.
std::vector<std::string> Rows(const QListWidget& list) {
  std::vector<std::string> rows;
  for (int row = 0; row < list.count(); ++row)
    rows.push_back(test::Cp932Bytes(list.item(row)->text()));
  return rows;
}

class SaveDialogTest : public testing::Test {
 protected:
  // Events are cleared last so that the sounds of starting do not count in any test.
  SaveDialogTest() : form_(engine_.StartInGameFolder()) {
    form_.SaveScript = "START";
    form_.SaveLabel = "#RESUME";
    form_.SaveComment = "城の前";
    form_.SavedNumberFlags[1] = 17;
    form_.SavedStringFlags[2] = "名前";
    engine_.waves.events.clear();
  }

  std::string SaveFile(std::string_view name) const {
    return engine_.Native("murek/save/" + std::string(name));
  }
  void WriteSaveFile(std::string_view name, std::string_view bytes) const {
    engine_.WriteProgramFile("murek/save/" + std::string(name), bytes);
  }
  std::string GameIni() const {
    return std::filesystem::exists(SaveFile("game.ini")) ? test::ReadFile(SaveFile("game.ini"))
                                                         : "";
  }
  std::string IniValue(std::string_view section, std::string_view key) const {
    return platform::IniFile(SaveFile("game.ini")).ReadString(section, key, "missing");
  }
  // The record a save writes from the form's resume point and snapshot.
  std::string Record(std::string_view comment) const {
    TSaveRecord record;
    record.Script = form_.SaveScript;
    record.Label = form_.SaveLabel;
    record.Comment = comment;
    std::copy(form_.SavedNumberFlags.begin(), form_.SavedNumberFlags.end(),
              record.NumberFlags.begin());
    record.StringFlags = form_.SavedStringFlags;
    return EncodeSaveRecord(record);
  }
  // Shows the save dialog as the save command does, driven by `drive` while it is open.
  void Show(const std::function<void(Tsave_dlg&)>& drive) {
    // The hook runs while the dialog is open. Visibility is taken before and after `drive` so that
    // tests can tell whether their own actions closed it.
    engine_.whileDialogShown = [&](QDialog& dialog) {
      auto& save = dynamic_cast<Tsave_dlg&>(dialog);
      shownVisible_ = save.isVisible();
      drive(save);
      closedByDialog_ = !save.isVisible();
    };
    form_.ShowSaveDialog();
  }
  std::vector<std::string>& Events() { return engine_.waves.events; }
  std::vector<test::ScriptedMessageBoxes::Box>& Boxes() { return engine_.boxes.shown; }

  test::EngineHarness engine_;
  TMainform& form_;
  bool shownVisible_ = false;
  bool closedByDialog_ = false;
};

TEST_F(SaveDialogTest, TheSaveCommandStopsTheLoopAroundTheDialog) {
  // LastTick is set apart from the clock so that the check after closing shows it was reset to the
  // clock's 777.
  form_.LastTick = 5;
  engine_.clock.Set(777);
  bool runningMeanwhile = true;
  std::string caption;
  Show([&](Tsave_dlg& dialog) {
    runningMeanwhile = form_.Running;
    caption = test::Cp932Bytes(dialog.windowTitle());
    EXPECT_EQ(test::Cp932Bytes(dialog.comment->text()), "城の前");
    EXPECT_EQ(Status(dialog), "新規保存 = [ Insert ] 上書き保存 = [ Ctrl ] 終了 = [ Esc ]");
    EXPECT_TRUE(dialog.kakunin->isChecked());
    EXPECT_EQ(dialog.EnterItem(), 0);
    EXPECT_FALSE(dialog.uwakaki->isEnabled()) << "an empty folder";
    // Item 2 is the ENTER value expected in game.ini once the dialog closes.
    dialog.SetEnterItem(2);
  });
  EXPECT_TRUE(shownVisible_);
  EXPECT_FALSE(runningMeanwhile);
  // The caption names the save folder as it is shown to the player.
  EXPECT_EQ(caption, "▼セーブ◆" + engine_.Shown("murek/save/"));
  EXPECT_TRUE(form_.Running);
  EXPECT_EQ(form_.LastTick, 777u);
  EXPECT_THAT(Events(), ElementsAre("play select"));
  // KAKUNIN is written as 1 because the box starts checked in an empty folder.
  EXPECT_EQ(IniValue("MENU", "ENTER"), "2") << "written as it closes";
  EXPECT_EQ(IniValue("MENU", "KAKUNIN"), "1");
}

TEST(SaveCommandTest, SaveOpensTheDialogWithTheDatedComment) {
  test::EngineHarness engine;
  engine.WriteProgramFile("murek/START.qsn",
                          test::Script({"#START", "SAVE START #C 城の前", "END"}));
  TMainform& form = engine.Start();
  std::string preset;
  // Insert saves the preset text as it stands, date and all, and Escape then closes the dialog so
  // the script can run on to END.
  engine.whileDialogShown = [&](QDialog& dialog) {
    auto& save = dynamic_cast<Tsave_dlg&>(dialog);
    preset = test::Cp932Bytes(save.comment->text());
    test::PressKey(save, Qt::Key_Insert);
    test::PressKey(save, Qt::Key_Escape);
  };
  engine.RunUntilStopped(10);
  EXPECT_EQ(form.ErrorCode, 204) << "END after the dialog";
  EXPECT_EQ(preset, std::string(kDate) + "城の前");
  const platform::IniFile ini(engine.Native("murek/save/game.ini"));
  // Saving adds a fresh date before the dialog's text, which already began with one, hence kDate
  // twice.
  EXPECT_EQ(ini.ReadString("COMMENT", "001", ""),
            std::string(kDate) + std::string(kDate) + "城の前")
      << "saved unchanged, it stands behind the dialog's own date";
  EXPECT_TRUE(std::filesystem::exists(engine.Native("murek/save/001.sav")));
}

TEST_F(SaveDialogTest, ANewSaveTakesTheFirstFreeNumber) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::string made;
  };
  // A slot counts by its number, so 7.sav fills 007 and the next free number is 008. 001.SAV takes
  // 001 whatever its case, and a folder named 001.sav blocks 001 without becoming a row.
  const Case cases[] = {
      {{}, {}, "001"},
      {{"001.sav", "002.sav", "004.sav"}, {}, "003"},
      {{"001.sav", "002.sav", "003.sav", "004.sav", "005.sav", "006.sav", "7.sav"}, {}, "008"},
      {{"001.SAV"}, {}, "002"},
      {{}, {"001.sav"}, "002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    // Each case starts from a fresh folder, and the boxes and events of the previous case are
    // cleared below.
    std::filesystem::remove_all(engine_.Native("murek/save"));
    std::filesystem::create_directories(engine_.Native("murek/save"));
    for (const std::string& name : c.files) WriteSaveFile(name, "old");
    for (const std::string& name : c.folders) {
      std::filesystem::create_directories(SaveFile(name));
    }
    Boxes().clear();
    Events().clear();
    std::string status;
    std::vector<std::string> rows;
    int selected = -2;
    Show([&](Tsave_dlg& dialog) {
      dialog.comment->setText(platform::Cp932ToQString("門の前"));
      test::PressKey(dialog, Qt::Key_Insert);
      status = Status(dialog);
      rows = Rows(*dialog.filelist);
      selected = dialog.filelist->currentRow();
      EXPECT_EQ(dialog.Saved, 1);
    });
    const std::string path = engine_.Native("murek/save/") + c.made + ".sav";
    // A new save leaves the dialog open.
    EXPECT_TRUE(closedByDialog_ == false);
    EXPECT_EQ(test::ReadFile(SaveFile(c.made + ".sav")), Record("門の前"));
    EXPECT_EQ(status, " [ " + c.made + ".sav ] ... < 新規にファイルを作成 > 保存完了しました.");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0].text, path + "\n\n" + "新規にファイルを作製し , 保存を行いました .");
    EXPECT_EQ(Boxes()[0].icon, BoxIcon::Information);
    EXPECT_EQ(Boxes()[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(Boxes().size(), 1u) << "saved: closing asks nothing";
    EXPECT_THAT(Events(), ElementsAre("play select", "play ok"));
    // There is one row per file plus the new one; the folder case adds no row.
    ASSERT_EQ(rows.size(), c.files.size() + 1);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(rows[static_cast<std::size_t>(selected)],
              c.made + " " + std::string(kDate) + "門の前");
    EXPECT_EQ(IniValue("COMMENT", c.made), std::string(kDate) + "門の前");
    // LIST records the last slot saved, which a later opening preselects.
    EXPECT_EQ(IniValue("MENU", "LIST"), c.made);
    // The form keeps the typed comment without its date.
    EXPECT_EQ(form_.SaveComment, "門の前");
  }
}

TEST_F(SaveDialogTest, RowsShowThreeDigitsInTextOrderAndPreselectTheLastSaved) {
  // Of these, only 100, 1000, 101, 7 and 2147483647 become slots, and .Sav still counts. Names
  // that are no number, -1, 2147483648, other extensions, the folder 002.sav and the FIFO 5.sav
  // are left out.
  for (const char* name : {"100.sav", "1000.sav", "101.sav", "7.sav", "notes.sav", "12.bak",
                           "2147483647.Sav", "2147483648.sav", ".sav", "-1.sav"}) {
    WriteSaveFile(name, "x");
  }
  std::filesystem::create_directories(SaveFile("002.sav"));
  ASSERT_EQ(mkfifo(SaveFile("5.sav").c_str(), 0600), 0);
  // game.ini keys the comment by the name as it is on disk, 7, and sets LIST, ENTER and KAKUNIN to
  // values the dialog must take.
  WriteSaveFile("game.ini",
                "[COMMENT]\r\n7=\"▼2002/05/14 13:05:09 : 城の前\"\r\n[MENU]\r\nLIST=7\r\n"
                "ENTER=1\r\nKAKUNIN=0\r\n");
  std::vector<std::string> rows;
  int selected = -2;
  std::string status;
  Show([&](Tsave_dlg& dialog) {
    rows = Rows(*dialog.filelist);
    selected = dialog.filelist->currentRow();
    status = Status(dialog);
    EXPECT_TRUE(dialog.uwakaki->isEnabled());
    EXPECT_FALSE(dialog.kakunin->isChecked());
    EXPECT_EQ(dialog.EnterItem(), 1);
    // SlotPaths holds the slots in ascending text order of base name ("100", "1000", "101",
    // "2147483647", "7"), which is the reverse of the rows.
    ASSERT_EQ(dialog.SlotPaths.Slots.size(), 5u);
    EXPECT_EQ(dialog.SlotPaths.Slots[4].Base, "7") << "the key keeps the name";
  });
  // Rows run in descending text order of base name. A base shorter than three digits is
  // zero-padded, and a slot with no comment in game.ini shows NO COMMENT.
  EXPECT_THAT(rows, ElementsAre("007 ▼2002/05/14 13:05:09 : 城の前", "2147483647 NO COMMENT.",
                                "101 NO COMMENT.", "1000 NO COMMENT.", "100 NO COMMENT."));
  // LIST=7 preselects 007, the top row.
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(status, "新規保存 = [ Insert ] 上書き保存 = [ Ctrl ] 終了 = [ Esc ]")
      << "a preselection is no click";
}

TEST_F(SaveDialogTest, KakuninAndEnterAreReadOnlyWhenTheFolderHoldsASlot) {
  // These MENU values are ignored while the folder holds no slot: the box stays checked and Enter
  // stays on item 0, as in the first test.
  WriteSaveFile("game.ini", "[MENU]\r\nENTER=2\r\nKAKUNIN=0\r\n");
  Show([&](Tsave_dlg& dialog) {
    EXPECT_TRUE(dialog.kakunin->isChecked());
    EXPECT_EQ(dialog.EnterItem(), 0);
    dialog.SetEnterItem(2);
  });
}

TEST_F(SaveDialogTest, RefusalsPlayNgAndSayWhy) {
  const std::string refusal = "< セーブできません > 上書き対象ファイルを選択して下さい.";
  for (const bool withSlot : {false, true}) {
    SCOPED_TRACE(withSlot);
    // The second round adds a slot, so refusals come both from an empty list and from a list with
    // nothing chosen.
    if (withSlot) WriteSaveFile("001.sav", "old");
    Events().clear();
    Show([&](Tsave_dlg& dialog) {
      dialog.SetEnterItem(2);
      // No row is current, so every overwrite attempt below has no target.
      dialog.filelist->setCurrentRow(-1);
      dialog.uwakaki->setFocus();
      test::PressKey(dialog, Qt::Key_Control);
      EXPECT_EQ(Status(dialog), refusal) << "Ctrl";
      dialog.oldcomment->clear();
      // uwakakiClick is called directly because the button is disabled in the empty-folder round.
      dialog.uwakakiClick();
      EXPECT_EQ(Status(dialog), refusal) << "the button";
      dialog.oldcomment->clear();
      dialog.filelistDblClick();
      EXPECT_EQ(Status(dialog), "") << "a double click only sounds";
      EXPECT_EQ(dialog.Saved, 0);
    });
    EXPECT_THAT(Events(), ElementsAre("play select", "play ng", "play ng", "play ng"));
    EXPECT_THAT(Boxes(), IsEmpty());
  }
  EXPECT_EQ(test::ReadFile(SaveFile("001.sav")), "old");
}

TEST_F(SaveDialogTest, OverwriteAsksWhileKakuninIsChecked) {
  WriteSaveFile("001.sav", "old");
  WriteSaveFile("game.ini", "[COMMENT]\r\n001=\"old comment\"\r\n");
  struct Case {
    bool kakunin;
    BoxAnswer answer;
    bool saved;
  };
  // Cases run in order. Checked with No keeps "old", checked with Yes overwrites, and unchecked
  // overwrites without asking, so the answer queued for that case is never taken.
  for (const Case c : {Case{true, BoxAnswer::No, false}, Case{true, BoxAnswer::Yes, true},
                       Case{false, BoxAnswer::No, true}}) {
    SCOPED_TRACE(std::to_string(c.kakunin) + (c.answer == BoxAnswer::Yes ? " yes" : " no"));
    Events().clear();
    Boxes().clear();
    engine_.boxes.answers = {c.answer};
    std::string status;
    Show([&](Tsave_dlg& dialog) {
      dialog.kakunin->setChecked(c.kakunin);
      dialog.SetEnterItem(2);
      dialog.filelist->setCurrentRow(0);
      dialog.comment->setText("new");
      dialog.oldcomment->clear();
      test::PressKey(dialog, Qt::Key_Control);
      status = Status(dialog);
    });
    std::vector<std::string> sounds = {"play select"};
    if (c.kakunin) {
      sounds.push_back("play beep");
      ASSERT_EQ(Boxes().size(), 1u);
      // The question shows the slot path, the old row, then NEW and the new comment, the latter
      // without a date.
      EXPECT_EQ(Boxes()[0].text, engine_.Shown("murek/save/001.sav") +
                                     "\n\n001 old comment\n\n↑ ( 上書き )\n\nNEW "
                                     "new\n\n上書き保存します. よいでしょうか ?");
      EXPECT_EQ(Boxes()[0].icon, BoxIcon::Question);
      EXPECT_EQ(Boxes()[0].buttons, BoxButtons::YesNo);
    } else {
      EXPECT_THAT(Boxes(), IsEmpty());
    }
    if (c.saved) sounds.push_back("play ok");
    EXPECT_THAT(Events(), ElementsAreArray(sounds));
    EXPECT_EQ(test::ReadFile(SaveFile("001.sav")), c.saved ? Record("new") : "old");
    EXPECT_EQ(status, c.saved ? " [ 001.sav ] ... < 上書きしてファイルを保存 > 完了しました." : "");
    if (c.saved) {
      EXPECT_EQ(IniValue("COMMENT", "001"), std::string(kDate) + "new");
    }
  }
}

TEST_F(SaveDialogTest, ClosingUnsavedAsksUnlessEnterIsOnNoSave) {
  struct Case {
    const char* what;
    int enterItem;
    std::vector<BoxAnswer> answers;
    std::size_t questions;
  };
  // In the first case, Esc asks and the No answer keeps the dialog open; 完了 then asks again and
  // Yes closes it, giving two questions, each with a beep. With item 2 (保存なし), Esc closes at once.
  const Case cases[] = {
      {"Esc, then No, then the close box and Yes", 0, {BoxAnswer::No, BoxAnswer::Yes}, 2},
      {"保存なし closes at once", 2, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boxes().clear();
    Events().clear();
    engine_.boxes.answers.assign(c.answers.begin(), c.answers.end());
    bool openAfterEsc = false;
    Show([&](Tsave_dlg& dialog) {
      dialog.SetEnterItem(c.enterItem);
      test::PressKey(dialog, Qt::Key_Escape);
      openAfterEsc = dialog.isVisible();
      // This is reached only when Esc left the dialog open.
      if (openAfterEsc) dialog.kanryouClick();
    });
    EXPECT_EQ(openAfterEsc, c.questions == 2);
    EXPECT_TRUE(closedByDialog_);
    ASSERT_EQ(Boxes().size(), c.questions);
    for (const auto& box : Boxes()) {
      EXPECT_EQ(box.text, "ゲームデータをまだ [ 保存していません ] . \n\n完了してよいでしょうか ?");
      EXPECT_EQ(box.buttons, BoxButtons::YesNo);
    }
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "play beep"),
              static_cast<long>(c.questions));
  }
}

TEST_F(SaveDialogTest, EnterMovesTheFocusAndASecondEnterPressesTheButton) {
  struct Case {
    int enterItem;
    const char* focused;
    bool saves;
  };
  // Item 0 sends the first Enter to the new-save button and item 2 sends it to 完了; the second
  // Enter presses whichever holds the focus.
  for (const Case c : {Case{0, "sinki", true}, Case{2, "kanryou", false}}) {
    SCOPED_TRACE(c.focused);
    Boxes().clear();
    std::string firstFocus;
    bool openAfterFirst = false;
    Show([&](Tsave_dlg& dialog) {
      dialog.SetEnterItem(c.enterItem);
      dialog.comment->setFocus();
      test::PressKey(dialog, Qt::Key_Return);
      firstFocus = dialog.focusWidget() == dialog.sinki     ? "sinki"
                   : dialog.focusWidget() == dialog.kanryou ? "kanryou"
                                                            : "other";
      openAfterFirst = dialog.isVisible();
      EXPECT_EQ(dialog.EnteredByKey, 1);
      test::PressKey(dialog, Qt::Key_Return);
      if (c.saves) {
        EXPECT_EQ(dialog.focusWidget(), dialog.kanryou) << "a save by key moves on to 完了";
        EXPECT_EQ(dialog.Saved, 1);
      }
    });
    EXPECT_EQ(firstFocus, c.focused);
    EXPECT_TRUE(openAfterFirst) << "the first Enter only moves the focus";
    // A save by key leaves the dialog open, while 完了 under item 2 closes it without asking.
    EXPECT_TRUE(closedByDialog_ != c.saves);
    EXPECT_EQ(Boxes().size(), c.saves ? 1u : 0u) << "the notice, no close question";
  }
}

TEST_F(SaveDialogTest, EveryKeyInTheListBeeps) {
  // Two slots give Down a row to move to; the rows run 002 then 001.
  WriteSaveFile("001.sav", "x");
  WriteSaveFile("002.sav", "x");
  std::string status;
  Show([&](Tsave_dlg& dialog) {
    dialog.SetEnterItem(2);
    dialog.filelist->setFocus();
    dialog.filelist->setCurrentRow(0);
    // The sounds so far are dropped, leaving only those of the two keys.
    Events().clear();
    test::PressKey(dialog, Qt::Key_Down);
    test::PressKey(dialog, Qt::Key_A, "a");
    status = Status(dialog);
    EXPECT_EQ(dialog.filelist->currentRow(), 1) << "the key still acts in the list";
    EXPECT_EQ(test::Cp932Bytes(dialog.oldcomment->toolTip()), status);
  });
  // Row 1 after Down is 001, which has no comment in game.ini.
  EXPECT_EQ(status, "001 NO COMMENT.");
  EXPECT_THAT(Events(), ElementsAre("play beep", "play beep"));
}

TEST_F(SaveDialogTest, TheCommentLimitHoldsForTypingOnly) {
  // The preset is 73 bytes, above the typing limit, with a CR LF inside.
  form_.SaveComment = std::string(70, 'p') + "\r\nx";
  Show([&](Tsave_dlg& dialog) {
    dialog.SetEnterItem(2);
    // 70 + 2 + 1 = 73, with CR and LF each turned into one blank.
    EXPECT_EQ(test::Cp932Bytes(dialog.comment->text()), std::string(70, 'p') + "  x")
        << "a preset stays whole, its line breaks blanks";
    dialog.comment->setFocus();
    dialog.comment->end(false);
    test::PressKey(dialog, Qt::Key_A, "a");
    EXPECT_EQ(test::Cp932Bytes(dialog.comment->text()).size(), 73u) << "no typing past the limit";
    // 62 + 'a' = 63 bytes. あ would make 65, over the 64-byte limit, while 'b' reaches exactly 64
    // and is taken.
    dialog.comment->setText(QString(62, 'q'));
    dialog.comment->end(false);
    test::PressKey(dialog, Qt::Key_A, "a");
    EXPECT_EQ(test::Cp932Bytes(dialog.comment->text()), std::string(62, 'q') + "a");
    test::PressKey(dialog, 0, platform::Cp932ToQString("あ"));
    EXPECT_EQ(test::Cp932Bytes(dialog.comment->text()), std::string(62, 'q') + "a")
        << "two bytes go past 64";
    test::PressKey(dialog, Qt::Key_B, "b");
    EXPECT_EQ(test::Cp932Bytes(dialog.comment->text()), std::string(62, 'q') + "ab");
  });
}

TEST_F(SaveDialogTest, LongCommentsAreCutAndLineBreaksBlanked) {
  // 254 + 2 = 256 bytes, and あ ends past byte 255, so the save keeps the 254 'c' in the file, in
  // the form and in game.ini.
  const std::string longComment = std::string(254, 'c') + "あ";
  form_.SaveComment = longComment;
  Show([&](Tsave_dlg& dialog) {
    dialog.SetEnterItem(2);
    dialog.sinkiClick();
  });
  const std::string cut(254, 'c');
  EXPECT_EQ(test::ReadFile(SaveFile("001.sav")), Record(cut));
  EXPECT_EQ(form_.SaveComment, cut);
  EXPECT_EQ(IniValue("COMMENT", "001"), std::string(kDate) + cut);
}

// The engine ended between the save file and game.ini (killed, the power gone) left the new
// save with the old comment in the load dialog and the tool: the comment is noted first, and
// the next start of either program makes game.ini match.
TEST_F(SaveDialogTest, EndedBetweenTheSaveAndGameIniTheNextStartGivesTheSaveItsComment) {
  for (const bool overwrite : {true, false}) {
    SCOPED_TRACE(overwrite ? "overwrite" : "new save");
    WriteSaveFile("001.sav", "old");
    WriteSaveFile("game.ini", "[COMMENT]\r\n001=\"old comment\"\r\n");
    const std::string slot = overwrite ? "001.sav" : "002.sav";
    // `left` receives a copy of the save folder taken at the moment the slot file is changed, as
    // if the engine had stopped there.
    const test::TempDir left;
    // What the disk holds at the moment the save file is in place.
    const platform::FileChangeHook before =
        platform::SetFileChangeHook([&](const std::string& path) {
          // Only the write of the slot file matters, and by then the comment journal must already
          // be on disk, since the copied game.ini still holds the old comment.
          if (path != SaveFile(slot)) return;
          for (const auto& entry : std::filesystem::directory_iterator(SaveFile(""))) {
            std::filesystem::copy(entry.path(), left / entry.path().filename().string());
          }
        });
    Show([&](Tsave_dlg& dialog) {
      dialog.SetEnterItem(2);
      dialog.kakunin->setChecked(false);
      dialog.comment->setText("new");
      if (overwrite) {
        dialog.filelist->setCurrentRow(0);
        dialog.uwakakiClick();
      } else {
        dialog.sinkiClick();
      }
    });
    // The previous hook is restored so that later writes are not copied.
    platform::SetFileChangeHook(before);
    const std::string base = slot.substr(0, 3);
    EXPECT_EQ(test::ReadFile(left / slot), Record("new"));
    // Run on the copy as the next start would, it moves the noted comment into game.ini and
    // deletes the journal.
    FinishCommentJournal(left / "game.ini", left / "game.ini.journal");
    EXPECT_EQ(platform::IniFile(left / "game.ini").ReadString("COMMENT", base, "missing"),
              std::string(kDate) + "new");
    EXPECT_FALSE(std::filesystem::exists(left / "game.ini.journal"));
    // The live folder saw the save through to its end, so game.ini there already holds the new
    // comment.
    EXPECT_EQ(IniValue("COMMENT", base), std::string(kDate) + "new");
    EXPECT_FALSE(std::filesystem::exists(SaveFile("game.ini.journal")))
        << "gone once game.ini holds it";
    // A new save went to 002.sav; removing it lets the next round start from 001 alone.
    std::filesystem::remove(SaveFile("002.sav"));
  }
}

TEST_F(SaveDialogTest, AFailedSaveChangesNothing) {
  WriteSaveFile("001.sav", "old");
  const std::string ini = "[COMMENT]\r\n001=\"old\"\r\n[MENU]\r\nLIST=001\r\n";
  WriteSaveFile("game.ini", ini);
  struct Case {
    const char* what;
    bool overwrite;
    bool lockFolder;
  };
  // Cases run in order, so the last two find game.ini already a folder, while the first two fail
  // because the folder is read-only.
  for (const Case c : {Case{"a new slot in a read-only folder", false, true},
                       Case{"an overwrite in a read-only folder", true, true},
                       Case{"an overwrite whose game.ini is a folder", true, false},
                       Case{"a new slot whose game.ini is a folder", false, false}}) {
    SCOPED_TRACE(c.what);
    if (!c.lockFolder) {
      std::filesystem::remove_all(SaveFile("game.ini"));
      std::filesystem::create_directories(SaveFile("game.ini"));
    }
    Events().clear();
    Boxes().clear();
    std::string status;
    int saved = -1;
    {
      // The folder is read-only only inside this block, so it is writable again for the checks and
      // the next case.
      std::optional<test::ReadOnlyFolder> locked;
      if (c.lockFolder) locked.emplace(engine_.Native("murek/save"));
      // Stderr is captured and dropped while the failing save runs.
      testing::internal::CaptureStderr();
      Show([&](Tsave_dlg& dialog) {
        dialog.SetEnterItem(2);
        dialog.kakunin->setChecked(false);
        dialog.comment->setText("new");
        if (c.overwrite) {
          dialog.filelist->setCurrentRow(0);
          dialog.uwakakiClick();
        } else {
          dialog.sinkiClick();
        }
        status = Status(dialog);
        saved = dialog.Saved;
      });
      testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(status, "< セーブできません > ファイルを書き込めませんでした.");
    EXPECT_EQ(saved, 0);
    EXPECT_THAT(Events(), ElementsAre("play select", "play ng"));
    EXPECT_THAT(Boxes(), IsEmpty());
    EXPECT_EQ(test::ReadFile(SaveFile("001.sav")), "old");
    EXPECT_FALSE(std::filesystem::exists(SaveFile("002.sav")));
    // game.ini can be compared only while it is still a file.
    if (c.lockFolder) {
      EXPECT_EQ(GameIni(), ini);
    }
    EXPECT_FALSE(std::filesystem::exists(SaveFile("game.ini.journal")))
        << "no note of a comment the slot did not get";
    // The form keeps its preset comment when the save fails.
    EXPECT_EQ(form_.SaveComment, "城の前");
  }
}

}  // namespace
}  // namespace murek
