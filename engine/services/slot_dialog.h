// TSlotDialog: what the save and load dialogs share: the slot list box and its rows, keys seen by
// the form before its controls, and closing that asks the form first.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <string_view>

#include "engine/services/save_slots.h"

class QKeyEvent;
class QLineEdit;
class QListWidget;

namespace murek {

class TMainform;

class TSlotDialog : public QDialog {
 public:
  // The slots found when the list was last built, and its rows.
  SlotListing SlotPaths;
  SlotRows Rows;

  // Closed from outside (the program is asked to end), as its cancel closes it: nothing is
  // saved or loaded, and nothing is asked.
  virtual void Withdraw() { reject(); }

 protected:
  explicit TSlotDialog(TMainform& form);

  // Called for every key before the focused control; true when the key is used up. An
  // Enter while a button has the focus presses that button instead.
  virtual bool FormKeyDown(int key) = 0;
  virtual bool FormCloseQuery() { return true; }
  virtual void FormShow() = 0;

  // Builds the rows of `list` from the save folder and game.ini, selecting the row of the
  // slot saved last without a row event; false when the folder holds no slot. `ini` is
  // game.ini as read for it.
  bool FillFileList(QListWidget& list, const platform::IniFile& ini);
  // The slot of the selected row, or nothing.
  const SaveSlot* SelectedSlot() const;
  // The selected row's text; only while a row is selected.
  std::string SelectedRow() const;
  // Sends every key to FormKeyDown first, and a "beep" for each key pressed in the slot list
  // `list`. Called once the controls are made.
  void SeeKeysFirst(QListWidget& list);
  void SetStatus(QLineEdit& line, std::string_view text) const;
  // Asks a Yes/No question after a "beep"; true for Yes.
  bool Ask(const std::string& text) const;
  std::string GameIniPath() const;
  // The dialog caption: `mark` and the save folder.
  void SetCaption(std::string_view mark);

  TMainform& form_;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

  QListWidget* list_ = nullptr;
};

// Lets `write` change game.ini at the native `path` and saves it; false, with the reason on
// stderr, when it could not be read or written: one that could not be read is never replaced.
bool UpdateGameIni(const std::string& path, const std::function<void(platform::IniFile&)>& write);

}  // namespace murek
