#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "config/config_fixture.h"
#include "engine/services/comment_journal.h"
#include "engine/services/save_record.h"
#include "platform/desktop/close_signals.h"
#include "platform/file_changes.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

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
  // MakeSlots in a save folder emptied first.
  void RemakeSlots(int count) {
    std::filesystem::remove_all(game_ / "murek/save");
    MakeSlots(count);
  }
  // Slots 001 to `count`, each holding the label "#n" and the comment "file n", with the
  // game.ini entry "▼2024/01/0n 10:00:0n : com n".
  void MakeSlots(int count) {
    std::string ini = "[SYSTEM]\r\nMITAFAST=1\r\n[COMMENT]\r\n";
    entries_.clear();
    for (int n = 1; n <= count; ++n) {
      const std::string number = Numbered("%.3d", n);
      WriteSave(number + ".sav", SaveBytes(Numbered("#%d", n), Numbered("file%d", n)));
      ini += number + "=\"" + Entry(n) + "\"\r\n";
      entries_[Numbered("#%d", n)] = Entry(n);
    }
    WriteSave("game.ini", ini + "[STRFLAG]\r\nS1=\"x\"\r\n");
  }
  // One more slot file `name` + ".sav" holding `label`, with the game.ini entry `entry`.
  void AddSlot(std::string_view name, std::string_view label, const std::string& entry) {
    WriteSave(std::string(name) + ".sav", SaveBytes(label, "file"));
    platform::IniFile ini(SavePath("game.ini"));
    ini.WriteString("COMMENT", name, "\"" + entry + "\"");
    ini.Save();
    entries_[std::string(label)] = entry;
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
    if (!SaveExists(name)) return "(no file)";
    const std::optional<TSaveRecord> record = DecodeSaveRecord(ReadSave(name));
    return record ? record->Label : "(no save file)";
  }
  // How a box names the save folder's `name`.
  std::string Shown(std::string_view name) const { return platform::ShownPath(SavePath(name)); }
  std::string Comment(std::string_view key) const {
    return platform::IniFile(SavePath("game.ini")).ReadString("COMMENT", key, "(none)");
  }

  // Each save file of the save folder as "name label", in name order.
  std::vector<std::string> Saves() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(game_ / "murek/save")) {
      const std::string name = entry.path().filename();
      if (entry.is_regular_file() && name.ends_with(".sav")) names.insert(name);
    }
    std::vector<std::string> saves;
    for (const std::string& name : names) {
      saves.push_back(name.substr(0, name.size() - 4) + " " + LabelOf(name));
    }
    return saves;
  }
  // The saves whose comment is not the one made with them, in game.ini as the next start of the
  // engine or the tool reads it from the disk now: with the edits a journal beside it notes.
  std::vector<std::string> StaleSlots() const {
    platform::IniFile ini(SavePath("game.ini"));
    ApplyCommentJournalFile(SavePath("game.ini.journal"), ini);
    std::vector<std::string> stale;
    for (const std::string& save : Saves()) {
      const std::string number = save.substr(0, save.find(' '));
      const auto made = entries_.find(save.substr(save.find(' ') + 1));
      if (made == entries_.end() || ini.ReadString("COMMENT", number, "(none)") != made->second) {
        stale.push_back(save);
      }
    }
    return stale;
  }
  // Whether each save made, but `gone`, is still in the save folder.
  bool NoSaveLost(std::string_view gone = {}) const {
    std::set<std::string> labels;
    for (const std::string& save : Saves()) labels.insert(save.substr(save.find(' ') + 1));
    return std::all_of(entries_.begin(), entries_.end(), [&](const auto& made) {
      return made.first == gone || labels.contains(made.first);
    });
  }

  // The game.ini comment of each save, by its label.
  std::map<std::string, std::string> entries_;
};

// Calls `look` after each change on the disk for the scope.
class LookingBetweenSteps {
 public:
  explicit LookingBetweenSteps(std::function<void(const std::string& path)> look)
      : before_(platform::SetFileChangeHook(std::move(look))) {}
  ~LookingBetweenSteps() { platform::SetFileChangeHook(before_); }
  LookingBetweenSteps(const LookingBetweenSteps&) = delete;
  LookingBetweenSteps& operator=(const LookingBetweenSteps&) = delete;

