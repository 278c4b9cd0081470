#include <sys/stat.h>
#include <unistd.h>
#include <QPushButton>
#include <QTreeWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "config/config_fixture.h"
#include "engine/services/save_record.h"
#include "platform/ini_file.h"

namespace murek::config {
namespace {

using platform::BoxAnswer;
using platform::BoxIcon;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// A save file whose resume label and comment tell it apart.
std::string SaveBytes(std::string_view label, std::string_view comment) {
  TSaveRecord record;
  record.Script = "START";
  record.Label = std::string(label);
  record.Comment = std::string(comment);
  record.NumberFlags[1] = 42;
  record.StringFlags[256] = "旗";
  return EncodeSaveRecord(record);
}

class SlotTest : public ConfigTest {
 protected:
  // Slots 001 to `count`, each holding the label "#n" and the comment "file n", with the
  // game.ini entry "▼2024/01/0n 10:00:0n : com n".
  void MakeSlots(int count) {
    std::string ini = "[SYSTEM]\r\nMITAFAST=1\r\n[COMMENT]\r\n";
    for (int n = 1; n <= count; ++n) {
      const std::string number = Numbered("%.3d", n);
      WriteSave(number + ".sav", SaveBytes(Numbered("#%d", n), Numbered("file%d", n)));
      ini += number + "=\"" + Entry(n) + "\"\r\n";
    }
    WriteSave("game.ini", ini + "[STRFLAG]\r\nS1=\"x\"\r\n");
  }
  // `n` in a printf format: a literal added to a number's text makes GCC 12 warn wrongly of
  // overlapping copies once inlined.
  static std::string Numbered(const char* format, std::size_t n) {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<int>(n));
    return text;
  }
  static std::string Entry(int n) {
    const std::string digit = std::to_string(n);
    return "▼2024/01/0" + digit + " 10:00:0" + digit + " : com" + digit;
  }

  // Each row as "number|date|comment", top first.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < form_->ListView->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = form_->ListView->topLevelItem(i);
      rows.push_back(Text(item->text(0)) + "|" + Text(item->text(1)) + "|" + Text(item->text(2)));
    }
    return rows;
  }
  void Select(std::string_view number) const {
    for (int i = 0; i < form_->ListView->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = form_->ListView->topLevelItem(i);
      if (Text(item->text(0)) == number) form_->ListView->setCurrentItem(item);
    }
  }
  // The label of the save file `name`, which tells which slot it was made as.
  std::string LabelOf(std::string_view name) const {
    const std::optional<TSaveRecord> record = DecodeSaveRecord(ReadSave(name));
    return record ? record->Label : "(no save file)";
  }
  std::string Comment(std::string_view key) const {
    return platform::IniFile(SavePath("game.ini")).ReadString("COMMENT", key, "(none)");
  }
};

TEST_F(SlotTest, TheListShowsTheHighestNumberFirstWithDateAndComment) {
  MakeSlots(3);
  WriteSave("7.sav", SaveBytes("#7", "seven"));
  WriteSave("010.sav", SaveBytes("#10", "ten"));
  WriteSave("nine.txt", "");
  platform::IniFile ini(SavePath("game.ini"));
  ini.WriteString("COMMENT", "002", "\"▼2024/01/02 10:00:02 : two words\"");  // five parts
  ini.WriteString("COMMENT", "003", "\"▼2024/01/03 10:00:03 : \"");           // three parts
  ini.WriteString("COMMENT", "010", "\"just\"");                              // one part
  ini.Save();
  Start();
  EXPECT_THAT(
      Rows(),
      ElementsAre("7|▼****/**/** **:**:**|seven", "010|just |ten", "003|▼2024/01/03 10:00:03|file3",
                  "002|▼2024/01/02 10:00:02|file2", "001|▼2024/01/01 10:00:01|com1"));
  EXPECT_TRUE(form_->ListView->isEnabled());
}

TEST_F(SlotTest, AnEmptyFolderLeavesTheListAndItsButtonsDisabledButTheReset) {
  Start();
  EXPECT_THAT(Rows(), IsEmpty());
  for (QWidget* control :
       {static_cast<QWidget*>(form_->ListView), static_cast<QWidget*>(form_->bt_sv_copy),
        static_cast<QWidget*>(form_->bt_sv_move), static_cast<QWidget*>(form_->bt_sv_del)}) {
    EXPECT_FALSE(control->isEnabled());
  }
  EXPECT_TRUE(form_->BitBtn_Format->isEnabled());
}

