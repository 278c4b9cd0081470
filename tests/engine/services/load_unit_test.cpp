/*
 * Tests the load dialog that the main form's load menu item opens. The harness starts the engine
 * and writes a script, save slots and game.ini into a scratch game folder. Load installs a hook
 * that drives the modal dialog while it is shown and then records whether the dialog is still
 * visible. Each test then checks what the form holds once the dialog has returned: the load
 * request and slot path, the phase, the live and saved flags, the running state, and the sounds in
 * order. The dialog's status label and tooltip are read back as CP932 bytes and compared with the
 * exact Japanese messages. Settings under [MENU] in game.ini decide the confirmation checkbox and
 * the dialog's size, and the dialog writes both back when it closes.
 */
#include "engine/services/load_unit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/services/save_record.h"
#include "platform/ini_file.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// Packs n as four little-endian bytes. For example, Length(257) gives 0x01 0x01 0x00 0x00. The
// damaged-slot cases splice these bytes into an encoded record at offset 34.
std::string Length(std::uint32_t n) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(n >> (8 * i) & 0xFF);
  return bytes;
}

// Every value differs from the fixture's live state: number flag 9 is 40 here against 3 live, and
// string flag 4 is "saved" against "live". A test can therefore tell whether the load or the live
// game won. All string flags start as NASI before index 4 is set.
TSaveRecord Saved() {
  TSaveRecord record;
  record.Script = "START";
  record.Label = "#RESUME";
  record.Comment = "城の前";
  record.StringFlags.fill("NASI");
  record.NumberFlags[9] = 40;
  record.NumberFlags[256] = -5;
  record.StringFlags[4] = "saved";
  return record;
}

class LoadTest : public testing::Test {
 protected:
  // In START.qsn, the code after #RESUME increments number flag 9. After a load of Saved, one tick
  // therefore turns 40 into 41.
  LoadTest() : form_(engine_.Start()) {
    engine_.WriteProgramFile("murek/START.qsn",
                             test::Script({"#START", "END", "#RESUME", "INC& 9", "END"}));
    // DataDir is in system form with backslashes. SlotPath builds paths the same way, because
    // LoadFileName and QSN->FileName are compared in that form, while SaveFile gives the native
    // path for the filesystem.
    form_.DataDir = engine_.System("murek\\");
    std::filesystem::create_directories(engine_.Native("murek/save"));
    // A scenario under way.
    form_.Phase = TMainform::kPhaseKelmo;
    // The live and saved copies of flag 9 hold different values, 3 and 2, so a test sees whether a
    // load overwrote each copy.
    form_.NumberFlags[9] = 3;
    form_.SavedNumberFlags[9] = 2;
    form_.StringFlags[4] = "live";
    form_.MessageFlags[5] = 1;
    // Starting up plays sounds. Clearing them here means each test sees only the sounds its own
    // actions caused.
    engine_.waves.events.clear();
  }

  std::string SaveFile(std::string_view name) const {
    return engine_.Native("murek/save/" + std::string(name));
  }
  void WriteSaveFile(std::string_view name, std::string_view bytes) const {
    engine_.WriteProgramFile("murek/save/" + std::string(name), bytes);
  }
  std::string SlotPath(std::string_view name) const {
    return engine_.System("murek\\save\\") + std::string(name);
  }
  // The slot's path as the dialog shows it.
  std::string ShownSlot(std::string_view name) const { return SaveFile(name); }
  // The load command as its menu item gives it, with `drive` working the dialog while it is
  // open.
  void Load(const std::function<void(TLoad_dlg&)>& drive) {
    // The hook captures drive by reference, so it serves only the dialog opened by the click
    // below, while Load is still on the stack.
    engine_.whileDialogShown = [&](QDialog& dialog) {
      auto& load = dynamic_cast<TLoad_dlg&>(dialog);
      drive(load);
      // False here means the drive's own actions ended the dialog.
      openAfterDrive_ = load.isVisible();
    };
    form_.mn_load.Click();
  }
  std::string Status(const TLoad_dlg& dialog) const {
    // The comment label doubles as the dialog's status line. Its text is compared as CP932 bytes.
    return test::Cp932Bytes(dialog.comment->text());
  }
  std::vector<std::string>& Events() { return engine_.waves.events; }

