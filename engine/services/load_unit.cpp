#include "engine/services/load_unit.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "engine/core/main_u.h"
#include "platform/desktop/event_guard.h"
#include "platform/desktop/qt_text.h"
#include "platform/ini_file.h"

namespace murek {
namespace {

constexpr std::string_view kMenu = "MENU";
constexpr int kPanel2Height = 88;

}  // namespace

TLoad_dlg::TLoad_dlg(TMainform& form) : TSlotDialog(form) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setMinimumSize(kMinWidth, kMinHeight);
  setMaximumSize(kMaxWidth, kMaxHeight);
  Panel1 = new QWidget(this);
  Filelist = new QListWidget(Panel1);
  Filelist->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Panel2 = new QWidget(this);
  comment = new QLineEdit(Panel2);
  comment->setGeometry(10, 8, 457, 18);
  comment->setReadOnly(true);
  comment->setFocusPolicy(Qt::NoFocus);
  SetStatus(*comment, "Enter = [ ロード ] Esc = 読み込みを [ キャンセル ] して [ 決定 ]");
  Chk_Kakunin = new QCheckBox(platform::Cp932ToQString("決定で最終確認する "), Panel2);
  Chk_Kakunin->move(8, 32);
  const auto button = [this](std::string_view text) {
    auto* made = new QPushButton(platform::Cp932ToQString(text), Panel2);
    made->resize(70, 25);
    return made;
  };
  load = button("ロード");
  cansel = button("キャンセル");
  owari = button("決定");
  platform::ConnectGuarded(Filelist, &QListWidget::itemSelectionChanged,
                           [this] { FilelistClick(); });
  platform::ConnectGuarded(Filelist, &QListWidget::itemDoubleClicked,
                           [this] { FilelistDblClick(); });
  platform::ConnectGuarded(load, &QPushButton::clicked, [this] { loadClick(); });
  platform::ConnectGuarded(cansel, &QPushButton::clicked, [this] { canselClick(); });
  platform::ConnectGuarded(owari, &QPushButton::clicked, [this] { owariClick(); });
  SeeKeysFirst(*Filelist);
  resize(480, 342);
  FillFileList();
}

TLoad_dlg::~TLoad_dlg() {
  UpdateGameIni(GameIniPath(), [this](platform::IniFile& ini) {
    ini.WriteInteger(kMenu, "LOAD_WIDTH", width());
    ini.WriteInteger(kMenu, "LOAD_HEIGHT", height());
    ini.WriteInteger(kMenu, "LOAD_CHECK", Chk_Kakunin->isChecked() ? 1 : 0);
  });
}

void TLoad_dlg::FillFileList() {
  load->setEnabled(TSlotDialog::FillFileList(*Filelist, platform::IniFile(GameIniPath())));
}

void TLoad_dlg::FormShow() {
  SetCaption("▽ロード◇");
  const platform::IniFile ini(GameIniPath());
  // The size limits hold for a size from game.ini too.
  resize(ini.ReadInteger(kMenu, "LOAD_WIDTH", 480), ini.ReadInteger(kMenu, "LOAD_HEIGHT", 312));
  Chk_Kakunin->setChecked(ini.ReadInteger(kMenu, "LOAD_CHECK", 0) == 1);
}

void TLoad_dlg::resizeEvent(QResizeEvent* event) {
  Panel2->setGeometry(0, height() - kPanel2Height, width(), kPanel2Height);
  Panel1->setGeometry(0, 0, width(), height() - kPanel2Height);
  Filelist->setGeometry(0, 0, Panel1->width(), Panel1->height());
  FormResize();
  TSlotDialog::resizeEvent(event);
}

void TLoad_dlg::FormResize() {
  const int w = Panel2->width();
  comment->resize(w - 20, comment->height());
  load->move(w / 2 - 115, 58);
  cansel->move(w / 2 - 35, 58);
  owari->move(w / 2 + 45, 58);
}

void TLoad_dlg::FilelistClick() {
  const SaveSlot* slot = SelectedSlot();
  if (slot == nullptr) return;
  SetStatus(*comment, form_.Files().Shown(slot->Path));
  comment->setToolTip(platform::Cp932ToQString(SelectedRow()));
}

bool TLoad_dlg::Choose() {
  const SaveSlot& slot = *SelectedSlot();
  std::optional<TSaveRecord> record = form_.ReadSaveFile(slot.Path);
  if (!record) {
    form_.PlaySound("ng");
    SetStatus(*comment, "< ロードできません > セーブデータが壊れています.");
    return false;
  }
  form_.LoadFileName = slot.Path;
  form_.LoadRecord = std::move(*record);
  form_.PlaySound("ok");
  SetStatus(*comment, " [ " + slot.Base +
                          ".sav ] ... < データロード > しました . ◆ 決定 ◆ ボタンで実行します .");
  comment->setToolTip(platform::Cp932ToQString("読み込み完了"));
  form_.LoadRequested = 1;
  return true;
}

void TLoad_dlg::loadClick() {
  if (SelectedSlot() == nullptr) {
    form_.PlaySound("ng");
    SetStatus(*comment, "< ロードできません > 読み込み対象ファイルを選択して下さい.");
    return;
  }
  if (!Choose()) return;
  owari->setFocus();
  if (!Chk_Kakunin->isChecked()) close();
}

void TLoad_dlg::FilelistDblClick() {
  const SaveSlot* slot = SelectedSlot();
  if (slot == nullptr) {
    form_.PlaySound("ng");
    return;
  }
  if (!Ask(form_.Files().Shown(slot->Path) + "\n\n" + SelectedRow() + "\n\n" +
           " ( ファイルロード )" + "\n\n" + "セーブデータを読み込みます. よいでしょうか ?")) {
    return;
  }
  if (Choose() && !Chk_Kakunin->isChecked()) close();
}

void TLoad_dlg::canselClick() {
  form_.PlaySound("ng");
  SetStatus(*comment, "データ読み込みをキャンセルしました.");
  comment->setToolTip(platform::Cp932ToQString("読み込みキャンセル"));
  form_.LoadRequested = 0;
  if (!Chk_Kakunin->isChecked()) close();
}

void TLoad_dlg::owariClick() { close(); }

void TLoad_dlg::Withdraw() {
  form_.LoadRequested = 0;
  TSlotDialog::Withdraw();
}

bool TLoad_dlg::FormKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    loadClick();
    return true;
  }
  if (key != Qt::Key_Escape) return false;
  form_.LoadRequested = 0;
  close();
  return true;
}

}  // namespace murek
