#include "update/murekup_u.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/desktop/close_signals.h"
#include "platform/desktop/qt_text.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace murek {
namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;

constexpr std::string_view kCaption = "murek update";
constexpr std::string_view kLineBreak = "\n\r";
constexpr std::string_view kCopyFailed = "ファイルのコピーに失敗しました。";

// A file of the list could not be copied. The player is told kCopyFailed, whatever the cause,
// unless `box` says more; what() says, in UTF-8 for standard error, which line it was and why.
class CopyFailed : public std::runtime_error {
 public:
  CopyFailed(std::string_view line, std::string_view cause,
             std::string box = std::string(kCopyFailed))
      : std::runtime_error(platform::Cp932ToUtf8(std::string(kCopyFailed) + " ") +
                           platform::Cp932ToTerminal(line) + ": " + std::string(cause)),
        box_(std::move(box)) {}
  const std::string& BoxText() const { return box_; }

 private:
  std::string box_;
};

QFont FontOf(std::string_view family) {
  QFont font(platform::Cp932ToQString(family));
  font.setPixelSize(12);
  return font;
}

QPushButton* MakeButton(QWidget* parent, std::string_view caption, QStyle::StandardPixmap icon,
                        int top) {
  auto* button = new QPushButton(parent->style()->standardIcon(icon),
                                 platform::Cp932ToQString(caption), parent);
  button->setGeometry(336, top, 90, 28);
  return button;
}

// The readme as the update brings it is CP932, which a Linux desktop's programs misread: they
// are handed a UTF-8 copy in the user's scratch folder, the update's own file left as it is.
// The readme itself when no copy can be made.
std::string ReadableCopy(const std::string& readme) {
  std::string bytes;
  if (platform::ReadWholeFile(readme, bytes) != platform::ReadStatus::Ok) return readme;
  try {
    const std::optional<std::string> folder = platform::UserScratchFolder();
    if (!folder) return readme;
    const std::string copy = *folder + "update-readme.txt";
    platform::WriteFileAtomic(copy, platform::Cp932ToUtf8(bytes));
    return copy;
  } catch (const platform::FileError& error) {
    std::fprintf(stderr, "murekupdate: the readme is opened as it is: %s\n", error.what());
    return readme;
  }
}

}  // namespace

Tmurekup::Tmurekup(UpdatePlatform platform)
    : platform_(std::move(platform)), toolFiles_(platform_.Folder) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(platform::Cp932ToQString(kCaption));
  setFixedSize(kClientWidth, kClientHeight);
  setFont(FontOf("ＭＳ Ｐゴシック"));

  Label1 = new QLabel(platform::Cp932ToQString("インストール先"), this);
  Label1->setGeometry(8, 6, 320, 16);

  Edit1 = new QLineEdit(platform::Cp932ToQString("ゲームがインストールされていません."), this);
  Edit1->setGeometry(8, 24, 320, 20);
  Edit1->setReadOnly(true);
  Edit1->setFocusPolicy(Qt::NoFocus);
  Edit1->setFont(FontOf("ＭＳ ゴシック"));
  QPalette tip = Edit1->palette();
  tip.setColor(QPalette::Base, tip.color(QPalette::ToolTipBase));
  tip.setColor(QPalette::Text, tip.color(QPalette::ToolTipText));
  Edit1->setPalette(tip);

  memo1 = new QPlainTextEdit(this);
  memo1->setGeometry(8, 50, 320, 120);
  memo1->setReadOnly(true);
  memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette log = memo1->palette();
  log.setColor(QPalette::Base, QColor(0, 0x55, 0));
  log.setColor(QPalette::Text, Qt::white);
  memo1->setPalette(log);

  BitBtn1 = MakeButton(this, "お読み下さい", QStyle::SP_FileDialogInfoView, 8);
  Button1 = MakeButton(this, "アップデート", QStyle::SP_DialogApplyButton, 42);
  Button3 = MakeButton(this, "中止", QStyle::SP_BrowserStop, 76);
  Button2 = MakeButton(this, "終了", QStyle::SP_DialogCloseButton, 142);
  Button1->setEnabled(false);
  Button3->setEnabled(false);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

  Gauge = new QProgressBar(this);
  Gauge->setGeometry(8, 178, 418, 16);
  Gauge->setTextVisible(false);
  QPalette green = Gauge->palette();
  green.setColor(QPalette::Highlight, QColor(0, 0x80, 0));
  Gauge->setPalette(green);
  Gauge->setRange(0, 1);
  Gauge->setValue(0);
}