TEST_F(SlotTest, ActionsWithoutASelectedRowOnlyTellSo) {
  MakeSlots(2);
  Start();
  const std::string before = ReadSave("game.ini");
  form_->bt_sv_copy->click();
  form_->bt_sv_move->click();
  form_->bt_sv_del->click();
  form_->ListViewDblClick();
  EXPECT_THAT(TakeBoxes(), ElementsAre("コピー対象のファイルを選択して下さい",
                                       "移動対象のファイルを選択して下さい",
                                       "削除対象のファイルを選択して下さい"));
  EXPECT_THAT(boxes_.beeps, IsEmpty());
  EXPECT_THAT(queries_, IsEmpty());
  EXPECT_EQ(ReadSave("game.ini"), before);
}

TEST_F(SlotTest, DeletingCloseTheGapWithTheComments) {
  MakeSlots(5);
  Start();
  Select("003");
  boxes_.answers = {BoxAnswer::No};
  form_->bt_sv_del->click();
  EXPECT_TRUE(SaveExists("005.sav"));
  form_->bt_sv_del->click();
  EXPECT_THAT(TakeBoxes(),
              ElementsAre("セーブデータ番号 [ 003 ] \n\r▼2024/01/03 10:00:03 : com3\n\r"
                          "を削除します。\n\rよいでしょうか ?",
                          "セーブデータ番号 [ 003 ] \n\r▼2024/01/03 10:00:03 : com3\n\r"
                          "を削除します。\n\rよいでしょうか ?"));
  EXPECT_THAT(boxes_.beeps, ElementsAre(BoxIcon::Question, BoxIcon::Question));
  EXPECT_EQ(LabelOf("001.sav"), "#1");
  EXPECT_EQ(LabelOf("003.sav"), "#4");
  EXPECT_EQ(LabelOf("004.sav"), "#5");
  EXPECT_FALSE(SaveExists("005.sav"));
  EXPECT_EQ(Comment("003"), Entry(4));
  EXPECT_EQ(Comment("004"), Entry(5));
  EXPECT_EQ(Comment("005"), "(none)");
  EXPECT_THAT(Rows(),
              ElementsAre("004|▼2024/01/05 10:00:05|com5", "003|▼2024/01/04 10:00:04|com4",
                          "002|▼2024/01/02 10:00:02|com2", "001|▼2024/01/01 10:00:01|com1"));
  EXPECT_THAT(ReadSave("game.ini"), HasSubstr("[STRFLAG]\r\nS1=\"x\"\r\n"));
}

TEST_F(SlotTest, MovingPutsTheSaveLastAndTheOthersCloseUp) {
  MakeSlots(5);
  Start();
  Select("002");
  form_->bt_sv_move->click();
  EXPECT_THAT(TakeBoxes(),
              ElementsAre("セーブデータ番号 [ 002 ] の内容を\n\r番号 [ 005 ] に移動します。"
                          "\n\rよいでしょうか ?"));
  const char* labels[] = {"#1", "#3", "#4", "#5", "#2"};
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(LabelOf("00" + std::to_string(n) + ".sav"), labels[n - 1]) << n;
  }
  EXPECT_FALSE(SaveExists("006.sav"));
  EXPECT_EQ(Comment("002"), Entry(3));
  EXPECT_EQ(Comment("005"), Entry(2));
  EXPECT_EQ(Comment("006"), "(none)");
  EXPECT_EQ(Rows().front(), "005|▼2024/01/02 10:00:02|com2");
}

TEST_F(SlotTest, CopyingMakesTheFirstFreeNumberWithTheDateAndComment) {
  MakeSlots(5);
  Start();
  Select("003");
  form_->bt_sv_copy->click();
  EXPECT_THAT(TakeBoxes(),
              ElementsAre("セーブデータ番号 [ 003 ] の内容を\n\r新規に作成するファイル "
                          "[ 006 ] にコピーします。\n\rよいでしょうか ?"));
  EXPECT_EQ(ReadSave("006.sav"), ReadSave("003.sav"));
  EXPECT_THAT(ReadSave("game.ini"), HasSubstr("006=\"" + Entry(3) + "\"\r\n"));
  EXPECT_EQ(Rows().front(), "006|▼2024/01/03 10:00:03|com3");

  // The first free number fills a gap.
  std::filesystem::remove(SavePath("002.sav"));
  Select("005");
  form_->bt_sv_copy->click();
  EXPECT_EQ(LabelOf("002.sav"), "#5");
}