 private:
  platform::FileChangeHook before_;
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
  // One row: from 7 to 0 renames nothing, and the key of the count, 001, goes; so does the key
  // of the file deleted, as no file took its place.
  EXPECT_EQ(Comment("7"), "(none)");
  EXPECT_THAT(ReadSave("game.ini"), testing::Not(HasSubstr("7=")));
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
    EXPECT_EQ(box.text, "'abc' は有効な整数値ではありません。");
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

// A box fits the screen however many files failed or are damaged: it names the first few and
// counts the rest, which stderr names. (Sixty failures made a box of 5,028 pixels.)
TEST_F(SlotTest, BoxesNameAFewFilesAndCountTheRest) {
  const auto count = [](const std::string& text, std::string_view what) {
    int found = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
    return found;
  };
  RemakeSlots(30);
  Start();
  boxes_.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
  boxes_.shown.clear();
  testing::internal::CaptureStderr();
  {
    const test::ReadOnlyFolder locked(game_ / "murek/save");
    form_->BitBtn_Format->click();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(said, "murekconfig: "), 30) << "every failure on stderr";
  ASSERT_EQ(boxes_.shown.size(), 3u);
  EXPECT_EQ(count(boxes_.shown[2].text, "理由 : "), 5);
  EXPECT_THAT(boxes_.shown[2].text, testing::EndsWith("\n\rほか 25 件"));
  EXPECT_EQ(Saves().size(), 30u);

  std::string damaged = SaveBytes("#0", "file");
  damaged.resize(40);
  platform::IniFile ini(SavePath("game.ini"));
  for (int n = 1; n <= 12; ++n) {
    WriteSave(Numbered("%.3d.sav", n), damaged);
    // Without its comment: it is read from the file.
    ini.WriteString("COMMENT", Numbered("%.3d", n), "\"▼2024/01/02 10:00:02 : \"");
  }
  ini.Save();
  boxes_.shown.clear();
  testing::internal::CaptureStderr();
  Start();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  const std::string& told = boxes_.shown[0].text;
  EXPECT_EQ(count(told, game_.Path() + "murek/save/"), 10);
  EXPECT_THAT(told, HasSubstr(Shown("010.sav") + "\n\rほか 2 件\n\r削除、コピー"));
}

// The search lists folders that match and what they hold; the slots are only the save
// folder's own files, so that no row names a file that another row names too.
TEST_F(SlotTest, FolderSearchStaysInsideAndEndsOnLinkLoops) {
  MakeSlots(3);
  std::filesystem::create_directories(SavePath("old.sav"));
  WriteSave("old.sav/009.sav", SaveBytes("#9", "nine"));
  WriteSave("old.sav/001.sav", SaveBytes("#inner", "inner"));
  ASSERT_EQ(symlink(".", SavePath("loop.sav").c_str()), 0);
  ASSERT_EQ(mkfifo(SavePath("pipe.sav").c_str(), 0600), 0);
  WriteSave("..\\up.sav", SaveBytes("#up", "up"));  // to the system, a file of the folder above
  platform::IniFile ini(SavePath("game.ini"));
  for (const char* key : {"old", "loop", "009", "pipe"}) {
    ini.WriteString("COMMENT", key, "\"a b : c\"");
  }
  ini.Save();
  Start();
  std::vector<std::string> found;
  const std::string save = game_.Path() + "murek\\save\\";
  form_->FindFiles(save, "*.sav", found, true);
  EXPECT_THAT(found, ElementsAre(save + "001.sav", save + "002.sav", save + "003.sav",
                                 save + "loop.sav", save + "old.sav", save + "old.sav\\001.sav",
                                 save + "old.sav\\009.sav", save + "pipe.sav"));
  EXPECT_THAT(Rows(), ElementsAre("003|▼2024/01/03 10:00:03|com3", "002|▼2024/01/02 10:00:02|com2",
                                  "001|▼2024/01/01 10:00:01|com1"));
  // Deleting 001 acts on the save folder's own 001 alone.
  Select("001");
  form_->bt_sv_del->click();
  EXPECT_EQ(LabelOf("001.sav"), "#2");
  EXPECT_EQ(LabelOf("old.sav/001.sav"), "#inner");
  EXPECT_EQ(LabelOf("old.sav/009.sav"), "#9");
  EXPECT_THAT(Rows(),
              ElementsAre("002|▼2024/01/03 10:00:03|com3", "001|▼2024/01/02 10:00:02|com2"));
}

// A rename that fails leaves the file where it was, and its comment with it: no save shows
// another's comment. The renumbering stops there, every later rename being bound to fail, and the
// player is told what stood in its way, which the list may not show (each later rename was told
// instead, as a name taken under its own name).
TEST_F(SlotTest, ACommentMovesOnlyWithItsFile) {
  enum class Failure { NameTaken, Folder, ReadOnly };
  const struct {
    const char* name;
    Failure failure;
    bool move;
    std::vector<std::string> saves;  // afterwards
    std::string reason;
    int failed;    // renames or writes told
    bool stopped;  // a rename failed, which stopped the renumbering
  } cases[] = {
      {"delete beside a name taken",
       Failure::NameTaken,
       false,
       {"001 #1", "002 #2", "003 #3", "004 #4", "005 #5"},
       "save/002.sav\n\r理由 : 新しい名前の " + Shown("001.sav") +
           " に同じ名前のファイルが既にあります。",
       1,
       true},
      {"move beside a name taken",
       Failure::NameTaken,
       true,
       {"001 #1", "002 #2", "003 #3", "004 #4", "005 #5", "006 #01"},
       "save/002.sav\n\r理由 : 新しい名前の " + Shown("001.sav") +
           " に同じ名前のファイルが既にあります。",
       1,
       true},
      {"delete up to a folder",
       Failure::Folder,
       false,
       {"001 #2", "004 #4", "005 #5"},
       "save/004.sav\n\r理由 : 新しい名前の " + Shown("003.sav") +
           " に同じ名前のフォルダが既にあります。",
       1,
       true},
      {"move onto a folder",
       Failure::Folder,
       true,
       {"001 #1", "002 #2", "004 #4", "005 #5"},
       "同じ名前のフォルダがあります。",
       1,
       false},
      {"delete in a folder locked meanwhile",
       Failure::ReadOnly,
       false,
       {"001 #1", "003 #3", "004 #4", "005 #5"},
       "アクセスが拒否されました。",
       1,
       false},
      // The journal, made before the lock, takes the comments; game.ini cannot be written.
      {"move in a folder locked meanwhile",
       Failure::ReadOnly,
       true,
       {"001 #1", "003 #3", "004 #4", "005 #5", "006 #2"},
       "アクセスが拒否されました。",
       2,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemakeSlots(5);
    std::string selected = "002";
    switch (c.failure) {
      case Failure::NameTaken:
        AddSlot("01", "#01", "▼2024/02/01 11:00:00 : com01");
        selected = "01";
        break;
      case Failure::Folder:
        std::filesystem::remove(SavePath("003.sav"));
        std::filesystem::create_directory(SavePath("003.sav"));
        selected = "001";
        break;
      case Failure::ReadOnly:
        break;
    }
    Start();
    Select(selected);
    boxes_.shown.clear();
    {
      // Locked once the selected save is gone: the renumbering after it cannot go on.
      std::optional<test::ReadOnlyFolder> locked;
      const LookingBetweenSteps look([&](const std::string&) {
        if (c.failure == Failure::ReadOnly && !locked && !SaveExists(selected + ".sav")) {
          locked.emplace(game_ / "murek/save");
        }
      });
      testing::internal::CaptureStderr();
      (c.move ? form_->bt_sv_move : form_->bt_sv_del)->click();
      testing::internal::GetCapturedStderr();
    }
    EXPECT_THAT(Saves(), testing::ElementsAreArray(c.saves));
    EXPECT_THAT(StaleSlots(), IsEmpty());
    // The deleted or moved file's own key goes with it.
    if (c.failure == Failure::NameTaken) {
      EXPECT_EQ(Comment("01"), "(none)");
    }
    ASSERT_EQ(boxes_.shown.size(), 2u);
    const std::string& told = boxes_.shown[1].text;
    EXPECT_THAT(told, HasSubstr("ファイルの操作に失敗しました。"));
    EXPECT_THAT(told, HasSubstr(c.reason));
    int reasons = 0;
    for (std::size_t at = told.find("理由 : "); at != std::string::npos;
         at = told.find("理由 : ", at + 1)) {
      ++reasons;
    }
    EXPECT_EQ(reasons, c.failed) << told;
    EXPECT_EQ(told.find("付け直しはここで止めました") != std::string::npos, c.stopped) << told;
    EXPECT_EQ(Rows().size(), c.saves.size());
    // What game.ini could not take is written at the next start.
    Start().FormDestroy();
    EXPECT_FALSE(SaveExists("game.ini.journal"));
    EXPECT_THAT(StaleSlots(), IsEmpty());
  }
}

// Each comment is noted beside game.ini before its file moves: a kill at any moment leaves every
// save but at most the one being made with its own comment at the next start, and loses none.
TEST_F(SlotTest, KilledAtAnyMomentAnActionLeavesAtMostOneSaveWithAnotherComment) {
  constexpr int kSlots = 20;
  constexpr int kKilledAt = 7;  // the change after which the tool is started on what it left
  const struct {
    const char* name;
    QPushButton* TMainForm::*button;
    const char* selected;
    const char* gone;  // the save the action ends
  } actions[] = {{"delete the first", &TMainForm::bt_sv_del, "001", "#1"},
                 {"delete one in the middle", &TMainForm::bt_sv_del, "010", "#10"},
                 {"move the first", &TMainForm::bt_sv_move, "001", ""},
                 {"reset", &TMainForm::BitBtn_Format, "001", nullptr}};
  for (const auto& action : actions) {
    SCOPED_TRACE(action.name);
    RemakeSlots(kSlots);
    Start();
    Select(action.selected);
    int changes = 0;
    const test::TempDir killed;
    {
      const LookingBetweenSteps look([&](const std::string&) {
        ++changes;
        const std::vector<std::string> stale = StaleSlots();
        EXPECT_LE(stale.size(), 1u) << "after change " << changes << ": " << stale.front();
        if (action.gone != nullptr) {
          EXPECT_TRUE(NoSaveLost(action.gone)) << changes;
        }
        if (changes == kKilledAt) {
          std::filesystem::copy(game_.Path(), killed.Path(),
                                std::filesystem::copy_options::recursive);
        }
      });
      (form_.get()->*action.button)->click();
    }
    EXPECT_GE(changes, kSlots);
    EXPECT_THAT(StaleSlots(), IsEmpty());
    EXPECT_FALSE(SaveExists("game.ini.journal"));
    EXPECT_EQ(Rows().size(), action.gone == nullptr ? 0u : kSlots - (*action.gone != '\0'));

    // The tool started on what a kill at that moment left shows each save with its comment,
    // and writes them into game.ini.
    Register(killed.Path());
    Start();
    for (const std::string& row : Rows()) {
      const std::string number = row.substr(0, row.find('|'));
      const std::optional<TSaveRecord> record =
          DecodeSaveRecord(test::ReadFile(killed / ("murek/save/" + number + ".sav")));
      ASSERT_TRUE(record) << row;
      EXPECT_EQ(row.substr(row.rfind('|') + 1), "com" + record->Label.substr(1)) << row;
    }
    form_->FormDestroy();
    EXPECT_FALSE(std::filesystem::exists(killed / "murek/save/game.ini.journal"));
    Register(game_.Path());
  }
}

// A signal in the middle of an action ends it at the next step, where game.ini matches the
// files; no box waits for an answer, and the tool then writes what 終了 writes.
// The journal beside game.ini is scratch that anything may have damaged: both the engine's start
// (which finishes it) and the tool's (which reads game.ini through it) make its good lines,
// skip the others, and go on. (A CR, a NUL or junk ended the engine and locked the tool; printable
// junk added keys to [COMMENT].)
TEST_F(SlotTest, ADamagedJournalIsSkippedLineByLineAndItsGoodEditsAreMade) {
  std::string junk(4096, '\0');
  std::mt19937 random(36);
  for (char& c : junk) c = static_cast<char>(random());
  std::string printable(4096, ' ');
  for (char& c : printable) c = static_cast<char>(' ' + random() % 95);
  for (std::size_t at = 80; at < printable.size(); at += 81) printable[at] = '\n';
  const std::string mended = "\"▼2024/01/09 10:00:09 : mended\"";
  struct Case {
    const char* name;
    std::string bytes;
    std::string comment2;  // slot 2's comment after the journal
  };
  const Case cases[] = {
      {"CR at a line end", "S002=\"▼2024/01/02 10:00:02 : cr\"\r\n", "▼2024/01/02 10:00:02 : cr"},
      {"NUL in a value", std::string("S002=\"a\0b\"\n", 11), Entry(2)},
      {"CR in a key", "S0\r2=\"x\"\nD0\r2\n", Entry(2)},
      {"random bytes", junk + "\n", Entry(2)},
      {"printable junk", printable + "\n", Entry(2)},
      {"a line without =", "S002\"x\"\nX002=\"x\"\n", Entry(2)},
      {"keys that are no slot name", "Sabc=\"x\"\nS12=\"x\"\nS-01=\"x\"\nS002 =\"x\"\n", Entry(2)},
      {"a value no comment can be", "S002=x\nS002=\"" + std::string(3000, 'x') + "\"\n", Entry(2)},
      {"blanks around a key, a key too long", "D 002\nD002 \nD\t002\nS0002=\"x\"\nS 002=\"x\"\n",
       Entry(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemakeSlots(3);
    const std::string journal = c.bytes + "S001=" + mended + "\n";
    const auto expectGoodEdits = [&](const platform::IniFile& ini) {
      EXPECT_THAT(ini.ReadSectionKeys("COMMENT"), ElementsAre("001", "002", "003"));
      EXPECT_EQ(ini.ReadString("COMMENT", "001", ""), "▼2024/01/09 10:00:09 : mended");
      EXPECT_EQ(ini.ReadString("COMMENT", "002", ""), c.comment2);
      EXPECT_EQ(ini.ReadString("COMMENT", "003", ""), Entry(3));
      EXPECT_EQ(ini.ReadInteger("SYSTEM", "MITAFAST", 0), 1);
    };

    WriteSave("game.ini.journal", journal);
    Start();
    EXPECT_THAT(TakeBoxes(), IsEmpty());
    EXPECT_TRUE(form_->PageControl->isEnabled());
    EXPECT_EQ(form_->Installed, 1);
    EXPECT_EQ(Rows().back(), "001|▼2024/01/09 10:00:09|mended");
    form_.reset();
    platform::IniFile read(SavePath("game.ini"));
    EXPECT_EQ(ApplyCommentJournalFile(SavePath("game.ini.journal"), read) > 0,
              c.comment2 == Entry(2));
    expectGoodEdits(read);

    EXPECT_NO_THROW(FinishCommentJournal(SavePath("game.ini"), SavePath("game.ini.journal")));
    EXPECT_FALSE(SaveExists("game.ini.journal"));
    expectGoodEdits(platform::IniFile(SavePath("game.ini")));
  }
}

TEST_F(SlotTest, ASignalEndsAnActionAtAStepWhereEverySaveHasItsComment) {
  constexpr int kSlots = 20;
  closeRequested_ = &platform::CloseSignals::Requested;
  const struct {
    const char* name;
    QPushButton* TMainForm::*button;
    std::size_t questions;
    const char* gone;
  } actions[] = {{"delete", &TMainForm::bt_sv_del, 1, "#1"},
                 {"move", &TMainForm::bt_sv_move, 1, ""},
                 {"reset", &TMainForm::BitBtn_Format, 2, nullptr}};
  for (const auto& action : actions) {
    for (const int signalAt : {1, 2, 3, 4, 9, 20}) {
      SCOPED_TRACE(std::string(action.name) + ", signal after change " + std::to_string(signalAt));
      RemakeSlots(kSlots);
      WriteSave("mesflag.mfg", std::string("\x01\x00", 2));
      Start();
      form_->memo_User->setPlainText("typed");
      Select("001");
      boxes_.shown.clear();
      bool closed = false;
      std::optional<platform::CloseSignals> closeSignals;
      closeSignals.emplace([&] {
        closed = true;
        form_->CloseOnSignal();
      });
      int changes = 0;
      int savesChangedAfter = 0;
      {
        const LookingBetweenSteps look([&](const std::string& path) {
          if (++changes == signalAt) {
            raise(SIGTERM);
          } else if (changes > signalAt && path.ends_with(".sav")) {
            ++savesChangedAfter;
          }
        });
        testing::internal::CaptureStderr();
        (form_.get()->*action.button)->click();
        testing::internal::GetCapturedStderr();
      }
      // At most the rest of the step under way, the rename after its comment, then game.ini is
      // written and the action ends.
      EXPECT_LE(savesChangedAfter, 1);
      EXPECT_FALSE(SaveExists("game.ini.journal"));
      EXPECT_GE(changes, signalAt);
      EXPECT_THAT(StaleSlots(), IsEmpty());
      if (action.gone != nullptr) {
        EXPECT_TRUE(NoSaveLost(action.gone));
      }
      EXPECT_EQ(boxes_.shown.size(), action.questions);
      EXPECT_TRUE(test::WaitFor([&] { return closed; }));
      form_->FormDestroy();
      EXPECT_EQ(ReadSave("usermemo.txt"), "typed");
      EXPECT_THAT(ReadSave("game.ini"), HasSubstr("KEY_DOS=0\r\n"));
      EXPECT_TRUE(SaveExists("screen.ini"));
      EXPECT_EQ(boxes_.shown.size(), action.questions);
      closeSignals.reset();
    }
  }
}

// A signal while the player is asked withdraws the question: nothing is changed.
TEST_F(SlotTest, ASignalWhileAQuestionIsOpenChangesNothing) {
  closeRequested_ = &platform::CloseSignals::Requested;
  const struct {
    const char* name;
    std::function<void()> act;
  } actions[] = {{"delete", [this] { form_->bt_sv_del->click(); }},
                 {"move", [this] { form_->bt_sv_move->click(); }},
                 {"copy", [this] { form_->bt_sv_copy->click(); }},
                 {"reset", [this] { form_->BitBtn_Format->click(); }},
                 {"comment edit", [this] { form_->ListViewDblClick(); }}};
  for (const auto& action : actions) {
    SCOPED_TRACE(action.name);
    RemakeSlots(3);
    Start();
    Select("002");
    const std::string ini = ReadSave("game.ini");
    const platform::CloseSignals closeSignals([this] { form_->CloseOnSignal(); });
    boxes_.shown.clear();
    boxes_.whileShown = [] { raise(SIGTERM); };
    whileAsked_ = [] { raise(SIGTERM); };
    inputs_ = {"new"};
    action.act();
    boxes_.whileShown = nullptr;
    whileAsked_ = nullptr;
    EXPECT_EQ(ReadSave("game.ini"), ini);
    EXPECT_THAT(Saves(), ElementsAre("001 #1", "002 #2", "003 #3"));
    EXPECT_EQ(DecodeSaveRecord(ReadSave("002.sav"))->Comment, "file2");
    EXPECT_LE(boxes_.shown.size(), 1u);
    test::WaitFor([this] { return !form_->isVisible(); });
  }
}

// A save file named with a line break holds no comment a profile line could hold. The reset
// still does everything else; only a key of such a name that game.ini holds cannot go, and the
// box names it in the player's words. The comment edit refuses it before anything is typed.
TEST_F(SlotTest, ASlotNamedWithALineBreakStopsNothingElse) {
  for (const bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "with a key" : "without a key");
    RemakeSlots(5);
    WriteSave("0\r9.sav", SaveBytes("#cr", "cr"));
    if (keyed) {
      std::string ini = ReadSave("game.ini");
      ini.insert(ini.find("[STRFLAG]"), "0\r9=\"a : b\"\r\n");  // a lone CR inside a line
      WriteSave("game.ini", ini);
    }
    WriteSave("mesflag.mfg", std::string("\x01\x00", 2));
    Start();
    ASSERT_EQ(Rows().size(), 6u);

    Select("0\r9");
    boxes_.shown.clear();
    test::PressKey(*form_->ListView, Qt::Key_Return, "\r");
    EXPECT_THAT(queries_, IsEmpty());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    const std::string refused = boxes_.shown[0].text;
    EXPECT_EQ(boxes_.shown[0].icon, BoxIcon::Error);
    EXPECT_THAT(refused, HasSubstr("セーブデータ [ 0?9 ] は名前に改行などの文字を含むため、"
                                   "そのコメントを書き換えられません。"));
    EXPECT_THAT(refused, testing::Not(HasSubstr("CR")));
    EXPECT_EQ(DecodeSaveRecord(ReadSave("0\r9.sav"))->Comment, "cr");

    boxes_.shown.clear();
    testing::internal::CaptureStderr();
    form_->BitBtn_Format->click();
    testing::internal::GetCapturedStderr();
    EXPECT_THAT(Saves(), IsEmpty());
    EXPECT_FALSE(SaveExists("mesflag.mfg"));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Comment(Numbered("%.3d", n)), "(none)") << n;
    EXPECT_EQ(Comment("0\r9"), keyed ? "a : b" : "(none)");
    if (keyed) {
      ASSERT_EQ(boxes_.shown.size(), 3u);
      EXPECT_EQ(boxes_.shown[2].text, "ファイルの操作に失敗しました。\n\r" + refused);
    } else {
      EXPECT_EQ(boxes_.shown.size(), 2u) << "the questions only";
    }
  }
}

// A journal that is a link is neither read nor written through: a link to a save had a
// delete's notes appended to that save, a link out of the game to the player's file.
TEST_F(SlotTest, AJournalThatIsALinkIsNeverFollowed) {
  const test::TempDir home;
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside ? "a link to a save" : "a link out of the game");
    RemakeSlots(5);
    const std::string target = inside ? SavePath("001.sav") : home / "notes.txt";
    if (!inside) test::WriteFile(target, "S001=\"notes\"\n");
    const std::string before = test::ReadFile(target);
    std::filesystem::create_symlink(target, SavePath("game.ini.journal"));
    Start();
    EXPECT_EQ(Comment("001"), Entry(1));
    Select("003");
    form_->bt_sv_del->click();
    EXPECT_THAT(Saves(), ElementsAre("001 #1", "002 #2", "003 #4", "004 #5"));
    EXPECT_THAT(StaleSlots(), IsEmpty());
    EXPECT_EQ(test::ReadFile(target), before);
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(SavePath("game.ini.journal"))));
  }
}

