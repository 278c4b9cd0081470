// TMainForm, the configuration tool's one window: the installed game's options and memo,
// written when the tool ends, and its save slots, changed at once with each action. GUI thread
// only; the window owns its controls, the program owns the window.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/display_modes.h"
#include "platform/desktop/message_boxes.h"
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
  void FormDestroy();
  void SaveOptions();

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

 private:
  class SlotSteps;

  bool eventFilter(QObject* watched, QEvent* event) override;

  void BuildGamePage(QWidget* page);
  void BuildEditPage(QWidget* page);
  void BuildViewPage(QWidget* page);
  // Runs a handler from a control, showing what it throws.
  void Guarded(const std::function<void()>& handler);
  bool Ask(std::string_view text);
  void Notice(std::string_view text);
  void LimitMemo(int position, int added);
  void SetDepth(QRadioButton* button, bool selected);
  // The native path of a file in the install folder.
  std::string InstallFile(std::string_view relative) const;
  // game.ini as read now; throws FileError when it is there but cannot be read.
  platform::IniFile GameIni() const;
  std::string SaveFolder() const;
  // The native path of the save folder's `name`, or nothing when the name leaves the folder.
  std::optional<std::string> SlotFile(std::string_view name) const;
  std::string SlotFileOrFail(std::string_view name) const;
  QTreeWidgetItem* SelectedRow() const;
  std::string RowText(const QTreeWidgetItem* row, int column) const;
  int FirstFreeNumber() const;
  bool CopySlot(const QTreeWidgetItem* row, int number, platform::IniFile& ini, SlotSteps& steps);
  bool DeleteSlot(const QTreeWidgetItem* row, SlotSteps& steps);
  // Renames the slots after `from` down by one up to `to` + 1, their comments with them.
  void ShiftSlots(int from, int to, platform::IniFile& ini, SlotSteps& steps);
  void ShiftSlotsAfterDelete(int deleted, platform::IniFile& ini, SlotSteps& steps);
  void ShiftSlotsAfterMove(int moved, platform::IniFile& ini, SlotSteps& steps);

  ConfigPlatform platform_;
  platform::PathResolver files_;
  std::string caption_;
  // The memo as read, and its text as first shown: an untouched memo is written back as read.
  std::string memoBytes_;
  QString memoShown_;
  bool limitingMemo_ = false;
};

}  // namespace murek::config
