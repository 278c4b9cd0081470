#include "platform/desktop/application.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPointer>

#include <cstdio>

#include "platform/desktop/close_signals.h"

namespace murek::platform {
namespace {

class AltEnterFilter final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        !key->modifiers().testFlag(Qt::AltModifier)) {
      return false;
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget != nullptr && qobject_cast<const QDialog*>(widget->window()) != nullptr;
  }
};

}  // namespace

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // A start-up box asks nothing of a program asked to end.
  CloseSignals::WithdrawDialogsWhileHeld();
  KeepAltEnterFromDialogs();
  if (!InstallQtJapanese(qtTexts_)) {
    std::fprintf(stderr, "%s: Qt's Japanese texts are not installed; its buttons read in English\n",
                 qPrintable(applicationName()));
  }
}

void KeepAltEnterFromDialogs() {
  // The application's child: gone with it.
  static QPointer<AltEnterFilter> filter;
  if (filter != nullptr) return;
  filter = new AltEnterFilter(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

bool InstallQtJapanese(QTranslator& translator) {
  return translator.load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
         QCoreApplication::installTranslator(&translator);
}

}  // namespace murek::platform
