#include "platform/desktop/menu_item.h"

#include <QApplication>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "platform/desktop/event_guard.h"
#include "platform/desktop/qt_text.h"

namespace murek::platform {
namespace {

// The application's style, but the chosen menu of a bar in its keyboard mode drawn as an open
// one: in that mode the bar has the focus.
class KeyboardChoiceStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuBarItem || item == nullptr || widget == nullptr || !widget->hasFocus() ||
        !item->state.testFlag(State_Selected)) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    QStyleOptionMenuItem chosen(*item);
    chosen.state |= State_Sunken;
    QProxyStyle::drawControl(element, &chosen, painter, widget);
  }
};

}  // namespace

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

void ShowKeyboardChoice(QMenuBar& bar) {
  auto* style = new KeyboardChoiceStyle(QApplication::style()->name());
  // The bar's own: deleted with it.
  style->setParent(&bar);
  bar.setStyle(style);
}

bool MenuHasKeyboard() {
  return QApplication::activePopupWidget() != nullptr ||
         qobject_cast<const QMenuBar*>(QApplication::focusWidget()) != nullptr;
}

}  // namespace murek::platform