  test::EngineHarness engine_;
  TMainform& form_;
  bool openAfterDrive_ = false;
};

TEST_F(LoadTest, ALoadResumesTheSavedGameAtItsLabel) {
  WriteSaveFile("001.sav", EncodeSaveRecord(Saved()));
  // The game starts halted by an error and stopped. A successful load clears ErrorCode to 0 and
  // sets Running again, with LastTick taken from the clock's 5000.
  form_.ErrorCode = 1;  // a game halted by an error
  form_.Running = false;
  engine_.clock.Set(5000);
  std::string status;
  std::string hint;
  Load([&](TLoad_dlg& dialog) {
    EXPECT_FALSE(form_.Running);
    // Choosing row 0 puts the slot's shown path in the status line. The tooltip reads "001 NO
    // COMMENT." because game.ini holds no [COMMENT] entry for slot 001.
    dialog.Filelist->setCurrentRow(0);
    EXPECT_EQ(Status(dialog), ShownSlot("001.sav"));
    EXPECT_EQ(test::Cp932Bytes(dialog.comment->toolTip()), "001 NO COMMENT.");
    // Return acts as the load button. With the checkbox off, the choice closes the dialog at once.
    test::PressKey(dialog, Qt::Key_Return);
    status = Status(dialog);
    hint = test::Cp932Bytes(dialog.comment->toolTip());
  });
  EXPECT_FALSE(openAfterDrive_) << "without 決定で最終確認する the choice closes the dialog";
  EXPECT_EQ(status, " [ 001.sav ] ... < データロード > しました . ◆ 決定 ◆ ボタンで実行します .");
  EXPECT_EQ(hint, "読み込み完了");
  EXPECT_EQ(form_.LoadRequested, 1);
  EXPECT_EQ(form_.LoadFileName, SlotPath("001.sav"));
  EXPECT_EQ(form_.Phase, TMainform::kPhaseLoadScenario);
  EXPECT_EQ(form_.ErrorCode, 0);
  EXPECT_TRUE(form_.Running);
  EXPECT_EQ(form_.LastTick, 5000u);
  EXPECT_TRUE(form_.mn_Save.Enabled());
  EXPECT_TRUE(form_.SaveMarkVisible);
  EXPECT_EQ(form_.SaveMarkTicks, 176);
  EXPECT_EQ(form_.SaveScript, "START");
  EXPECT_EQ(form_.SaveLabel, "#RESUME");
  EXPECT_EQ(form_.SaveComment, "城の前");
  EXPECT_EQ(QSN->FileName, form_.DataDir + "START");
  EXPECT_EQ(QSN->LabelName, "#RESUME");
  // The load writes the record into both the live and the saved copy of each flag array. Flag 256
  // checks that the upper indices come through too, including the negative value.
  for (const auto* flags : {&form_.NumberFlags, &form_.SavedNumberFlags}) {
    EXPECT_EQ((*flags)[9], 40);
    EXPECT_EQ((*flags)[256], -5);
  }
  for (const auto* flags : {&form_.StringFlags, &form_.SavedStringFlags}) {
    EXPECT_EQ((*flags)[4], "saved");
  }
  EXPECT_EQ(form_.MessageFlags[5], 1) << "the seen flags outlive the reset";
  const auto& events = Events();
  // The first three sounds follow the steps in order: select on opening the dialog, ok on the
  // choice, and the music stopping as the engine resets. The beep reload shows later in the list.
  ASSERT_GE(events.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(events.begin(), events.begin() + 3),
              ElementsAre("play select", "play ok", "stop bgm"));
  EXPECT_THAT(events, Contains("load beep " + engine_.Native("system/beep.wav")))
      << "the reset reloaded the sounds";

  // This tick runs the INC& 9 after #RESUME, so 40 becomes 41.
  engine_.Tick();
  EXPECT_EQ(form_.NumberFlags[9], 41) << "the next tick goes on after the saved label";
}

