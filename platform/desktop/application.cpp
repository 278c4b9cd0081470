#include "platform/desktop/application.h"

#include <QLibraryInfo>

#include <cstdio>

namespace murek::platform {

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {
  if (!InstallQtJapanese(qtTexts_)) {
    std::fprintf(stderr, "%s: Qt's Japanese texts are not installed; its buttons read in English\n",
                 qPrintable(applicationName()));
  }
}

bool InstallQtJapanese(QTranslator& translator) {
  return translator.load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
         QCoreApplication::installTranslator(&translator);
}

}  // namespace murek::platform
