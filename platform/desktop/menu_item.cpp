#include "platform/desktop/menu_item.h"

#include <QApplication>
#include <QMenuBar>

#include "platform/desktop/event_guard.h"
#include "platform/desktop/qt_text.h"

namespace murek::platform {

MenuItem::MenuItem(std::string_view caption) : action_(std::make_unique<QAction>()) {
  SetCaption(caption);
  QObject::connect(action_.get(), &QAction::triggered, [this](bool checked) {
    // Qt toggles a checkable item on its own; the handler decides instead.
    if (action_->isCheckable()) action_->setChecked(!checked);
    Guarded([this] { Click(); });
  });
}

void MenuItem::SetCaption(std::string_view cp932) { action_->setText(Cp932ToQString(cp932)); }

void MenuItem::SetChecked(bool checked) {
  if (checked) action_->setCheckable(true);
  action_->setChecked(checked);
}

void MenuItem::Click() {
  if (action_->isEnabled() && OnClick) OnClick();
}

bool MenuHasKeyboard() {
  return QApplication::activePopupWidget() != nullptr ||
         qobject_cast<const QMenuBar*>(QApplication::focusWidget()) != nullptr;
}

}  // namespace murek::platform
