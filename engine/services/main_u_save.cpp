// Saving and loading from the main window: the save dialog's showing, and the load command
// that resumes the game from the slot the load dialog chose.
#include <QApplication>
#include <QDialog>
#include <QScreen>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/zdr_u.h"
#include "engine/services/load_unit.h"
#include "engine/services/save_unit.h"
#include "platform/files.h"

namespace murek {

// The dialogs stop the loop: a tick must not run in their event loop.
void TMainform::ShowDialog(QDialog& dialog) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    dialog.move(screen->availableGeometry().center() - dialog.rect().center());
  }
  platform_.ShowModal(dialog);
}

void TMainform::ShowSaveDialog() {
  Running = false;
  PlaySound("select");
  {
    Tsave_dlg dialog(*this);
    ShowDialog(dialog);
  }
  LastTick = platform_.Clock.Milliseconds();
  Running = true;
}

std::optional<TSaveRecord> TMainform::ReadSaveFile(const std::string& Path) const {
  std::string bytes;
  if (platform::ReadWholeFile(files_.Resolve(Path), bytes, nullptr, kMaxSaveFileBytes) !=
      platform::ReadStatus::Ok) {
    return std::nullopt;
  }
  std::optional<TSaveRecord> record = DecodeSaveRecord(bytes);
  // The script need not exist yet: phase 200 reports a missing one.
  if (!record || !platform::PathResolver::FoldInside(DataDir, record->Script)) return std::nullopt;
  return record;
}

void TMainform::ApplySaveRecord(const TSaveRecord& record) {
  SaveScript = record.Script;
  QSN->FileName = DataDir + record.Script;
  QSN->LabelName = record.Label;
  SaveComment = record.Comment;
  SaveLabel = record.Label;
  std::copy(record.NumberFlags.begin(), record.NumberFlags.end(), NumberFlags.begin());
  SavedNumberFlags = NumberFlags;
  StringFlags = record.StringFlags;
  SavedStringFlags = StringFlags;
}

void TMainform::mn_SaveClick(platform::MenuItem&) { ShowSaveDialog(); }

void TMainform::mn_loadClick() {
  mn_memoclose.Click();
  if (Phase < kPhaseLoadScenario) return;
  LoadRequested = 0;
  Running = false;
  PlaySound("select");
  {
    TLoad_dlg dialog(*this);
    ShowDialog(dialog);
  }
  if (LoadRequested == 0) {
    LastTick = platform_.Clock.Milliseconds();
    Running = true;
    return;
  }
  FormPaint();
  mn_Save.SetEnabled(true);
  SaveMarkTicks = kSaveMarkTicksPerSave;
  SaveMarkVisible = true;
  platform_.Waves.Stop("bgm");
  SaveSettings();
  ResetGame();
  // The dialog read and checked the slot: the file is not read again.
  ApplySaveRecord(LoadRecord);
  ZDR->ReloadSystemPictures();
  ErrorCode = 0;
  Phase = kPhaseLoadScenario;
  LoadSettings();
  FormPaint();
  LastTick = platform_.Clock.Milliseconds();
  Running = true;
}

}  // namespace murek