// A scratch file that cannot be read must not take the tool away: game.ini is used as it
// stands, and the player is told once, in a box over the window, what that means. (It
// disabled the options, memo and slot pages on every start, its box in a corner of the
// screen.)
TEST_F(SlotTest, AJournalThatCannotBeReadIsToldOnceOverTheWindowAndLocksNothing) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } kinds[] = {
      {"too large",
       [](const std::string& path) {
         std::filesystem::resize_file(path, platform::kMaxFileBytes + 1);
       }},
      {"no permission",
       [](const std::string& path) {
         std::filesystem::permissions(path, std::filesystem::perms::none);
       }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    if (std::string_view(kind.name) == "no permission" && geteuid() == 0) continue;
    RemakeSlots(3);
    boxes_.shown.clear();
    WriteSave("game.ini.journal", "S001=\"▼2024/01/09 10:00:09 : noted\"\n");
    kind.make(SavePath("game.ini.journal"));
    testing::internal::CaptureStderr();
    Start();
    EXPECT_THAT(boxes_.shown, IsEmpty()) << "not before the window stands";
    EXPECT_TRUE(form_->PageControl->isEnabled());
    EXPECT_EQ(form_->Installed, 1);
    EXPECT_EQ(Rows().back(), "001|▼2024/01/01 10:00:01|com1");
    bool overTheWindow = false;
    boxes_.whileShown = [&] { overTheWindow = form_->isVisible(); };
    form_->show();
    QCoreApplication::processEvents();
    boxes_.whileShown = nullptr;
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_TRUE(overTheWindow);
    EXPECT_EQ(boxes_.shown[0].icon, BoxIcon::Warning);
    EXPECT_THAT(boxes_.shown[0].text, HasSubstr(Shown("game.ini.journal")));
    EXPECT_THAT(
        boxes_.shown[0].text,
        HasSubstr(
            "読めないため、その変更は反映せず、コメントは game.ini にあるとおりに使います。"));
    EXPECT_THAT(boxes_.shown[0].text, HasSubstr("読めないファイルは削除しました。"));
    EXPECT_FALSE(SaveExists("game.ini.journal"));
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("It was removed, its comment edits with it."));

    boxes_.shown.clear();
    Select("002");
    form_->bt_sv_copy->click();
    EXPECT_EQ(boxes_.shown.size(), 1u) << "the question alone";
    EXPECT_EQ(LabelOf("004.sav"), "#2");
    EXPECT_EQ(Comment("004"), Entry(2));
    EXPECT_EQ(Comment("001"), Entry(1));
    form_->hide();
  }
}

