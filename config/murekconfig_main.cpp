// The configuration tool's program entry: it runs only while neither the engine nor another
// copy of itself does, since both change the save folder.
#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <optional>
#include <string>

#include "config/mainform.h"
#include "platform/desktop/application.h"
#include "platform/desktop/close_signals.h"
#include "platform/desktop/message_boxes.h"
#include "platform/desktop/qt_text.h"
#include "platform/files.h"
#include "platform/named_mutex.h"

int main(int argc, char** argv) {
  // Start-up takes a while: a signal meanwhile ends the tool as one later does, not by its
  // default action.
  murek::platform::CloseSignals::Hold();
  murek::platform::ProgramApplication application(argc, argv);
  murek::platform::QtMessageBoxes boxes;
  std::optional<murek::platform::NamedMutex> mutex;
  try {
    mutex = murek::platform::NamedMutex::TryAcquire("vivirerezev");
  } catch (const murek::platform::FileError& error) {
    std::fprintf(stderr, "murekconfig: %s\n", error.what());
    boxes.Show("murek Config", murek::platform::PlayerText(error), murek::platform::BoxIcon::Error,
               murek::platform::BoxButtons::Ok);
    return 1;
  }
  if (!mutex) {
    boxes.Show("murek Config", "二重起動、または murek が起動しています.",
               murek::platform::BoxIcon::Information, murek::platform::BoxButtons::Ok);
    return 0;
  }
  // Asked to end before there is a window: the tool ends with nothing done.
  if (murek::platform::CloseSignals::Requested()) return 0;
  murek::config::TMainForm form({murek::platform::CurrentProgramFolder(), boxes,
                                 murek::config::QtInputQuery(nullptr),
                                 &murek::platform::CloseSignals::Requested});
  boxes.SetParent(&form);
  // Asked to end (kill, Ctrl+C, the session's end), the tool ends as 終了 ends it, a box open
  // meanwhile with it: an action under way stops where game.ini matches the files, and the
  // memo and the options are written.
  const murek::platform::CloseSignals closeSignals([&form] {
    form.CloseOnSignal();
    QCoreApplication::exit(0);
  });
  try {
    form.FormCreate();
  } catch (const std::exception& error) {
    form.ShowException(error);
  }
  if (!form.Closing()) {
    // The depths the screen can show at 640 x 480.
    form.DXDrawInitialize(murek::platform::ScreenDisplayModes(QSize(640, 480)));
    form.move(QGuiApplication::primaryScreen()->availableGeometry().center() -
              form.rect().center());
    form.show();
    QApplication::exec();
  }
  try {
    form.FormDestroy();
  } catch (const std::exception& error) {
    boxes.SetParent(nullptr);
    form.ShowException(error);
    return 1;
  }
  return 0;
}