Tmurekup::~Tmurekup() {
  // The busy pointer belongs to the application, which outlives the window.
  if (busy_) QApplication::restoreOverrideCursor();
}

void Tmurekup::FormCreate() {
  const std::string listPath = platform_.Folder.system + "data\\update.lst";
  std::string bytes;
  if (platform::ReadWholeFile(toolFiles_.Resolve(listPath), bytes) != platform::ReadStatus::Ok) {
    platform_.Boxes.Beep(BoxIcon::Error);
    platform_.Boxes.Show(
        kCaption,
        toolFiles_.Shown(listPath) + std::string(kLineBreak) + "ファイルが参照できません。",
        BoxIcon::Warning, BoxButtons::Ok);
    terminateRequested_ = true;
    return;
  }
  FileList = update::SplitListLines(bytes);
  // Qt shows a range of nothing as a busy bar: an empty list keeps one step, never reached.
  Gauge->setRange(0, std::max<int>(1, static_cast<int>(FileList.size())));

  Settings = update::ReadUpdateSettings(
      platform::IniFile(toolFiles_.Resolve(platform_.Folder.system + "data\\update.ini")));

  const std::optional<std::string> installPath = platform::ReadInstallFolder(Settings.UpdateRegKey);
  if (!installPath) return;
  UpdateInstallPath = *installPath;
  UpdateInstalled = 1;
  // The registry holds only folders whose spelling converts.
  folders_.emplace(platform_.Folder,
                   platform::MakeProgramFolder(*platform::Cp932ToUtf8Strict(UpdateInstallPath)));
  UpdateSourceDir = folders_->SourceDir();
  // A copy killed mid-write left its temporary file; the next start clears them away.
  folders_->RemoveLeftovers(FileList);

  Edit1->setText(platform::Cp932ToQString(UpdateInstallPath));
  Log(Settings.UpdateTitle + " [ " + Settings.UpdateVersion + " ] ");
  Log("コピー元");
  Log(UpdateSourceDir);
  Log("コピー先");
  Log(UpdateInstallPath);
  Log("");
  Log("This Script from [ " + Settings.UpdateScript + " ]");
  Log("");
  Log("---------------------- アップデート準備 OK です.");
  Button1->setEnabled(true);
}

void Tmurekup::Button1Click() {
  try {
    RunUpdate();
  } catch (const CopyFailed& error) {
    std::fprintf(stderr, "murekupdate: %s\n", error.what());
    // As the class library's default error box shows what was raised.
    platform_.Boxes.Show(kCaption, error.BoxText(), BoxIcon::Error, BoxButtons::Ok);
    // A failed copy ends the run: the window is ready for another, from the first file.
    LeaveBusyState();
  }
}

void Tmurekup::RunUpdate() {
  if (!Ask(BoxIcon::Question, Settings.UpdateTitle + std::string(kLineBreak) + "Version [ " +
                                  Settings.UpdateVersion + " ]" + std::string(kLineBreak) +
                                  "にアップデートします。よいですか ?")) {
    return;
  }
  EnterBusyState();
  folders_->NewRun();
  CopyAllFiles();
  if (closing_) {
    LeaveBusyState();
    return;
  }
  if (AbortRequested == 1) {
    AbortRequested = 0;
    return;
  }
  LeaveBusyState();
  Gauge->setValue(static_cast<int>(FileList.size()));
  if (!Ask(BoxIcon::Information, Settings.UpdateTitle + "のアップデートが完了しました。" +
                                     std::string(kLineBreak) + "続いてゲームを起動しますか ?")) {
    return;
  }
  try {
    platform_.StartProgram(folders_->InstallFile(platform::LinuxProgramName("murek.exe")),
                           folders_->InstallFolder());
  } catch (const platform::FileError&) {
    // An engine that cannot be started is passed over, as the shell's failure would be.
  }
  close();
}