TEST_F(SlotTest, TheRenumberingCountsRowsNotNumbers) {
  MakeSlots(2);
  WriteSave("005.sav", SaveBytes("#5", "five"));
  Start();
  Select("001");
  form_->bt_sv_del->click();
  EXPECT_EQ(LabelOf("001.sav"), "#2");
  EXPECT_FALSE(SaveExists("002.sav"));
  EXPECT_EQ(LabelOf("005.sav"), "#5");
  EXPECT_EQ(Comment("001"), Entry(2));
  EXPECT_THAT(ReadSave("game.ini"), HasSubstr("002=\"▼****/**/** **:**:** : コメント なし\"\r\n"));
  EXPECT_EQ(Comment("003"), "(none)");
  // A gap has nothing to rename, which is no failure to tell.
  EXPECT_THAT(TakeBoxes(), testing::SizeIs(1));
}

TEST_F(SlotTest, AOneDigitNameRenumbersInThreeDigits) {
  WriteSave("7.sav", SaveBytes("#7", "seven"));
  WriteSave("game.ini", "[COMMENT]\r\n7=\"▼2024/01/07 10:00:07 : com7\"\r\n");
  Start();
  EXPECT_THAT(Rows(), ElementsAre("7|▼2024/01/07 10:00:07|com7"));
  Select("7");
  form_->bt_sv_del->click();
  EXPECT_FALSE(SaveExists("7.sav"));
  // One row: from 7 to 0 renames nothing, and the key of the count, 001, goes.
  EXPECT_EQ(Comment("7"), Entry(7));
}

TEST_F(SlotTest, ANameThatIsNoNumberStopsDeleteAndMoveBeforeAnyChange) {
  MakeSlots(2);
  WriteSave("abc.sav", SaveBytes("#abc", "letters"));
  Start();
  const std::string before = ReadSave("game.ini");
  for (QPushButton* button : {form_->bt_sv_del, form_->bt_sv_move}) {
    Select("abc");
    button->click();
    const auto& box = boxes_.shown.back();
    EXPECT_EQ(box.text, "'abc' is not a valid integer value");
    EXPECT_EQ(box.icon, BoxIcon::Error);
    EXPECT_EQ(LabelOf("abc.sav"), "#abc");
    EXPECT_FALSE(SaveExists("003.sav"));
    EXPECT_EQ(ReadSave("game.ini"), before);
  }
}

