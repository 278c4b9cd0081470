/*
 * Implements the base shared by the save and load dialogs. An event filter hands each key press to
 * the subclass's FormKeyDown, a close goes through only when FormCloseQuery agrees, and FormShow
 * runs before every show. FillFileList rebuilds the slot list from the save folder and game.ini.
 * SeeKeysFirst must be called after the controls are made, because it installs the filter only on
 * the children that exist at that moment. UpdateGameIni wraps one read, change and save of
 * game.ini so that failures come back as false rather than as exceptions.
 */
#include "engine/services/slot_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <cstdio>

#include "engine/core/main_u.h"
#include "platform/desktop/event_guard.h"
#include "platform/desktop/qt_text.h"

namespace murek {

bool UpdateGameIni(const std::string& path, const std::function<void(platform::IniFile&)>& write) {
  try {
    platform::IniFile ini(path);
    // The return comes before `write` runs, so a file that could not be read is never replaced by
    // one holding only what `write` sets.
    if (!ini.ReadError().empty()) {
      std::fprintf(stderr, "murek: %s kept as it is: it could not be read (%s)\n", path.c_str(),
                   ini.ReadError().c_str());
      return false;
    }
    write(ini);
    ini.Save();
    return true;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "murek: %s not saved: %s\n", path.c_str(), error.what());
    return false;
  }
}

// The main window's, so that the window manager keeps it above that window, its boxes too.
TSlotDialog::TSlotDialog(TMainform& form) : QDialog(&form), form_(form) {}

void TSlotDialog::SeeKeysFirst(QListWidget& list) {
  list_ = &list;
  installEventFilter(this);
  // Only children that exist now get the filter; a control made later would bypass FormKeyDown.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

bool TSlotDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  // A key a control ignores travels on to its parents: the form sees it only once.
  QWidget* focused = focusWidget();
  // Qt offers an unused KeyPress to each ancestor's filter in turn. Accepting it only at the
  // focused widget, or at the dialog when nothing has the focus, lets FormKeyDown see each key
  // once.
  if (watched != (focused != nullptr ? focused : this)) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  bool used = true;
  auto* button = qobject_cast<QPushButton*>(focused);
  platform::Guarded([&] {
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && button != nullptr) {
      button->click();
    } else {
      used = FormKeyDown(key);
    }
  });
  // The beep sounds after handling, whether or not the key was used.
  if (watched == list_) form_.PlaySound("beep");
  // True stops the event before the control sees it; false lets the control handle the key.
  return used;
}

void TSlotDialog::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TSlotDialog::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

bool TSlotDialog::FillFileList(QListWidget& list, const platform::IniFile& ini) {
  // Blocking signals keeps clear() and setCurrentRow() from firing the subclass's row handlers
  // while the list is rebuilt.
  const QSignalBlocker quiet(list);
  list.clear();
  SlotPaths = FindSaveFiles(form_.Files(), form_.SaveFolder());
  Rows = MakeSlotRows(SlotPaths, ini);
  // With no slot, SlotPaths and Rows are still replaced, and the list stays empty.
  if (SlotPaths.Slots.empty()) return false;
  for (const std::string& text : Rows.Texts) list.addItem(platform::Cp932ToQString(text));
  if (Rows.Selected >= 0) list.setCurrentRow(Rows.Selected);
  return true;
}

const SaveSlot* TSlotDialog::SelectedSlot() const {
  const int row = list_->currentRow();
  // The current row can outlive its selection, so a current but deselected row counts as nothing.
  if (row < 0 || !list_->currentItem()->isSelected()) return nullptr;
  return Rows.Slots[static_cast<std::size_t>(row)];
}

std::string TSlotDialog::SelectedRow() const {
  return Rows.Texts[static_cast<std::size_t>(list_->currentRow())];
}

void TSlotDialog::SetStatus(QLineEdit& line, std::string_view text) const {
  line.setText(platform::Cp932ToQString(text));
}

bool TSlotDialog::Ask(const std::string& text) const {
  form_.PlaySound("beep");
  return form_.Platform().Boxes.Show(form_.ApplicationTitle(), text, platform::BoxIcon::Question,
                                     platform::BoxButtons::YesNo) == platform::BoxAnswer::Yes;
}

std::string TSlotDialog::GameIniPath() const {
  return form_.Files().Resolve(form_.SaveFolder() + "game.ini");
}

void TSlotDialog::SetCaption(std::string_view mark) {
  setWindowTitle(
      platform::Cp932ToQString(std::string(mark) + form_.Files().Shown(form_.SaveFolder())));
}

}  // namespace murek