void Tmurekup::CopyAllFiles() {
  for (std::size_t i = 0; i < FileList.size(); ++i) {
    platform_.ProcessMessages();
    if (closing_) return;
    if (AbortRequested == 1) {
      LeaveBusyState();
      Log("!!! アップデート中止");
      platform_.Boxes.Beep(BoxIcon::Error);
      platform_.Boxes.Show(kCaption,
                           "アップデートを中止しました。" + std::string(kLineBreak) +
                               "正しくファイルがコピーされていませんので、もう一度 [ アップデート "
                               "] ボタンを押して下さい。",
                           BoxIcon::Warning, BoxButtons::Ok);
      return;
    }
    try {
      CopyOneFile(FileList[i]);
    } catch (const platform::CopyStopped&) {
      // Asked to end mid-file: the close the signal asks for is on its way.
      closing_ = true;
      return;
    } catch (const update::InstallFolderGone& error) {
      // The game moved or removed since the window opened is the player's to mend: the box
      // names its folder.
      std::string box(kCopyFailed);
      box.append(kLineBreak).append(platform::ShownPath(error.Path()));
      box.append(kLineBreak).append("理由 : ").append(error.Reason());
      throw CopyFailed(FileList[i], error.what(), std::move(box));
    } catch (const std::exception& error) {
      throw CopyFailed(FileList[i], error.what());
    }
    Log("コピー : " + FileList[i]);
    Gauge->setValue(static_cast<int>(i));
  }
  Log("■終了しました.");
}

void Tmurekup::CopyOneFile(std::string_view line) {
  folders_->Copy(folders_->Resolve(line), platform_.CloseRequested);
}

void Tmurekup::EnterBusyState() {
  Button1->setEnabled(false);
  Gauge->setValue(0);
  if (!busy_) QApplication::setOverrideCursor(Qt::BusyCursor);
  busy_ = true;
  Button3->setEnabled(true);
  Log("■ アップデート開始");
}

void Tmurekup::LeaveBusyState() {
  Button1->setEnabled(true);
  Gauge->setValue(0);
  if (busy_) QApplication::restoreOverrideCursor();
  busy_ = false;
  Button3->setEnabled(false);
}

void Tmurekup::Button3Click() {
  if (Ask(BoxIcon::Question, "アップデートを中止しますか?")) AbortRequested = 1;
}

void Tmurekup::BitBtn1Click() {
  const std::string readme = toolFiles_.Resolve(platform_.Folder.system + "readme.txt");
  const std::string readable = ReadableCopy(readme);
  // The window goes on serving while the opener looks for a program, and may be gone by its end.
  platform_.OpenDocument(
      readable, [form = QPointer<Tmurekup>(this), readme, readable](bool opened) {
        if (opened || !form || platform::KindOf(readme) != platform::PathKind::File) return;
        // A desktop without a program for text files: the player can still open it himself.
        form->platform_.Boxes.Beep(BoxIcon::Information);
        form->platform_.Boxes.Show(kCaption,
                                   "readme.txt を開くプログラムが見つかりません。" +
                                       std::string(kLineBreak) +
                                       "次のファイルをテキストエディタなどで開いてお読み下さい。" +
                                       std::string(kLineBreak) + platform::ShownPath(readable),
                                   BoxIcon::Information, BoxButtons::Ok);
      });
}

void Tmurekup::Button2Click() { close(); }

void Tmurekup::CloseOnSignal() {
  platform::WithdrawOpenDialogs();
  close();
}

void Tmurekup::closeEvent(QCloseEvent* event) {
  // A run in progress stops before its next file; the file being copied is whole by then.
  if (busy_) closing_ = true;
  event->accept();
}

void Tmurekup::Log(std::string_view line) {
  memo1->appendPlainText(platform::Cp932ToQString(line));
}

bool Tmurekup::Ask(BoxIcon beep, std::string_view text) {
  platform_.Boxes.Beep(beep);
  return platform_.Boxes.Show(kCaption, text, BoxIcon::Question, BoxButtons::YesNo) ==
         BoxAnswer::Yes;
}

}  // namespace murek
