#include "engine/services/save_unit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include <cstdio>

#include "engine/core/main_u.h"
#include "engine/services/comment_journal.h"
#include "engine/services/save_record.h"
#include "platform/atomic_file.h"
#include "platform/desktop/event_guard.h"
#include "platform/desktop/qt_text.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/ini_file.h"

namespace murek {
namespace {

constexpr std::string_view kMenu = "MENU";

std::size_t Cp932Size(const QString& text) { return platform::QStringToCp932(text).bytes.size(); }

// The comment's byte limit holds for typing alone: a longer preset stays, and may shrink.
class CommentLimit final : public QValidator {
 public:
  // Set after the preset: Qt lets typing past the limit when the text it had was refused.
  CommentLimit(QLineEdit& edit, std::size_t limit)
      : QValidator(&edit), limit_(limit), size_(Cp932Size(edit.text())) {
    // The edit holds the new text already while it asks: the old size is kept here.
    QObject::connect(&edit, &QLineEdit::textChanged,
                     [this](const QString& text) { size_ = Cp932Size(text); });
  }
  State validate(QString& input, int&) const override {
    const std::size_t size = Cp932Size(input);
    return size > limit_ && size > size_ ? Invalid : Acceptable;
  }

 private:
  std::size_t limit_;
  std::size_t size_;
};

// A comment may come from a save file: its line breaks would end the game.ini line.
std::string BlankLineBreaks(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

QPushButton* Button(QWidget* parent, std::string_view text, int left) {
  auto* button = new QPushButton(platform::Cp932ToQString(text), parent);
  button->setGeometry(left, 232, 73, 25);
  return button;
}

QLineEdit* Edit(QWidget* parent, int top, int height) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(8, top, 505, height);
  return edit;
}

// Restores the file at the native `path` as it was read before: `old`, or no file when it
// was missing. One that could not be read (no save file, or too large to be one) cannot be
// restored; the new slot then stays. Nothing is left to do should this fail too.
void Restore(const std::string& path, platform::ReadStatus was, const std::string& old) {
  try {
    if (was == platform::ReadStatus::Ok) {
      platform::WriteFileAtomic(path, old);
    } else if (was == platform::ReadStatus::Missing) {
      platform::RemoveFile(path);
    }
  } catch (const platform::FileError& error) {
    std::fprintf(stderr, "murek: %s\n", error.what());
  }
}

// What stood before a note of a slot's new comment: game.ini's quoted entry for the slot, or
// nothing for none, and whether there was a journal.
struct CommentBefore {
  std::optional<std::string> entry;
  bool journal = false;
};

// Notes in `journal` that the slot `base` now has the comment `entry`; nothing when nothing was
// noted. A save goes on without its note: a slot named otherwise than "%.3d", a game.ini that
// cannot be read (at `iniPath`), which fails the save anyway, or a journal that cannot be
// written only leave it as it was before there was a journal.
std::optional<CommentBefore> NoteComment(CommentJournal& journal, const std::string& iniPath,
                                         const std::string& base, const std::string& entry) {
  if (!IsJournalSlotKey(base)) return std::nullopt;
  try {
    const platform::IniFile ini(iniPath);
    if (!ini.ReadError().empty()) return std::nullopt;
    CommentBefore before;
    before.journal = platform::StampOf(journal.Path()).has_value();
    if (ini.ValueExists("COMMENT", base)) {
      // Appended, not added to a literal, which GCC 12 takes for an overlapping copy.
      std::string quoted(1, '"');
      quoted.append(ini.ReadString("COMMENT", base, "")).push_back('"');
      before.entry = std::move(quoted);
    }
    journal.NoteSet(base, entry);
    return before;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "murek: the comment of %s.sav is not noted: %s\n", base.c_str(),
                 error.what());
    return std::nullopt;
  }
}

void UnnoteComment(CommentJournal& journal, const std::string& base, const CommentBefore& before) {
  try {
    if (!before.journal) {
      RemoveCommentJournal(journal.Path());
    } else if (before.entry) {
      journal.NoteSet(base, *before.entry);
    } else {
      journal.NoteDelete(base);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "murek: %s\n", error.what());
  }
}

void RemoveJournal(const std::string& path) {
  try {
    RemoveCommentJournal(path);
  } catch (const platform::FileError& error) {
    std::fprintf(stderr, "murek: %s\n", error.what());
  }
}

}  // namespace