// game.ini drops the blanks around a key: the comment of " 003.sav" would be 003's.
TEST_F(SlotTest, ASlotNamedWithBlanksAroundItNeverTakesAnotherSlotsComment) {
  RemakeSlots(5);
  WriteSave(" 003.sav", SaveBytes("#blank", "blank"));
  Start();
  Select(" 003");
  inputs_ = {"new"};
  test::PressKey(*form_->ListView, Qt::Key_Return, "\r");
  EXPECT_THAT(queries_, IsEmpty());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].icon, BoxIcon::Error);
  EXPECT_THAT(boxes_.shown[0].text,
              HasSubstr("は名前に前後の空白があるため、そのコメントを書き換えられません。"));
  EXPECT_EQ(Comment("003"), Entry(3));
  EXPECT_EQ(DecodeSaveRecord(ReadSave(" 003.sav"))->Comment, "blank");
}

// What the comment edit meets when the file changed while the player typed, said in the
// player's words.
TEST_F(SlotTest, TheCommentEditTellsInJapaneseWhyTheSaveFileCouldNotBeRead) {
  const struct {
    const char* name;
    std::function<void(const std::string& path)> change;
    const char* reason;
  } cases[] = {
      {"removed", [](const std::string& path) { std::filesystem::remove(path); },
       "ファイルまたはフォルダが見つかりません。"},
      {"a folder",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       },
       "同じ名前のフォルダがあります。"},
      {"a FIFO",
       [](const std::string& path) {
         std::filesystem::remove(path);
         ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
       },
       "通常のファイルではありません。"},
      {"too long",
       [](const std::string& path) { std::filesystem::resize_file(path, kMaxSaveFileBytes + 1); },
       "ファイルが 72720 バイトを超えています。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemakeSlots(2);
    Start();
    Select("002");
    boxes_.shown.clear();
    whileAsked_ = [&] { c.change(SavePath("002.sav")); };
    inputs_ = {"new"};
    testing::internal::CaptureStderr();
    test::PressKey(*form_->ListView, Qt::Key_Return, "\r");
    testing::internal::GetCapturedStderr();
    whileAsked_ = nullptr;
    ASSERT_FALSE(boxes_.shown.empty());
    EXPECT_EQ(boxes_.shown.back().text, "ファイルを読み込めませんでした。\n\r" + game_.Path() +
                                            "murek/save/002.sav\n\r理由 : " + c.reason);
  }
}

// A slot whose file cannot be read shows no comment, but game.ini's text for it is not lost
// when it is copied or moved.
TEST_F(SlotTest, CopyingOrMovingADamagedSlotKeepsTheTextGameIniHeld) {
  const std::string held = "▼2024/01/02 10:00:02 : two words";  // five parts: read from the file
  for (const bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    RemakeSlots(3);
    std::string damaged = SaveBytes("#2", "file2");
    damaged.resize(40);
    WriteSave("002.sav", damaged);
    platform::IniFile ini(SavePath("game.ini"));
    ini.WriteString("COMMENT", "002", "\"" + held + "\"");
    ini.Save();
    testing::internal::CaptureStderr();
    Start();
    Select("002");
    (move ? form_->bt_sv_move : form_->bt_sv_copy)->click();
    testing::internal::GetCapturedStderr();
    const std::string made = move ? "003" : "004";
    EXPECT_EQ(ReadSave(made + ".sav"), damaged);
    EXPECT_EQ(Comment(made), held);
  }
}

}  // namespace
}  // namespace murek::config