TEST_F(SlotTest, TheCommentEditRewritesTheEntryAndTheSaveFile) {
  MakeSlots(2);
  Start();
  Select("002");
  const struct {
    std::optional<std::string> answer;
    std::string comment;
  } cases[] = {
      {std::string(70, 'x'), std::string(64, 'x')},
      {std::string(63, 'y') + "あ", std::string(63, 'y')},
      {"同じ", "同じ"},
      {"同じ", "同じ"},  // confirmed unchanged, written again the same
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    inputs_.push_back(c.answer);
    form_->ListViewDblClick();
    EXPECT_EQ(Comment("002"), "▼2024/01/02 10:00:02 : " + c.comment);
    const std::optional<TSaveRecord> record = DecodeSaveRecord(ReadSave("002.sav"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Comment, c.comment);
    EXPECT_EQ(record->Label, "#2");
    EXPECT_EQ(record->NumberFlags[1], 42);
    EXPECT_EQ(record->StringFlags[256], "旗");
    EXPECT_EQ(Rows().front(), "002|▼2024/01/02 10:00:02|" + c.comment);
  }
  EXPECT_EQ(queries_.front().caption, "コメントの編集");
  EXPECT_EQ(queries_.front().prompt, "新しいコメントが設定できます");
  EXPECT_EQ(queries_.front().text, "com2");
  EXPECT_EQ(queries_.back().text, "同じ");

  // Cancelled: nothing changes.
  const std::string ini = ReadSave("game.ini");
  const std::string save = ReadSave("002.sav");
  inputs_.push_back(std::nullopt);
  form_->ListViewDblClick();
  EXPECT_EQ(ReadSave("game.ini"), ini);
  EXPECT_EQ(ReadSave("002.sav"), save);
}

TEST_F(SlotTest, EnterAndEveryTypedKeyOnTheListEditTheComment) {
  MakeSlots(1);
  Start();
  Select("001");
  form_->ListView->setFocus();
  for (const auto& [key, text] :
       {std::pair{Qt::Key_Return, QString("\r")}, {Qt::Key_A, QString("a")}}) {
    inputs_.push_back(std::nullopt);
    test::PressKey(*form_->ListView, key, text);
  }
  EXPECT_EQ(queries_.size(), 2u);
  test::PressKey(*form_->ListView, Qt::Key_Down);       // types nothing
  test::PressKey(*form_->ListView, Qt::Key_Tab, "\t");  // moves the focus
  EXPECT_EQ(queries_.size(), 2u);
}

TEST_F(SlotTest, AResetAsksTwiceAndDeletesSlotsCommentsAndSeenFlagsOnly) {
  MakeSlots(3);
  WriteSave("mesflag.mfg", "\x01\x00");
  WriteSave("usermemo.txt", "memo");
  WriteSave("screen.ini", "[SYSTEM]\r\nSCREEN=1\r\n");
  Start();
  for (const auto& answers :
       {std::deque{BoxAnswer::No}, std::deque{BoxAnswer::Yes, BoxAnswer::No}}) {
    boxes_.answers = answers;
    form_->BitBtn_Format->click();
    EXPECT_TRUE(SaveExists("001.sav"));
    EXPECT_TRUE(SaveExists("mesflag.mfg"));
  }
  TakeBoxes();
  form_->BitBtn_Format->click();
  EXPECT_THAT(TakeBoxes(),
              ElementsAre("セーブデータを全て削除し、ゲームを初期化します。\n\rよいでしょうか？",
                          "[ 再確認 ] ゲームを初期化します。\n\r本当によいですか ？"));
  for (const char* name : {"001.sav", "002.sav", "003.sav", "mesflag.mfg"}) {
    EXPECT_FALSE(SaveExists(name)) << name;
  }
  EXPECT_EQ(ReadSave("game.ini"),
            "[SYSTEM]\r\nMITAFAST=1\r\n[COMMENT]\r\n[STRFLAG]\r\nS1=\"x\"\r\n");
  EXPECT_EQ(ReadSave("usermemo.txt"), "memo");
  EXPECT_EQ(ReadSave("screen.ini"), "[SYSTEM]\r\nSCREEN=1\r\n");
  EXPECT_THAT(Rows(), IsEmpty());

  // With an empty list only the seen flags go.
  WriteSave("mesflag.mfg", "\x01\x00");
  form_->BitBtn_Format->click();
  EXPECT_FALSE(SaveExists("mesflag.mfg"));
}

TEST_F(SlotTest, AFailedStepIsToldAndNeverRenumbersOverAFileStillThere) {
  MakeSlots(3);
  Start();
  const std::string ini = ReadSave("game.ini");
  {
    // Nothing can be deleted, renamed or made in a folder that cannot be written.
    const test::ReadOnlyFolder locked(game_ / "murek/save");
    // In the player's words: what could not be done with which file.
    const struct {
      QPushButton* button;
      const char* failed;
      const char* done;
    } cases[] = {{form_->bt_sv_del, "002.sav", "ファイルを削除できませんでした。"},
                 {form_->bt_sv_move, "004.sav", "ファイルに書き込めませんでした。"},
                 {form_->bt_sv_copy, "004.sav", "ファイルに書き込めませんでした。"}};
    for (const auto& [button, failed, done] : cases) {
      Select("002");
      boxes_.shown.clear();
      button->click();
      ASSERT_EQ(boxes_.shown.size(), 2u);
      EXPECT_EQ(boxes_.shown[1].icon, BoxIcon::Error);
      EXPECT_THAT(boxes_.shown[1].text, HasSubstr("ファイルの操作に失敗しました。"));
      EXPECT_THAT(boxes_.shown[1].text, HasSubstr(failed));
      EXPECT_THAT(boxes_.shown[1].text, HasSubstr(done));
      EXPECT_THAT(boxes_.shown[1].text, testing::Not(HasSubstr("Cannot ")));
    }
  }
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(LabelOf("00" + std::to_string(n) + ".sav"), "#" + std::to_string(n));
  EXPECT_FALSE(SaveExists("004.sav"));
  EXPECT_EQ(ReadSave("game.ini"), ini);
}

TEST_F(SlotTest, AMoveWhoseCopyFailedKeepsTheSave) {
  MakeSlots(3);
  // The copy's target name is taken by a folder, which no file write replaces.
  std::filesystem::create_directories(SavePath("004.sav.d"));
  Start();
  std::filesystem::rename(SavePath("004.sav.d"), SavePath("004.sav"));
  Select("002");
  boxes_.answers = {BoxAnswer::Yes};
  form_->bt_sv_move->click();
  EXPECT_EQ(LabelOf("002.sav"), "#2");
  EXPECT_EQ(LabelOf("003.sav"), "#3");
  EXPECT_EQ(Comment("002"), Entry(2));
  EXPECT_EQ(boxes_.shown.back().icon, BoxIcon::Error);
}

// What an action may meet in game.ini: a value holding a byte that a profile line cannot
// hold, or a folder in the file's place. Whatever it meets, every save stays whole, each row's
// comment stays with its save, and the list shows the disk.
TEST_F(SlotTest, ActionsMeetingABadGameIniLoseNoSaveAndLeaveTheListTrue) {
  enum class Trigger { LoneCr, Nul, Folder };
  enum class Action { Delete, Move, Copy, Edit };
  const struct {
    Action action;
    const char* name;
    std::vector<int> labels;  // the save of each slot 001, 002, ... afterwards
  } actions[] = {{Action::Delete, "delete", {1, 2, 4, 5}},
                 {Action::Move, "move", {1, 2, 4, 5, 3}},
                 {Action::Copy, "copy", {1, 2, 3, 4, 5, 3}},
                 {Action::Edit, "comment edit", {1, 2, 3, 4, 5}}};
  for (const Trigger trigger : {Trigger::LoneCr, Trigger::Nul, Trigger::Folder}) {
    for (const auto& [action, name, labels] : actions) {
      SCOPED_TRACE(std::string(name) + ", trigger " + std::to_string(static_cast<int>(trigger)));
      std::filesystem::remove_all(game_ / "murek/save");
      std::filesystem::create_directories(game_ / "murek/save");
      MakeSlots(5);
      if (trigger == Trigger::Folder) {
        std::filesystem::remove(SavePath("game.ini"));
        std::filesystem::create_directories(SavePath("game.ini"));
      } else {
        std::string ini = ReadSave("game.ini");
        // Inside the word, or after it: the reader's text stops at a NUL.
        const std::size_t at = ini.find("com4\"");
        ini = ini.substr(0, at) +
              (trigger == Trigger::LoneCr ? std::string("com\r4") : std::string("com4\0x", 6)) +
              ini.substr(at + 4);
        WriteSave("game.ini", ini);
      }
      Start();
      boxes_.shown.clear();
      Select("003");
      testing::internal::CaptureStderr();
      switch (action) {
        case Action::Delete:
          form_->bt_sv_del->click();
          break;
        case Action::Move:
          form_->bt_sv_move->click();
          break;
        case Action::Copy:
          form_->bt_sv_copy->click();
          break;
        case Action::Edit:
          inputs_.push_back("new");
          test::PressKey(*form_->ListView, Qt::Key_Return, "\r");  // as the player edits
          break;
      }
      testing::internal::GetCapturedStderr();
      for (std::size_t n = 1; n <= labels.size(); ++n) {
        EXPECT_EQ(LabelOf(Numbered("%.3d.sav", n)), Numbered("#%d", labels[n - 1])) << n;
      }
      EXPECT_FALSE(SaveExists(Numbered("%.3d.sav", labels.size() + 1)));
      const std::vector<std::string> rows = Rows();
      ASSERT_EQ(rows.size(), labels.size());
      for (const std::string& row : rows) {
        const std::string number = row.substr(0, 3);
        const std::string label = LabelOf(number + ".sav");
        // The comment names its save by its digit: "com4", "file4" (or it is the new one).
        const std::string comment = row.substr(row.rfind('|') + 1);
        EXPECT_TRUE(comment.find(label.back()) != std::string::npos || comment == "new")
            << row << " " << label;
      }
    }
  }
}

// A row whose file was replaced after the list was built names another save: the action is
// refused, and the list is built anew.
TEST_F(SlotTest, AnActionOnARowWhoseFileChangedSinceTheListWasBuiltDoesNothing) {
  MakeSlots(3);
  Start();
  const std::function<void()> actions[] = {
      [this] { form_->bt_sv_del->click(); }, [this] { form_->bt_sv_move->click(); },
      [this] { form_->bt_sv_copy->click(); }, [this] { form_->ListViewDblClick(); },
      [this] { form_->BitBtn_Format->click(); }};
  int round = 0;
  for (const auto& act : actions) {
    SCOPED_TRACE(round);
    Select("002");
    const std::string other = Numbered("#other%d", round++);
    WriteSave("002.new", SaveBytes(other, "other"));
    std::filesystem::rename(SavePath("002.new"), SavePath("002.sav"));
    boxes_.shown.clear();
    inputs_.push_back("new");
    act();
    inputs_.clear();
    EXPECT_EQ(LabelOf("002.sav"), other);
    EXPECT_EQ(LabelOf("001.sav"), "#1");
    EXPECT_EQ(LabelOf("003.sav"), "#3");
    EXPECT_FALSE(SaveExists("004.sav"));
    ASSERT_FALSE(boxes_.shown.empty());
    EXPECT_THAT(
        boxes_.shown.back().text,
        HasSubstr("セーブデータが一覧を作った後で変わっていたため、一覧を作り直しました。"));
    EXPECT_TRUE(form_->ListView->selectedItems().isEmpty());
  }
}

// A slot that cannot be read keeps its row and locks nothing: it is named once, and can be
// deleted.
TEST_F(SlotTest, ADamagedSlotIsNamedOnceAndCanBeDeleted) {
  MakeSlots(3);
  std::string damaged = SaveBytes("#2", "file2");
  damaged.resize(40);
  WriteSave("002.sav", damaged);
  platform::IniFile ini(SavePath("game.ini"));
  ini.WriteString("COMMENT", "002", "\"▼2024/01/02 10:00:02 : \"");  // read from the file
  ini.Save();
  testing::internal::CaptureStderr();
  Start();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].icon, BoxIcon::Warning);
  EXPECT_THAT(boxes_.shown[0].text, HasSubstr(game_.Path() + "murek/save/002.sav"));
  EXPECT_TRUE(form_->PageControl->isEnabled());
  EXPECT_THAT(Rows(), ElementsAre("003|▼2024/01/03 10:00:03|com3", "002|▼2024/01/02 10:00:02|",
                                  "001|▼2024/01/01 10:00:01|com1"));
  // Copying another slot builds the list again: the damaged one is not named again.
  Select("001");
  form_->bt_sv_copy->click();
  EXPECT_EQ(boxes_.shown.size(), 2u) << "the copy's question only";
  Select("002");
  form_->bt_sv_del->click();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(LabelOf("002.sav"), "#3");
  EXPECT_EQ(LabelOf("003.sav"), "#1");
  EXPECT_EQ(ReadSave("001.sav"), SaveBytes("#1", "file1"));
  EXPECT_FALSE(SaveExists("004.sav"));
}

TEST_F(SlotTest, FolderSearchStaysInsideAndEndsOnLinkLoops) {
  MakeSlots(1);
  std::filesystem::create_directories(SavePath("old.sav"));
  WriteSave("old.sav/009.sav", SaveBytes("#9", "nine"));
  ASSERT_EQ(symlink(".", SavePath("loop.sav").c_str()), 0);
  WriteSave("..\\up.sav", SaveBytes("#up", "up"));  // to the system, a file of the folder above
  platform::IniFile ini(SavePath("game.ini"));
  for (const char* key : {"old", "loop", "009"}) ini.WriteString("COMMENT", key, "\"a b : c\"");
  ini.Save();
  Start();
  std::vector<std::string> found;
  const std::string save = game_.Path() + "murek\\save\\";
  form_->FindFiles(save, "*.sav", found, true);
  EXPECT_THAT(found, ElementsAre(save + "001.sav", save + "loop.sav", save + "old.sav",
                                 save + "old.sav\\009.sav"));
  EXPECT_THAT(Rows(),
              ElementsAre("old|a b|c", "loop|a b|c", "009|a b|c", "001|▼2024/01/01 10:00:01|com1"));
}

}  // namespace
}  // namespace murek::config