Tsave_dlg::Tsave_dlg(TMainform& form) : TSlotDialog(form) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(520, 360);
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  filelist = new QListWidget(this);
  filelist->setGeometry(8, 8, 505, 217);
  filelist->setFont(fixed);
  sinki = Button(this, "新規保存", 99);
  uwakaki = Button(this, "上書き", 203);
  kakunin = new QCheckBox(platform::Cp932ToQString("上書き確認"), this);
  kakunin->setGeometry(284, 240, 97, 17);
  kakunin->setChecked(true);
  kanryou = Button(this, "完了", 435);
  Label1 = new QLabel(platform::Cp932ToQString("コメントの編集"), this);
  Label1->move(8, 248);
  comment = Edit(this, 264, 22);
  comment->setFont(fixed);
  oldcomment = Edit(this, 291, 18);
  oldcomment->setReadOnly(true);
  SetStatus(*oldcomment, "新規保存 = [ Insert ] 上書き保存 = [ Ctrl ] 終了 = [ Esc ]");
  oldcomment->setToolTip(oldcomment->text());
  enterradio = new QGroupBox(
      platform::Cp932ToQString(" Enter KEY の動作 ... ( フォーカスの移動先指定 ) "), this);
  enterradio->setGeometry(8, 317, 505, 33);
  enterButtons_ = new QButtonGroup(this);
  auto* items = new QHBoxLayout(enterradio);
  items->setContentsMargins(8, 0, 8, 0);
  int id = 0;
  for (const std::string_view item : {"新規保存", "上書き", "保存なし"}) {
    auto* radio = new QRadioButton(platform::Cp932ToQString(item), enterradio);
    items->addWidget(radio);
    enterButtons_->addButton(radio, id++);
  }
  SetEnterItem(0);
  QObject::connect(enterButtons_, &QButtonGroup::idClicked,
                   [this](int item) { enterItem_ = item; });
  platform::ConnectGuarded(filelist, &QListWidget::itemSelectionChanged,
                           [this] { filelistClick(); });
  platform::ConnectGuarded(filelist, &QListWidget::itemDoubleClicked,
                           [this] { filelistDblClick(); });
  platform::ConnectGuarded(sinki, &QPushButton::clicked, [this] { sinkiClick(); });
  platform::ConnectGuarded(uwakaki, &QPushButton::clicked, [this] { uwakakiClick(); });
  platform::ConnectGuarded(kanryou, &QPushButton::clicked, [this] { kanryouClick(); });
  SeeKeysFirst(*filelist);

  comment->setText(platform::Cp932ToQString(BlankLineBreaks(form_.SaveComment)));
  comment->setValidator(new CommentLimit(*comment, kCommentLimit));
  FillFileList();
  Saved = 0;
  EnteredByKey = 0;
}

Tsave_dlg::~Tsave_dlg() {
  UpdateGameIni(GameIniPath(), [this](platform::IniFile& ini) {
    ini.WriteInteger(kMenu, "ENTER", enterItem_);
    ini.WriteInteger(kMenu, "KAKUNIN", kakunin->isChecked() ? 1 : 0);
  });
}

void Tsave_dlg::SetEnterItem(int item) {
  enterItem_ = item;
  // An item the group lacks, as a hand-edited game.ini may name, leaves none chosen.
  enterButtons_->setExclusive(false);
  for (QAbstractButton* button : enterButtons_->buttons()) {
    button->setChecked(enterButtons_->id(button) == item);
  }
  enterButtons_->setExclusive(true);
}

void Tsave_dlg::FormShow() { SetCaption("▼セーブ◆"); }

void Tsave_dlg::FillFileList() {
  const platform::IniFile ini(GameIniPath());
  if (!TSlotDialog::FillFileList(*filelist, ini)) {
    uwakaki->setEnabled(false);
    return;
  }
  uwakaki->setEnabled(true);
  kakunin->setChecked(ini.ReadInteger(kMenu, "KAKUNIN", 1) != 0);
  SetEnterItem(ini.ReadInteger(kMenu, "ENTER", 0));
}

std::string Tsave_dlg::CommentText() const {
  return BlankLineBreaks(platform::QStringToCp932(comment->text()).bytes);
}

