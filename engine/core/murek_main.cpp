// The engine's program entry: one engine at a time, and none while the configuration
// tool runs (both hold the named mutex).
#include <QApplication>
#include <QDialog>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/main_u.h"
#include "engine/services/comment_journal.h"
#include "platform/desktop/address.h"
#include "platform/desktop/application.h"
#include "platform/desktop/close_signals.h"
#include "platform/desktop/joystick_module.h"
#include "platform/desktop/message_boxes.h"
#include "platform/desktop/qt_text.h"
#include "platform/desktop/sound_module.h"
#include "platform/files.h"
#include "platform/named_mutex.h"
#include "platform/paths.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  // Start-up takes a while: a signal meanwhile ends the engine as one later does, not by its
  // default action.
  murek::platform::CloseSignals::Hold();
  murek::platform::ProgramApplication application(argc, argv);
  murek::platform::QtMessageBoxes boxes;
  std::optional<murek::platform::NamedMutex> mutex;
  try {
    mutex = murek::platform::NamedMutex::TryAcquire("vivirerezev");
  } catch (const murek::platform::FileError& error) {
    std::fprintf(stderr, "murek: %s\n", error.what());
    // Not "already running": the player can mend this one.
    boxes.Beep(murek::platform::BoxIcon::Error);
    boxes.Show(
        "murek",
        murek::platform::PlayerText(error) + "\n\r\n\r" +
            "二重起動を確かめるためのロックファイルが作成できません.\n\r" +
            "フォルダの書き込み権限などをチェックして、もう一度プログラムを起動してみてください .",
        murek::platform::BoxIcon::Error, murek::platform::BoxButtons::Ok);
    return 1;
  }
  if (!mutex) {
    boxes.Show("murek", "二重起動、または murek 関連ツールが起動しています.",
               murek::platform::BoxIcon::Information, murek::platform::BoxButtons::Ok);
    return 0;
  }
  // Asked to end before there is a window: the engine ends with nothing done.
  if (murek::platform::CloseSignals::Requested()) return 0;
  {
    // What the configuration tool left noted when it was killed in the middle of renumbering
    // the saves goes into game.ini before anything reads it.
    const murek::platform::PathResolver files(murek::platform::CurrentProgramFolder());
    const std::string save = files.Folder().system + "murek\\save\\";
    const std::string journal = files.Resolve(save + std::string(murek::kCommentJournalName));
    try {
      if (const int skipped =
              murek::FinishCommentJournal(files.Resolve(save + "game.ini"), journal)) {
        std::fprintf(stderr, "murek: %s\n", murek::SkippedJournalLines(journal, skipped).c_str());
      }
    } catch (const murek::platform::FileError& error) {
      std::fprintf(stderr, "murek: %s\n", error.what());
    }
  }
  QApplication::setApplicationName(murek::platform::Cp932ToQString("murek"));
  murek::platform::SystemClock clock;
  murek::platform::SoundModule sound(murek::platform::SoundModulePath());
  // In the sound module too.
  murek::platform::JoystickModule joystick(murek::platform::SoundModulePath());
  murek::platform::DesktopPointerConfinement pointer;
  murek::TMainform form({murek::platform::CurrentProgramFolder(), clock, boxes, sound.Waves(),
                         sound.Media(), sound.Midi(), joystick, pointer,
                         murek::platform::RunAndWait,
                         [](int milliseconds) {
                           std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
                         },
                         murek::platform::OpenAddress, [](QDialog& dialog) { dialog.exec(); },
                         murek::platform::OpenDocument});
  boxes.SetParent(&form);
  try {
    form.FormCreate();
  } catch (const std::exception& exception) {
    // The rest of start-up is skipped; the window stays until it is closed.
    form.ShowException(&exception);
  }
  if (form.TerminateRequested()) return 0;
  // Asked to end (kill, the session's end), the engine closes as its close button closes it,
  // a box open meanwhile with it, and so writes the player's files.
  return form.Run();
}
