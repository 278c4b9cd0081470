// The manuals, documents and script sources handed to the desktop, the tag file an editor
// jumps by, and the about box.
#include <QPointer>

#include <memory>
#include <string_view>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/zdr_u.h"
#include "engine/services/about_unit.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/text.h"

namespace murek {
namespace {

constexpr std::string_view kNoFile = "NASI";

}  // namespace

// The desktop's programs need the screen: full screen is left before any of them starts.
void TMainform::LeaveFullScreen() {
  if (isFullScreen()) MN_KAIZOUDOClick(MN_KAIZOUDO);
}

void TMainform::OpenProgramFile(const std::string& path) {
  if (!platform_.OpenFile) return;
  const std::string native = files_.Resolve(path);
  if (platform::KindOf(native) != platform::PathKind::File) {
    TellNotOpened(native, "ファイルが見つかりません。");
    return;
  }
  // The game goes on while the opener looks for a program; the window may be gone by its end.
  platform_.OpenFile(native, [form = QPointer<TMainform>(this), native](bool opened) {
    if (opened || !form) return;
    form->TellNotOpened(native, "このファイルを開くプログラムが見つかりません。");
  });
}

// The Windows shell says when it cannot open a file; the desktop's opener only tells standard
// error, so the player is told here where it was looked for.
void TMainform::TellNotOpened(const std::string& native, std::string_view why) {
  platform_.Boxes.Beep(platform::BoxIcon::Information);
  platform_.Boxes.Show(applicationTitle_, platform::ShownPath(native) + "\n\r" + std::string(why),
                       platform::BoxIcon::Information, platform::BoxButtons::Ok);
}

void TMainform::OpenDocument(const std::string& target) {
  LeaveFullScreen();
  if (platform_.OpenUrl) platform_.OpenUrl(target);
}

void TMainform::murek1Click(platform::MenuItem&) {
  LeaveFullScreen();
  OpenProgramFile(ProgramPath("murek.chm"));
}

void TMainform::murekN1Click(platform::MenuItem&) {
  LeaveFullScreen();
  OpenProgramFile(DataDir + "index.html");
}

bool TMainform::SourceViewOpen() const { return SourceViewAllowed && Phase >= kPhaseLoadScenario; }

void TMainform::MN_SOURCEClick(platform::MenuItem&) {
  if (!SourceViewOpen()) return;
  PlaySound("beep");
  LeaveFullScreen();
  for (const std::string* file : {&QSN->FileName, &ZDR->FileName}) {
    if (*file != kNoFile) OpenProgramFile(*file);
  }
}

std::string TMainform::TagLine(const std::string& file, int lineIndex,
                               const std::string& label) const {
  if (file == kNoFile) return {};
  // An editor on this machine opens the path as the file system spells it.
  const std::string path = platform::Utf8ToCp932(files_.Resolve(file)).bytes;
  return "\"" + path + "\" " + std::to_string(lineIndex + 1) + ",1 " + label + "\r\n";
}

void TMainform::MN_TAGJUMPClick(platform::MenuItem&) {
  if (!SourceViewOpen()) return;
  PlaySound("beep");
  LeaveFullScreen();
  const std::string tagFile = ProgramPath("TAGFILE.TXT");
  try {
    platform::WriteFileAtomic(files_.Resolve(tagFile),
                              TagLine(QSN->FileName, QSN->LineIndex, QSN->LabelName) +
                                  TagLine(ZDR->FileName, ZDR->LineIndex, ZDR->LabelName));
  } catch (const platform::FileError& error) {
    // The class library's file error: the box says why, and the game goes on.
    ShowException(&error);
    return;
  }
  OpenProgramFile(tagFile);
}

void TMainform::about1Click(platform::MenuItem&) {
  mn_memoclose.Click();
  if (Phase < kPhaseLoadScenario || ErrorCode == 1) return;
  Running = false;
  PlaySound("beep");
  {
    Tabout_dlg dialog(*this);
    ShowDialog(dialog);
  }
  PlaySound("ok");
  // Restarted even after an error had stopped it: the error box comes back.
  LastTick = platform_.Clock.Milliseconds();
  Running = true;
}

}  // namespace murek
