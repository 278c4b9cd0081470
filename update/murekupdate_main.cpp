// The update tool's program entry. No single-instance check: the tool neither holds the
// engine's mutex nor asks whether the engine runs.
#include <QApplication>
#include <QScreen>

#include <string>

#include "platform/desktop/address.h"
#include "platform/desktop/application.h"
#include "platform/desktop/close_signals.h"
#include "platform/desktop/message_boxes.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "update/murekup_u.h"

int main(int argc, char** argv) {
  // Making the application and the window takes a while: a signal meanwhile ends the tool as
  // one later does, not by its default action.
  murek::platform::CloseSignals::Hold();
  murek::platform::ProgramApplication application(argc, argv);
  murek::platform::QtMessageBoxes boxes;
  murek::Tmurekup form({murek::platform::CurrentProgramFolder(), boxes,
                        [](const std::string& program, const std::string& workingFolder) {
                          murek::platform::StartProgram(program, {}, workingFolder);
                        },
                        murek::platform::OpenDocument, [] { QCoreApplication::processEvents(); },
                        &murek::platform::CloseSignals::Requested});
  boxes.SetParent(&form);
  // Asked to end (kill, Ctrl+C, the session's end), the tool ends as 終了 ends it: a copy under
  // way stops, its file left as it was, and the status is 0.
  const murek::platform::CloseSignals closeSignals([&form] {
    form.CloseOnSignal();
    QCoreApplication::exit(0);
  });
  // Asked to end before there is a window: the tool ends with nothing done.
  if (murek::platform::CloseSignals::Requested()) return 0;
  form.FormCreate();
  if (form.TerminateRequested() || murek::platform::CloseSignals::Requested()) return 0;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    form.move(screen->availableGeometry().center() - form.rect().center());
  }
  form.show();
  return QApplication::exec();
}