// In the setup phase the handler returns before it builds the dialog. No dialog opens, no sound
// plays, and Running keeps its fixture value.
TEST_F(LoadTest, BeforeTheFirstScenarioTheCommandDoesNothing) {
  form_.Phase = TMainform::kPhaseSetup;
  bool shown = false;
  engine_.whileDialogShown = [&](QDialog&) { shown = true; };
  form_.mn_loadClick();
  EXPECT_FALSE(shown);
  EXPECT_THAT(Events(), IsEmpty());
  EXPECT_TRUE(form_.Running);
}

// Each way of withdrawing the choice must leave the game untouched, except that LastTick moves to
// the clock's 9000. Even ErrorCode 7 stays as it was.
TEST_F(LoadTest, WithdrawingTheChoiceChangesOnlyTheClock) {
  WriteSaveFile("001.sav", EncodeSaveRecord(Saved()));
  form_.ErrorCode = 7;
  form_.LastTick = 1;
  engine_.clock.Set(9000);
  struct Case {
    const char* what;
    std::function<void(TLoad_dlg&)> drive;
    std::vector<std::string> sounds;
  };
  const Case cases[] = {
      {"Esc", [](TLoad_dlg& dialog) { test::PressKey(dialog, Qt::Key_Escape); }, {"play select"}},
      {"キャンセル",
       [](TLoad_dlg& dialog) {
         // This case loads and then cancels. The ng sound from cancelling follows the ok sound,
         // and LoadRequested ends at 0.
         dialog.Filelist->setCurrentRow(0);
         dialog.loadClick();
         dialog.canselClick();
       },
       {"play select", "play ok", "play ng"}},
      {"close box", [](TLoad_dlg&) {}, {"play select"}},
  };
  // The same fixture state serves all three cases, because none of them may change it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events().clear();
    Load(c.drive);
    EXPECT_EQ(form_.LoadRequested, 0);
    EXPECT_EQ(form_.Phase, TMainform::kPhaseKelmo);
    EXPECT_EQ(form_.ErrorCode, 7);
    EXPECT_EQ(form_.NumberFlags[9], 3);
    EXPECT_EQ(form_.StringFlags[4], "live");
    EXPECT_EQ(form_.SavedNumberFlags[9], 2);
    EXPECT_FALSE(form_.mn_Save.Enabled());
    EXPECT_TRUE(form_.Running);
    EXPECT_EQ(form_.LastTick, 9000u);
    EXPECT_EQ(Events(), c.sounds);
  }
}

