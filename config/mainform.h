// TMainForm, the configuration tool's one window: the installed game's options and memo,
// written when the tool ends, and its save slots, changed at once with each action. GUI thread
// only; the window owns its controls, the program owns the window.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/comment_journal.h"
#include "platform/desktop/display_modes.h"
#include "platform/desktop/message_boxes.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/paths.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace murek::config {

// Asks for a line of text: the CP932 answer, or nothing when cancelled.
using InputQueryFunction = std::function<std::optional<std::string>(
    std::string_view caption, std::string_view prompt, std::string_view text)>;

// What the window reaches outside itself: the program hands in the real ones, tests doubles.
struct ConfigPlatform {
  platform::ProgramFolder Folder;  // the tool's own folder, which holds murekconfig.ini
  platform::MessageBoxes& Boxes;
  InputQueryFunction InputQuery;
  // Whether a signal has asked the program to end, before the event loop has handed it over:
  // an action looks here between its steps.
  std::function<bool()> CloseRequested = [] { return false; };
};

// The input dialog over `parent`; it takes only what CP932 can hold.
InputQueryFunction QtInputQuery(QWidget* parent);

// A titled group of items of which one at a time is chosen, by its index.
class RadioGroup {
 public:
  RadioGroup(QWidget* parent, std::string_view caption,
             std::initializer_list<std::string_view> items);
  int ItemIndex() const;
  void SetItemIndex(int index);
  QGroupBox* Box() const { return box_; }

 private:
  QGroupBox* box_;
  QButtonGroup* buttons_;
};

class TMainForm final : public QWidget {
 public:
  explicit TMainForm(ConfigPlatform platform);
  ~TMainForm() override;

  std::string RegKey;
  std::string InstallPath;
  int Installed = 0;
  std::string ChosenFont;

  // One save file while it is read or rewritten; numbered from 1, [0] unused.
  std::string EditScript;
  std::string EditLabel;
  std::string EditComment;
  std::array<std::int32_t, 257> EditNumberFlags{};
  std::array<std::string, 257> EditStringFlags;

  QTabWidget* PageControl;
  QLineEdit* ed_InstPath;
  QPushButton* BitBtn_Close;
  // Page "ゲーム".
  QTreeWidget* ListView;
  QPushButton* bt_sv_copy;
  QPushButton* bt_sv_move;
  QPushButton* bt_sv_del;
  QPushButton* BitBtn_Format;
  // Page "編集".
  QPlainTextEdit* memo_User;
  QLabel* lb_memo;
  QPushButton* bt_Edit_Format;
  // Page "表示".
  QCheckBox* Check_mitabamen;
  RadioGroup Radio_Byousya;
  RadioGroup Radio_Gamenmode;
  QRadioButton* Radio_16;
  QRadioButton* Radio_24;
  QRadioButton* Radio_32;
  QCheckBox* Check_MouseHover;
  QCheckBox* Check_MouseLock;
  RadioGroup Radio_Key;
  QLineEdit* Edit_Font;
  QComboBox* Combo_Font;
  QPushButton* Button1;

  // Shell, options and memo. The handlers throw FileError when a file cannot be read or
  // written; the controls' signals show that in the error box.
  void FormCreate();
  void LoadOptions();
  void ListFonts();
  void Combo_FontChange();
  void DXDrawInitialize(const std::vector<platform::DisplayMode>& modes);
  void Button1Click();
  void memo_UserChange();
  void bt_Edit_FormatClick();
  void BitBtn_CloseClick();
  // Writes the memo and the options, each file whatever became of the others, and tells in
  // one box what could not be written.
  void FormDestroy();

  // Save slots.
  void FindFiles(const std::string& folder, std::string_view pattern,
                 std::vector<std::string>& list, bool clear);
  void ListSaveSlots();
  void RefreshSaveList();
  void SwapListItems(int a, int b);
  void ReadSlotFile(const std::string& path);
  void WriteSlotFile(const std::string& path);
  // The comment edit, on a double-click and on every key that types a character.
  void ListViewDblClick();
  void ListViewKeyPress(char key);
  void bt_sv_copyClick();
  void bt_sv_moveClick();
  void bt_sv_delClick();
  void BitBtn_FormatClick();

  // The error box of the class library for an exception that ended a handler.
  void ShowException(const std::exception& error);

  // Asked to end by a signal: a box or dialog open is withdrawn as its cancel would, and the
  // window closes. An action under way stops at its next step, where game.ini matches the
  // files; the memo and the options are then written as at 終了.
  void CloseOnSignal();
  // Whether the program is ending on a signal. Nobody is left to answer a box then: what one
  // would say goes to stderr.
  bool Closing() const;

 private:
  class FileSteps;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

