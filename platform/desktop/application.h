// The application object each program makes first. The programs' own texts are Japanese, and
// so are Qt's here: the standard buttons of boxes and dialogs read はい, いいえ, OK and キャンセル.
// GUI thread only.
#pragma once

#include <QApplication>
#include <QTranslator>

namespace murek::platform {

class ProgramApplication final : public QApplication {
 public:
  ProgramApplication(int& argc, char** argv);

 private:
  QTranslator qtTexts_;
};

// Alt+Enter is no Enter in a dialog or box of the running application, as on Windows: it presses
// none of its buttons (Qt's take it for Enter) and reaches none of its controls. The engine's
// window keeps it for the display switch. Every ProgramApplication does this; once is enough.
void KeepAltEnterFromDialogs();

// Installs Qt's own Japanese texts through `translator` in the running application; false when
// they are not installed (Debian's qt6-translations-l10n), and Qt's texts then stay English.
bool InstallQtJapanese(QTranslator& translator);

}  // namespace murek::platform