TEST_F(LoadTest, TheCheckBoxKeepsTheDialogOpenUntilDecided) {
  WriteSaveFile("001.sav", EncodeSaveRecord(Saved()));
  // LOAD_CHECK=1 starts the dialog with Chk_Kakunin checked. A choice then leaves the dialog open,
  // with focus on owari, until the player ends it.
  WriteSaveFile("game.ini", "[MENU]\r\nLOAD_CHECK=1\r\n");
  struct Case {
    const char* what;
    std::function<void(TLoad_dlg&)> end;
    int requested;
  };
  const Case cases[] = {
      {"決定 keeps it", [](TLoad_dlg& dialog) { dialog.owari->click(); }, 1},
      {"the close box keeps it", [](TLoad_dlg& dialog) { dialog.close(); }, 1},
      {"Esc withdraws it", [](TLoad_dlg& dialog) { test::PressKey(dialog, Qt::Key_Escape); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A kept load moves Phase to kPhaseLoadScenario, so each case resets it first.
    form_.Phase = TMainform::kPhaseKelmo;
    bool openAfterChoice = false;
    bool focusOnOwari = false;
    Load([&](TLoad_dlg& dialog) {
      EXPECT_TRUE(dialog.Chk_Kakunin->isChecked());
      dialog.Filelist->setCurrentRow(0);
      dialog.load->click();
      openAfterChoice = dialog.isVisible();
      focusOnOwari = dialog.focusWidget() == dialog.owari;
      // Both owari and the close box keep the pending load, giving LoadRequested 1. Only Esc drops
      // it back to 0.
      c.end(dialog);
    });
    EXPECT_TRUE(openAfterChoice);
    EXPECT_TRUE(focusOnOwari);
    EXPECT_FALSE(openAfterDrive_);
    EXPECT_EQ(form_.LoadRequested, c.requested);
    EXPECT_EQ(form_.Phase,
              c.requested == 1 ? TMainform::kPhaseLoadScenario : TMainform::kPhaseKelmo);
  }
}

TEST_F(LoadTest, CancelWithdrawsTheChoiceAndSaysSo) {
  WriteSaveFile("001.sav", EncodeSaveRecord(Saved()));
  WriteSaveFile("game.ini", "[MENU]\r\nLOAD_CHECK=1\r\n");
  std::string first;
  std::string status;
  std::string hint;
  bool open = false;
  Load([&](TLoad_dlg& dialog) {
    // Before any choice, the status line shows the key help.
    first = Status(dialog);
    dialog.Filelist->setCurrentRow(0);
    dialog.load->click();
    EXPECT_EQ(form_.LoadRequested, 1);
    // Cancel withdraws a request already made, bringing LoadRequested from 1 back to 0. The dialog
    // stays open because the checkbox is on.
    dialog.cansel->click();
    status = Status(dialog);
    hint = test::Cp932Bytes(dialog.comment->toolTip());
    open = dialog.isVisible();
    dialog.owari->click();
  });
  EXPECT_EQ(first, "Enter = [ ロード ] Esc = 読み込みを [ キャンセル ] して [ 決定 ]");
  EXPECT_EQ(status, "データ読み込みをキャンセルしました.");
  EXPECT_EQ(hint, "読み込みキャンセル");
  EXPECT_TRUE(open) << "決定で最終確認する keeps the dialog open";
  EXPECT_FALSE(openAfterDrive_);
  EXPECT_EQ(form_.LoadRequested, 0);
  EXPECT_EQ(form_.Phase, TMainform::kPhaseKelmo);
  EXPECT_THAT(Events(), ElementsAre("play select", "play ok", "play ng"));
}

TEST_F(LoadTest, DamagedSlotsAreRefusedAndChangeNothing) {
  // Each case starts from a valid encoding, so only the damage under test makes the record fail.
  const std::string good = EncodeSaveRecord(Saved());
  TSaveRecord outside = Saved();
  outside.Script = "..\\..\\START";
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The first three cases overwrite the four bytes at offset 34 with a length of 0, 257 or
  // 0xFFFFFFFF. The 257 case also inserts 400 filler bytes before the rest of the record, which
  // resumes at offset 44.
  std::vector<Case> cases = {
      {"N of 0", good.substr(0, 34) + Length(0) + good.substr(38)},
      {"N of 257", good.substr(0, 34) + Length(257) + std::string(400, 'a') + good.substr(44)},
      {"N of 0xFFFFFFFF", good.substr(0, 34) + Length(0xFFFFFFFF) + good.substr(38)},
      {"a script outside the game folder", EncodeSaveRecord(outside)},
  };
  // Cut inside the header, the script, the label, the comment, the numbers and a string flag.
  for (const std::size_t cut : {std::size_t{10}, std::size_t{37}, std::size_t{45}, std::size_t{60},
                                std::size_t{600}, std::size_t{2000}, good.size() - 1}) {
    // Each cut keeps only the first cut bytes. The last cut drops just the final byte.
    cases.push_back({"cut", good.substr(0, cut)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.bytes.size()));
    // Every case rewrites the same slot, so the list always shows one row.
    WriteSaveFile("001.sav", c.bytes);
    Events().clear();
    std::string status;
    Load([&](TLoad_dlg& dialog) {
      dialog.Filelist->setCurrentRow(0);
      dialog.loadClick();
      status = Status(dialog);
      // A refused slot keeps the dialog open, so the player can pick another.
      EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_EQ(status, "< ロードできません > セーブデータが壊れています.");
    EXPECT_THAT(Events(), ElementsAre("play select", "play ng"));
    EXPECT_EQ(form_.LoadRequested, 0);
    EXPECT_EQ(form_.Phase, TMainform::kPhaseKelmo);
    EXPECT_EQ(form_.NumberFlags[9], 3);
    EXPECT_EQ(form_.StringFlags[4], "live");
    // A refusal sets no error code and does not stop the game.
    EXPECT_EQ(form_.ErrorCode, 0);
    EXPECT_TRUE(form_.Running);
  }
}

// A record is at most about 68 KB: a longer file is read no further than that, refused as
// damaged and kept.
TEST_F(LoadTest, ASlotIsReadNoFurtherThanTheLongestRecord) {
  const std::string good = EncodeSaveRecord(Saved());
  // A file of exactly kMaxSaveFileBytes loads, because the padding after a valid record is
  // ignored. One byte more is refused.
  for (const std::size_t size : {kMaxSaveFileBytes, kMaxSaveFileBytes + 1}) {
    SCOPED_TRACE(size);
    WriteSaveFile("001.sav", good + std::string(size - good.size(), 'x'));
    form_.Phase = TMainform::kPhaseKelmo;
    std::string status;
    Load([&](TLoad_dlg& dialog) {
      dialog.Filelist->setCurrentRow(0);
      // Checking the box keeps the dialog open after the choice, so the status line can be read
      // before owari ends it.
      dialog.Chk_Kakunin->setChecked(true);
      dialog.loadClick();
      status = Status(dialog);
      dialog.Chk_Kakunin->setChecked(false);
      dialog.owari->click();
    });
    EXPECT_EQ(status == "< ロードできません > セーブデータが壊れています.",
              size > kMaxSaveFileBytes);
    EXPECT_EQ(form_.Phase == TMainform::kPhaseLoadScenario, size <= kMaxSaveFileBytes);
    // The file keeps its size either way: reading it neither truncates nor removes it.
    EXPECT_EQ(std::filesystem::file_size(SaveFile("001.sav")), size);
  }
}

// Asked to end by a signal while the dialog is open with a slot chosen, the engine withdraws
// the choice as the cancel button does and loads nothing on its way out.
TEST_F(LoadTest, ASignalWithdrawsTheChoiceAndClosesTheWindow) {
  WriteSaveFile("001.sav", EncodeSaveRecord(Saved()));
  WriteSaveFile("game.ini", "[MENU]\r\nLOAD_CHECK=1\r\n");
  // The form is shown first, so the check that the signal hid it means something.
  form_.show();
  Load([&](TLoad_dlg& dialog) {
    dialog.Filelist->setCurrentRow(0);
    dialog.load->click();
    ASSERT_EQ(form_.LoadRequested, 1);
    // The signal arrives while the dialog is modal and a load is pending.
    form_.CloseOnSignal();
  });
  EXPECT_FALSE(openAfterDrive_);
  EXPECT_EQ(form_.LoadRequested, 0);
  EXPECT_EQ(form_.Phase, TMainform::kPhaseKelmo);
  EXPECT_EQ(form_.NumberFlags[9], 3);
  EXPECT_EQ(form_.StringFlags[4], "live");
  EXPECT_FALSE(form_.isVisible());
  // No message box is shown on the way out.
  EXPECT_THAT(engine_.boxes.shown, IsEmpty());
}

TEST_F(LoadTest, AFolderNamedLikeASlotIsNoSlot) {
  // A directory named 001.sav, even one holding a valid slot, does not show in the list.
  std::filesystem::create_directories(SaveFile("001.sav"));
  WriteSaveFile("001.sav/002.sav", EncodeSaveRecord(Saved()));
  std::string status;
  Load([&](TLoad_dlg& dialog) {
    EXPECT_EQ(dialog.Filelist->count(), 0);
    EXPECT_FALSE(dialog.load->isEnabled());
    // With an empty list, Return is refused with the select-a-file message and an ng sound.
    test::PressKey(dialog, Qt::Key_Return);
    status = Status(dialog);
  });
  EXPECT_EQ(status, "< ロードできません > 読み込み対象ファイルを選択して下さい.");
  EXPECT_THAT(Events(), ElementsAre("play select", "play ng"));
  EXPECT_EQ(form_.Phase, TMainform::kPhaseKelmo);
}

TEST_F(LoadTest, ADoubleClickAsksFirst) {
  WriteSaveFile("001.sav", EncodeSaveRecord(Saved()));
  WriteSaveFile("game.ini", "[COMMENT]\r\n001=\"▼2026/12/14 9:05:07 : 城の前\"\r\n");
  // Each answer starts from the kelmo phase, an empty box record and cleared sounds.
  for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
    SCOPED_TRACE(answer == BoxAnswer::Yes ? "yes" : "no");
    form_.Phase = TMainform::kPhaseKelmo;
    engine_.boxes.shown.clear();
    // The harness answers the one box with the queued answer.
    engine_.boxes.answers = {answer};
    Events().clear();
    Load([&](TLoad_dlg& dialog) {
      // With no row selected, the first double click only plays ng. Only the second, on row 0,
      // asks.
      dialog.FilelistDblClick();
      dialog.Filelist->setCurrentRow(0);
      dialog.FilelistDblClick();
    });
    ASSERT_EQ(engine_.boxes.shown.size(), 1u);
    // The box joins the shown path, the slot number with its [COMMENT] entry stripped of quotes,
    // the command's name and the question, separated by blank lines.
    EXPECT_EQ(engine_.boxes.shown[0].text,
              ShownSlot("001.sav") +
                  "\n\n001 ▼2026/12/14 9:05:07 : 城の前\n\n ( ファイルロード )\n\n"
                  "セーブデータを読み込みます. よいでしょうか ?");
    EXPECT_EQ(engine_.boxes.shown[0].icon, BoxIcon::Question);
    EXPECT_EQ(engine_.boxes.shown[0].buttons, BoxButtons::YesNo);
    // The sounds are select, ng from the empty double click, and the box's beep. An ok follows
    // only when the answer is Yes.
    const std::vector<std::string> head(Events().begin(),
                                        Events().begin() + (answer == BoxAnswer::Yes ? 4 : 3));
    if (answer == BoxAnswer::Yes) {
      EXPECT_THAT(head, ElementsAre("play select", "play ng", "play beep", "play ok"));
      EXPECT_FALSE(openAfterDrive_);
    } else {
      EXPECT_THAT(head, ElementsAre("play select", "play ng", "play beep"));
    }
    EXPECT_EQ(form_.LoadRequested, answer == BoxAnswer::Yes ? 1 : 0);
  }
}

TEST_F(LoadTest, TheDialogKeepsItsSizeWithinLimits) {
  struct Case {
    const char* ini;
    int width;
    int height;
  };
  // The default size is 480 by 312. Stored sizes are clamped to between 240 by 200 and 600 by 400,
  // so 1000 by 900 becomes 600 by 400 and 100 by 50 becomes 240 by 200. Only LOAD_CHECK 1 checks
  // the box, so 2 does not.
  const Case cases[] = {
      {"", 480, 312},
      {"[MENU]\r\nLOAD_WIDTH=1000\r\nLOAD_HEIGHT=900\r\n", 600, 400},
      {"[MENU]\r\nLOAD_WIDTH=100\r\nLOAD_HEIGHT=50\r\nLOAD_CHECK=2\r\n", 240, 200},
      {"[MENU]\r\nLOAD_WIDTH=300\r\nLOAD_HEIGHT=250\r\n", 300, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteSaveFile("game.ini", c.ini);
    std::string caption;
    int loadLeft = 0;
    Load([&](TLoad_dlg& dialog) {
      EXPECT_EQ(dialog.width(), c.width);
      EXPECT_EQ(dialog.height(), c.height);
      EXPECT_FALSE(dialog.Chk_Kakunin->isChecked()) << "checked only for 1";
      caption = test::Cp932Bytes(dialog.windowTitle());
      loadLeft = dialog.load->x();
      // The buttons sit relative to the centre. At width 480, owari is at 285 and load at 125, and
      // the comment label is 460 wide.
      EXPECT_EQ(dialog.owari->x(), c.width / 2 + 45);
      EXPECT_EQ(dialog.comment->width(), c.width - 20);
      // The resize to 2000 by 10 is clamped when the size is stored, which gives the 600 and 200
      // checked below. The unchecked box is stored as "0".
      dialog.resize(2000, 10);
    });
    EXPECT_EQ(caption, "▽ロード◇" + engine_.Shown("murek/save/"));
    EXPECT_EQ(loadLeft, c.width / 2 - 115);
    const platform::IniFile ini(SaveFile("game.ini"));
    EXPECT_EQ(ini.ReadInteger("MENU", "LOAD_WIDTH", 0), 600);
    EXPECT_EQ(ini.ReadInteger("MENU", "LOAD_HEIGHT", 0), 200);
    EXPECT_EQ(ini.ReadString("MENU", "LOAD_CHECK", ""), "0");
  }
}

}  // namespace
}  // namespace murek