bool Tsave_dlg::SaveToSlot(const std::string& Path) {
  const std::string text = SaveText(CommentText());
  const std::string name = Path.substr(Path.rfind('\\') + 1);
  const std::string base = name.substr(0, name.size() - 4);
  const std::string native = form_.Files().Resolve(Path);
  TSaveRecord record;
  record.Script = form_.SaveScript;
  record.Label = form_.SaveLabel;
  record.Comment = text;
  std::copy(form_.SavedNumberFlags.begin(), form_.SavedNumberFlags.end(),
            record.NumberFlags.begin());
  record.StringFlags = form_.SavedStringFlags;

  const std::string entry = "\"▼" + form_.DateTimeText() + " : " + text + "\"";
  const std::string journalPath =
      form_.Files().Resolve(form_.SaveFolder() + std::string(kCommentJournalName));
  CommentJournal journal(journalPath);
  // Noted before the save file is replaced: ended between the two writes, the engine leaves the
  // new save its new comment at the next start of either program.
  const std::optional<CommentBefore> before = NoteComment(journal, GameIniPath(), base, entry);

  std::string old;
  const platform::ReadStatus was = platform::ReadWholeFile(native, old, nullptr, kMaxSaveFileBytes);
  bool written = false;
  try {
    platform::WriteFileAtomic(native, EncodeSaveRecord(record));
    written = true;
  } catch (const platform::FileError& error) {
    std::fprintf(stderr, "murek: %s\n", error.what());
  }
  bool journalApplied = false;
  const auto write = [&](platform::IniFile& ini) {
    // What the journal notes goes into game.ini, since the journal goes once that is written.
    try {
      ApplyCommentJournalFile(journalPath, ini);
      journalApplied = true;
    } catch (const platform::FileError& error) {
      std::fprintf(stderr, "murek: %s\n", error.what());
    }
    ini.WriteString("COMMENT", base, entry);
    ini.WriteString(kMenu, "LIST", base);
    ini.WriteInteger(kMenu, "ENTER", enterItem_);
    ini.WriteInteger(kMenu, "KAKUNIN", kakunin->isChecked() ? 1 : 0);
  };
  const bool saved = written && UpdateGameIni(GameIniPath(), write);
  if (saved) {
    if (journalApplied) RemoveJournal(journalPath);
  } else {
    if (written) Restore(native, was, old);
    // The slot keeps the save it had, and with it the comment it had.
    if (before) UnnoteComment(journal, base, *before);
    form_.PlaySound("ng");
    SetStatus(*oldcomment, "< セーブできません > ファイルを書き込めませんでした.");
    return false;
  }
  form_.SaveComment = text;
  form_.PlaySound("ok");
  FillFileList();
  if (EnteredByKey == 1) kanryou->setFocus();
  return true;
}

void Tsave_dlg::sinkiClick() {
  const std::string number = SlotNumberText(NewSlotNumber(SlotPaths));
  const std::string path = form_.SaveFolder() + number + ".sav";
  if (!SaveToSlot(path)) return;
  form_.Platform().Boxes.Show(
      form_.ApplicationTitle(),
      form_.Files().Shown(path) + "\n\n" + "新規にファイルを作製し , 保存を行いました .",
      platform::BoxIcon::Information, platform::BoxButtons::Ok);
  if (EnteredByKey == 1) kanryou->setFocus();
  SetStatus(*oldcomment, " [ " + number + ".sav ] ... < 新規にファイルを作成 > 保存完了しました.");
  Saved = 1;
}

void Tsave_dlg::Overwrite(bool fromList) {
  const SaveSlot* slot = SelectedSlot();
  if (slot == nullptr) {
    form_.PlaySound("ng");
    if (!fromList)
      SetStatus(*oldcomment, "< セーブできません > 上書き対象ファイルを選択して下さい.");
    return;
  }
  // The list is built again by the save.
  const std::string path = slot->Path;
  const std::string base = slot->Base;
  if (kakunin->isChecked() &&
      !Ask(form_.Files().Shown(path) + "\n\n" + SelectedRow() + "\n\n" + "↑ ( 上書き )" + "\n\n" +
           "NEW " + CommentText() + "\n\n" + "上書き保存します. よいでしょうか ?")) {
    return;
  }
  if (fromList) EnteredByKey = 0;
  if (!SaveToSlot(path)) return;
  SetStatus(*oldcomment, " [ " + base + ".sav ] ... < 上書きしてファイルを保存 > 完了しました.");
  Saved = 1;
}

void Tsave_dlg::uwakakiClick() { Overwrite(false); }

void Tsave_dlg::filelistDblClick() { Overwrite(true); }

void Tsave_dlg::filelistClick() {
  if (SelectedSlot() == nullptr) return;
  SetStatus(*oldcomment, SelectedRow());
  oldcomment->setToolTip(oldcomment->text());
}

void Tsave_dlg::kanryouClick() { close(); }

bool Tsave_dlg::FormKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    EnteredByKey = 1;
    if (enterItem_ == 0) {
      sinki->setFocus();
    } else if (enterItem_ == 1) {
      if (uwakaki->isEnabled()) uwakaki->setFocus();
    } else {
      kanryou->setFocus();
    }
    return true;
  }
  EnteredByKey = 0;
  switch (key) {
    case Qt::Key_Escape:
      close();
      return true;
    case Qt::Key_Control:
      // Qt's click() would skip a disabled button; the handler refuses on its own.
      uwakakiClick();
      return true;
    case Qt::Key_Insert:
      sinkiClick();
      return true;
    default:
      return false;
  }
}

bool Tsave_dlg::FormCloseQuery() {
  return enterItem_ >= 2 || Saved != 0 ||
         Ask(std::string("ゲームデータをまだ [ 保存していません ] . ") + "\n\n" +
             "完了してよいでしょうか ?");
}

}  // namespace murek