  void BuildGamePage(QWidget* page);
  void BuildEditPage(QWidget* page);
  void BuildViewPage(QWidget* page);
  // Runs a handler from a control, showing what it throws.
  void Guarded(const std::function<void()>& handler);
  platform::BoxAnswer ShowBox(std::string_view text, platform::BoxIcon icon,
                              platform::BoxButtons buttons);
  bool Ask(std::string_view text);
  void Notice(std::string_view text);
  // The memo from the file at the native `path`; a file larger than the engine loads is kept,
  // and the memo page tells so.
  void LoadMemo(const std::string& path);
  void LimitMemo(int position, int added);
  void SetDepth(QRadioButton* button, bool selected);
  // The native path of a file in the install folder.
  std::string InstallFile(std::string_view relative) const;
  // game.ini as read now, with the comment edits that a journal left beside it made; throws
  // FileError when game.ini is there but cannot be read. A journal that cannot be read is
  // dropped and game.ini used as it stands.
  platform::IniFile GameIni();
  // Drops the journal that could not be read for `error`, and tells the player once, in a box
  // over the window.
  void DropUnreadableJournal(const platform::FileError& error);
  // Writes game.ini as GameIni() read it and edited since: the journal's edits are then in it.
  void SaveGameIni(platform::IniFile& game);
  std::string JournalPath() const;
  std::string SaveFolder() const;
  // The native path of the save folder's `name`, or nothing when the name leaves the folder.
  std::optional<std::string> SlotFile(std::string_view name) const;
  std::string SlotFileOrFail(std::string_view name) const;
  // Whether anything holds the slot name of `number`, which then keeps its own comment.
  bool SlotTaken(std::string_view number) const;
  // `number` as a game.ini key; a name that a profile line cannot hold as it is (a line break
  // in a save file's name, blanks around it) throws the error to show.
  const std::string& CommentKey(const std::string& number) const;
  // The entries of the folder `base` (a system path ending in a separator) whose names
  // match `pattern`, in name order, by their system names.
  std::vector<std::pair<std::string, platform::FolderEntry>> MatchingEntries(
      const std::string& base, std::string_view pattern);
  QTreeWidgetItem* SelectedRow() const;
  std::string RowText(const QTreeWidgetItem* row, int column) const;
  int FirstFreeNumber() const;
  // The selected row's number, from which a delete or a move renumbers; a name that is no
  // number is told, and nothing.
  std::optional<int> RenumberedFrom(const QTreeWidgetItem* row);
  // The row's save as the slot `number`, its comment with it; false when either failed, which
  // leaves no copy behind.
  bool CopySlot(const QTreeWidgetItem* row, int number, platform::IniFile& ini,
                CommentJournal& journal, FileSteps& steps);
  bool DeleteSlot(const QTreeWidgetItem* row, FileSteps& steps);
  // Renames the slots after `from` down by one up to `to` + 1. A comment moves only with its
  // file, and each is noted in the journal before its file moves, so that the tool ending at
  // any moment leaves every save with its comment. The keys written go to `written`; false
  // when an edit could not be noted, which ends the action. A rename that fails ends the
  // renumbering alone, the slots after it keeping their numbers.
  bool ShiftSlots(int from, int to, platform::IniFile& ini, CommentJournal& journal,
                  FileSteps& steps, std::set<std::string>& written);
  // Renames a slot file; a name already taken is told by what takes it.
  void RenameSlot(const std::string& from, const std::string& to);
  bool ShiftSlotsAfterDelete(int deleted, platform::IniFile& ini, CommentJournal& journal,
                             FileSteps& steps, std::set<std::string>& written);
  bool ShiftSlotsAfterMove(int moved, platform::IniFile& ini, CommentJournal& journal,
                           FileSteps& steps, std::set<std::string>& written);
  // Removes the comments of `numbers` that no file holds any more and that the action has not
  // written.
  void ForgetComments(const std::vector<std::string>& numbers, const std::set<std::string>& written,
                      platform::IniFile& ini, CommentJournal& journal, FileSteps& steps);
  // Runs a slot action's steps, then builds the list anew whatever they threw, and tells in
  // one box what failed.
  void SaveOptions(FileSteps& steps);
  void SaveGameOptions();
  void SaveScreenOptions();
  void RunSlotAction(const std::function<void(FileSteps&)>& action);
  // Whether each row still names the file it showed when the list was built (the same file,
  // unchanged). When one does not, the list is built anew, the player is told, and the
  // action must do nothing.
  bool RowsAsListed(const std::vector<const QTreeWidgetItem*>& rows);

  ConfigPlatform platform_;
  platform::PathResolver files_;
  std::string caption_;
  // The memo as read, and its text as first shown: an untouched memo is written back as read.
  std::string memoBytes_;
  QString memoShown_;
  // A memo file too large to be the player's memo, which is neither shown nor written.
  bool memoKept_ = false;
  bool closing_ = false;
  bool journalSkipsTold_ = false;
  bool journalDropTold_ = false;
  // A warning that came before the window was shown, shown over it once it is.
  std::optional<std::string> pendingWarning_;
  bool limitingMemo_ = false;
  // Each row's file as the list was built, by number text; nothing for a name with no file.
  std::map<std::string, std::optional<platform::FileStamp>> listed_;
  // The damaged slots already named to the player, as they were then.
  std::map<std::string, platform::FileStamp> damagedTold_;
  // By number text, the game.ini value of each row whose comment could not be read from its
  // file: a copy takes it whole, so that nothing of it is lost.
  std::map<std::string, std::string> unreadComments_;
};

// The steps of one action on the player's files. A step that fails does not stop the others
// (a file that could not be deleted leaves the others to go, a value that could not be written
// the other keys), but it is never passed over in silence: every failure
// is told in one box when the action ends. A signal to end stops the action between steps.
class TMainForm::FileSteps {
 public:
  explicit FileSteps(TMainForm& form) : form_(form) {}
  // Whether the action is to stop before its next step.
  bool Stopped() const { return form_.Closing(); }
  // Runs `step`; false when it threw.
  bool Run(const std::function<void()>& step) {
    try {
      step();
      return true;
    } catch (const std::exception& error) {
      Add(error);
      return false;
    }
  }
  // The player's words go to the box, the layer's own to stderr.
  void Add(const std::exception& error) {
    std::fprintf(stderr, "murekconfig: %s\n", error.what());
    failures_.push_back(platform::PlayerText(error));
  }
  bool Failed() const { return !failures_.empty(); }
  // What the box says after the failures, of the action as a whole.
  void Say(std::string text) { said_ = std::move(text); }
  // One box for every failure so far.
  void Report();

 private:
  TMainForm& form_;
  std::vector<std::string> failures_;
  std::string said_;
};

}  // namespace murek::config
