// A menu item with the Windows class library's semantics: a check mark, enabled and
// visible states, an integer Tag, and a click handler that runs only while the item is
// enabled. The check mark changes only when a handler sets it, never by the click itself.
// GUI thread only.
#pragma once

#include <QAction>

#include <functional>
#include <memory>
#include <string_view>

class QMenuBar;

namespace murek::platform {

class MenuItem {
 public:
  explicit MenuItem(std::string_view caption = {});

  QAction* Action() const { return action_.get(); }

  void SetCaption(std::string_view cp932);
  bool Checked() const { return action_->isChecked(); }
  void SetChecked(bool checked);
  bool Enabled() const { return action_->isEnabled(); }
  void SetEnabled(bool enabled) { action_->setEnabled(enabled); }
  bool Visible() const { return action_->isVisible(); }
  void SetVisible(bool visible) { action_->setVisible(visible); }

  // Runs the click handler, as a click by the player does; nothing when disabled.
  void Click();

  int Tag = 0;
  std::function<void()> OnClick;

 private:
  std::unique_ptr<QAction> action_;
};

// A menu has the keyboard: one is open (or another pop-up is), or the menu bar is in its keyboard
// mode. Keys then move between its menus and pick its items, and are nobody else's.
bool MenuHasKeyboard();

// Has `bar` show which menu is chosen while it is in its keyboard mode (after Alt alone, or a menu
// closed by Escape), where the style marks a menu only while it is open.
void ShowKeyboardChoice(QMenuBar& bar);

}  // namespace murek::platform
