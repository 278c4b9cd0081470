// The page "ゲーム": the save slots with their game.ini comments, changed at once with each
// action.
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "config/config_text.h"
#include "config/mainform.h"
#include "engine/services/save_record.h"
#include "platform/atomic_file.h"
#include "platform/desktop/qt_text.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace murek::config {
namespace {

constexpr std::string_view kComment = "COMMENT";
constexpr std::string_view kNoComment = "▼****/**/** **:**:** : コメント なし";
constexpr int kCommentBytes = 64;
enum Column { kNumber, kDate, kCommentColumn };

// Format("%.3d", number): at least three digits.
std::string NumberText(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%.3d", number);
  return text;
}

std::string SlotName(std::string_view numberText) { return std::string(numberText) + ".sav"; }

// The number text as a decimal integer, or the class library's conversion error.
int SlotNumber(const std::string& numberText) {
  const char* first = numberText.data();
  const char* last = first + numberText.size();
  if (first != last && *first == '+') ++first;
  int number = 0;
  const auto [end, error] = std::from_chars(first, last, number);
  if (first == last || error != std::errc() || end != last) {
    throw std::invalid_argument("'" + numberText + "' is not a valid integer value");
  }
  return number;
}

// A name the system can spell: CP932 with no folder separator in it.
std::optional<std::string> SystemName(const std::string& nativeName) {
  platform::Cp932Text name = platform::Utf8ToCp932(nativeName);
  if (!name.Complete()) return std::nullopt;
  for (std::size_t at = 0; at < name.bytes.size(); at += platform::CharLengthAt(name.bytes, at)) {
    if (name.bytes[at] == '\\') return std::nullopt;
  }
  return std::move(name.bytes);
}

// Blocks a widget's drawing for the scope, failure or not.
class DrawingSuspended {
 public:
  explicit DrawingSuspended(QWidget* widget) : widget_(widget) {
    widget_->setUpdatesEnabled(false);
  }
  ~DrawingSuspended() { widget_->setUpdatesEnabled(true); }
  DrawingSuspended(const DrawingSuspended&) = delete;
  DrawingSuspended& operator=(const DrawingSuspended&) = delete;

 private:
  QWidget* widget_;
};

}  // namespace

void TMainForm::FileSteps::Report(TMainForm& form) {
  if (failures_.empty()) return;
  std::string text = "ファイルの操作に失敗しました。";
  for (const std::string& failure : failures_) text += std::string(kLineBreak) + failure;
  failures_.clear();
  form.platform_.Boxes.Show(form.caption_, text, platform::BoxIcon::Error,
                            platform::BoxButtons::Ok);
}

void TMainForm::RunSlotAction(const std::function<void(FileSteps&)>& action) {
  FileSteps steps;
  std::exception_ptr thrown;
  try {
    action(steps);
  } catch (...) {
    thrown = std::current_exception();
  }
  // Whatever happened, the list shows the disk again before the player can act: a row left
  // over would name a file that now holds another save.
  steps.Run([this] { RefreshSaveList(); });
  // Alone, an exception is the class library's to show; beside failed steps it joins them.
  if (thrown && !steps.Failed()) std::rethrow_exception(thrown);
  if (thrown) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& error) {
      steps.Add(error);
    }
  }
  steps.Report(*this);
}

bool TMainForm::RowsAsListed(const std::vector<const QTreeWidgetItem*>& rows) {
  for (const QTreeWidgetItem* row : rows) {
    const std::string number = RowText(row, kNumber);
    const std::optional<std::string> path = SlotFile(SlotName(number));
    const auto listed = listed_.find(number);
    if (listed != listed_.end() &&
        listed->second == (path ? platform::StampOf(*path) : std::nullopt)) {
      continue;
    }
    RefreshSaveList();
    Notice("セーブデータが一覧を作った後で変わっていたため、一覧を作り直しました。" +
           std::string(kLineBreak) + "もう一度選んでから操作してください。");
    return false;
  }
  return true;
}

void TMainForm::BuildGamePage(QWidget* page) {
  auto* group = new QGroupBox(platform::Cp932ToQString("セーブデータ"), page);
  group->setGeometry(4, 4, 484, 276);
  ListView = new QTreeWidget(group);
  ListView->setGeometry(8, 18, 360, 230);
  ListView->setHeaderLabels({platform::Cp932ToQString("番号"), platform::Cp932ToQString("日時"),
                             platform::Cp932ToQString("コメント")});
  ListView->setColumnWidth(kNumber, 40);
  ListView->setRootIsDecorated(false);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->installEventFilter(this);
  connect(ListView, &QTreeWidget::itemDoubleClicked, this,
          [this] { Guarded([this] { ListViewDblClick(); }); });
  auto* hint =
      new QLabel(platform::Cp932ToQString("ダブルクリック、Enter でコメントを編集できます"), group);
  hint->setGeometry(8, 252, 360, 18);

  auto* selected = new QGroupBox(platform::Cp932ToQString("選択項目"), group);
  selected->setGeometry(376, 18, 100, 120);
  const std::pair<QPushButton**, std::string_view> buttons[] = {
      {&bt_sv_copy, "コピー"}, {&bt_sv_move, "移動"}, {&bt_sv_del, "削除"}};
  int top = 20;
  for (const auto& [button, caption] : buttons) {
    *button = new QPushButton(platform::Cp932ToQString(caption), selected);
    (*button)->setGeometry(10, top, 80, 26);
    top += 32;
  }
  connect(bt_sv_copy, &QPushButton::clicked, this,
          [this] { Guarded([this] { bt_sv_copyClick(); }); });
  connect(bt_sv_move, &QPushButton::clicked, this,
          [this] { Guarded([this] { bt_sv_moveClick(); }); });
  connect(bt_sv_del, &QPushButton::clicked, this,
          [this] { Guarded([this] { bt_sv_delClick(); }); });
  BitBtn_Format = new QPushButton(platform::Cp932ToQString("初期化"), group);
  BitBtn_Format->setGeometry(386, 150, 80, 28);
  connect(BitBtn_Format, &QPushButton::clicked, this,
          [this] { Guarded([this] { BitBtn_FormatClick(); }); });
}

std::string TMainForm::SaveFolder() const { return files_.Folder().system + "murek\\save\\"; }

std::optional<std::string> TMainForm::SlotFile(std::string_view name) const {
  return files_.ResolveInside(SaveFolder(), name);
}

// The native path of the slot file `name`; a name that leaves the save folder fails as a
// file that cannot be opened.
std::string TMainForm::SlotFileOrFail(std::string_view name) const {
  const std::optional<std::string> path = SlotFile(name);
  if (!path) {
    throw platform::FileError(platform::CannotOpenText(SaveFolder() + std::string(name),
                                                       "the name leaves the save folder"),
                              0, platform::FileAction::Read, SaveFolder() + std::string(name),
                              "名前がセーブフォルダの外を指しています。");
  }
  return *path;
}

void TMainForm::FindFiles(const std::string& folder, std::string_view pattern,
                          std::vector<std::string>& list, bool clear) {
  std::string base = folder;
  if (!base.ends_with('\\')) base += '\\';
  if (clear) list.clear();
  std::vector<platform::FolderEntry> entries;
  try {
    entries = platform::ListFolder(files_.Resolve(base));
  } catch (const platform::FileError&) {
    return;  // a folder that is not there holds nothing
  }
  // In name order, as the players' file system lists them.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const platform::FolderEntry& entry : entries) {
    const std::optional<std::string> name = SystemName(entry.name);
    if (!name || !MatchesPattern(*name, pattern)) continue;
    list.push_back(base + *name);
    // A link is listed but not searched: a link to a folder above would never end.
    if (entry.folder && !entry.link) FindFiles(base + *name, pattern, list, false);
  }
}

void TMainForm::ListSaveSlots() {
  std::vector<std::string> found;
  FindFiles(SaveFolder(), "*.sav", found, true);
  if (found.empty()) {
    for (QWidget* control : {static_cast<QWidget*>(ListView), static_cast<QWidget*>(bt_sv_copy),
                             static_cast<QWidget*>(bt_sv_move), static_cast<QWidget*>(bt_sv_del)}) {
      control->setEnabled(false);
    }
    return;
  }
  for (const std::string& path : found) {
    std::string name = FileNameOf(path);
    name.resize(name.size() - 4);
    new QTreeWidgetItem(ListView, QStringList{platform::Cp932ToQString(name)});
  }
}

void TMainForm::RefreshSaveList() {
  const DrawingSuspended suspended(ListView);
  ListView->clear();
  listed_.clear();
  ListSaveSlots();
  const platform::IniFile game = GameIni();
  std::vector<std::array<std::string, 3>> rows;
  std::vector<std::string> damaged;
  for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
    const std::string number = RowText(ListView->topLevelItem(i), kNumber);
    const std::optional<std::string> path = SlotFile(SlotName(number));
    const std::optional<platform::FileStamp> stamp = path ? platform::StampOf(*path) : std::nullopt;
    listed_[number] = stamp;
    const std::vector<std::string> parts =
        SplitCommentParts(game.ReadString(kComment, number, kNoComment));
    std::string date = parts.empty() ? "" : parts[0];
    date += " ";
    if (parts.size() > 1) date += parts[1];
    std::string comment;
    if (parts.size() == 4) {
      comment = parts[3];
    } else {
      try {
        ReadSlotFile(SlotFileOrFail(SlotName(number)));
        comment = EditComment;
      } catch (const platform::FileError& error) {
        // The row stays, with no comment: the slot can still be deleted, copied or moved.
        std::fprintf(stderr, "murekconfig: %s\n", error.what());
        if (stamp && damagedTold_[number] != *stamp) {
          damagedTold_[number] = *stamp;
          damaged.push_back(files_.Shown(SaveFolder() + SlotName(number)));
        }
      }
    }
    rows.push_back({number, date, comment});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return TextLess(a[kNumber], b[kNumber]); });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (int column : {kNumber, kDate, kCommentColumn}) {
      ListView->topLevelItem(static_cast<int>(i))
          ->setText(column, platform::Cp932ToQString(rows[i][column]));
    }
  }
  const int count = ListView->topLevelItemCount();
  for (int i = count / 2 - 1; i >= 0; --i) SwapListItems(i, count - 1 - i);
  ListView->resizeColumnToContents(kDate);
  ListView->resizeColumnToContents(kCommentColumn);
  if (damaged.empty()) return;
  std::string text = "次のセーブデータは壊れているため、コメントを読めませんでした。";
  for (const std::string& name : damaged) text += std::string(kLineBreak) + name;
  text += std::string(kLineBreak) + "削除、コピー、移動と初期化はできます。";
  platform_.Boxes.Show(caption_, text, platform::BoxIcon::Warning, platform::BoxButtons::Ok);
}

void TMainForm::SwapListItems(int a, int b) {
  QTreeWidgetItem* first = ListView->topLevelItem(a);
  QTreeWidgetItem* second = ListView->topLevelItem(b);
  for (int column : {kNumber, kDate, kCommentColumn}) {
    const QString text = first->text(column);
    first->setText(column, second->text(column));
    second->setText(column, text);
  }
}

void TMainForm::ReadSlotFile(const std::string& path) {
  std::string bytes;
  std::string error;
  if (platform::ReadWholeFile(path, bytes, &error, kMaxSaveFileBytes) != platform::ReadStatus::Ok) {
    throw platform::FileError(platform::CannotOpenText(path, error.empty() ? "missing" : error), 0,
                              platform::FileAction::Read, path);
  }
  const std::optional<TSaveRecord> record = DecodeSaveRecord(bytes);
  if (!record) {
    throw platform::FileError("Cannot read \"" + path + "\". It is no save file or is cut short.",
                              0, platform::FileAction::Read, path,
                              "セーブデータではないか、途中で切れています。");
  }
  EditScript = record->Script;
  EditLabel = record->Label;
  EditComment = record->Comment;
  EditNumberFlags = record->NumberFlags;
  EditStringFlags = record->StringFlags;
}

void TMainForm::WriteSlotFile(const std::string& path) {
  TSaveRecord record;
  record.Script = EditScript;
  record.Label = EditLabel;
  record.Comment = EditComment;
  record.NumberFlags = EditNumberFlags;
  record.StringFlags = EditStringFlags;
  platform::WriteFileAtomic(path, EncodeSaveRecord(record));
}

QTreeWidgetItem* TMainForm::SelectedRow() const {
  const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

std::string TMainForm::RowText(const QTreeWidgetItem* row, int column) const {
  return platform::QStringToCp932(row->text(column)).bytes;
}

int TMainForm::FirstFreeNumber() const {
  int number = 1;
  while (files_.FileExists(SaveFolder() + SlotName(NumberText(number)))) ++number;
  return number;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Tab moves the focus before any control sees it as a character.
    if (!text.isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
      Guarded([&] { ListViewKeyPress(static_cast<char>(text.front().unicode())); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TMainForm::ListViewKeyPress(char) { ListViewDblClick(); }

void TMainForm::ListViewDblClick() {
  QTreeWidgetItem* row = SelectedRow();
  if (row == nullptr || !RowsAsListed({row})) return;
  const std::optional<std::string> answer = platform_.InputQuery(
      "コメントの編集", "新しいコメントが設定できます", RowText(row, kCommentColumn));
  if (!answer) return;
  int start = 1;
  int count = kCommentBytes;
  const std::string comment = MbcsCopy(*answer, start, count);
  const std::string number = RowText(row, kNumber);
  try {
    row->setText(kCommentColumn, platform::Cp932ToQString(comment));
    platform::IniFile game = GameIni();
    game.WriteString(kComment, number, CommentEntry(RowText(row, kDate), comment));
    game.Save();
    const std::string path = SlotFileOrFail(SlotName(number));
    ReadSlotFile(path);
    EditComment = comment;
    WriteSlotFile(path);
    // The row stays, and names the file as it is now.
    listed_[number] = platform::StampOf(path);
  } catch (...) {
    // The row may no longer show what the files hold.
    try {
      RefreshSaveList();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "murekconfig: %s\n", error.what());
    }
    throw;
  }
}

bool TMainForm::CopySlot(const QTreeWidgetItem* row, int number, platform::IniFile& ini,
                         FileSteps& steps) {
  const bool copied = steps.Run([&] {
    const std::string from = SlotFileOrFail(SlotName(RowText(row, kNumber)));
    const std::string to = SlotFileOrFail(SlotName(NumberText(number)));
    std::string bytes;
    std::string error;
    if (platform::ReadWholeFile(from, bytes, &error) != platform::ReadStatus::Ok) {
      throw platform::FileError(platform::CannotOpenText(from, error.empty() ? "missing" : error),
                                0, platform::FileAction::Read, from);
    }
    platform::WriteFileAtomic(to, bytes);
  });
  if (copied) {
    steps.Run([&] {
      ini.WriteString(kComment, NumberText(number),
                      CommentEntry(RowText(row, kDate), RowText(row, kCommentColumn)));
    });
  }
  return copied;
}

bool TMainForm::DeleteSlot(const QTreeWidgetItem* row, FileSteps& steps) {
  return steps.Run([&] { platform::RemoveFile(SlotFileOrFail(SlotName(RowText(row, kNumber)))); });
}

void TMainForm::ShiftSlots(int from, int to, platform::IniFile& ini, FileSteps& steps) {
  // Slots are numbered from 1: below 0 there is nothing to move, however low the name.
  for (int number = std::max(from, 0); number <= to; ++number) {
    steps.Run([&] {
      const std::string source = SlotFileOrFail(SlotName(NumberText(number + 1)));
      // A gap in the numbering has nothing to move.
      if (platform::KindOf(source) == platform::PathKind::Missing) return;
      platform::RenameFile(source, SlotFileOrFail(SlotName(NumberText(number))));
    });
    steps.Run([&] {
      ini.WriteString(kComment, NumberText(number),
                      Quoted(ini.ReadString(kComment, NumberText(number + 1), kNoComment)));
    });
  }
}

void TMainForm::ShiftSlotsAfterDelete(int deleted, platform::IniFile& ini, FileSteps& steps) {
  const int count = ListView->topLevelItemCount();
  ShiftSlots(deleted, count - 1, ini, steps);
  ini.DeleteKey(kComment, NumberText(count));
}

void TMainForm::ShiftSlotsAfterMove(int moved, platform::IniFile& ini, FileSteps& steps) {
  const int count = ListView->topLevelItemCount();
  ShiftSlots(moved, count, ini, steps);
  ini.DeleteKey(kComment, NumberText(count + 1));
}

void TMainForm::bt_sv_copyClick() {
  const QTreeWidgetItem* row = SelectedRow();
  if (row == nullptr) {
    Notice("コピー対象のファイルを選択して下さい");
    return;
  }
  const int number = FirstFreeNumber();
  if (!Ask("セーブデータ番号 [ " + RowText(row, kNumber) + " ] の内容を" + std::string(kLineBreak) +
           "新規に作成するファイル [ " + NumberText(number) + " ] にコピーします。" +
           std::string(kLineBreak) + "よいでしょうか ?")) {
    return;
  }
  if (!RowsAsListed({row})) return;
  RunSlotAction([&](FileSteps& steps) {
    platform::IniFile game = GameIni();
    CopySlot(row, number, game, steps);
    steps.Run([&] { game.Save(); });
  });
}

void TMainForm::bt_sv_delClick() {
  const QTreeWidgetItem* row = SelectedRow();
  if (row == nullptr) {
    Notice("削除対象のファイルを選択して下さい");
    return;
  }
  if (!Ask("セーブデータ番号 [ " + RowText(row, kNumber) + " ] " + std::string(kLineBreak) +
           RowText(row, kDate) + " : " + RowText(row, kCommentColumn) + std::string(kLineBreak) +
           "を削除します。" + std::string(kLineBreak) + "よいでしょうか ?")) {
    return;
  }
  if (!RowsAsListed({row})) return;
  RunSlotAction([&](FileSteps& steps) {
    const int deleted = SlotNumber(RowText(row, kNumber));
    platform::IniFile game = GameIni();
    // A file still in place must not be renamed over by the slots after it.
    if (DeleteSlot(row, steps)) ShiftSlotsAfterDelete(deleted, game, steps);
    steps.Run([&] { game.Save(); });
  });
}

void TMainForm::bt_sv_moveClick() {
  const QTreeWidgetItem* row = SelectedRow();
  if (row == nullptr) {
    Notice("移動対象のファイルを選択して下さい");
    return;
  }
  const int number = FirstFreeNumber();
  if (!Ask("セーブデータ番号 [ " + RowText(row, kNumber) + " ] の内容を" + std::string(kLineBreak) +
           "番号 [ " + NumberText(number - 1) + " ] に移動します。" + std::string(kLineBreak) +
           "よいでしょうか ?")) {
    return;
  }
  if (!RowsAsListed({row})) return;
  RunSlotAction([&](FileSteps& steps) {
    const int moved = SlotNumber(RowText(row, kNumber));
    platform::IniFile game = GameIni();
    // Without its copy the save would be lost; left in place it must not be renamed over.
    if (CopySlot(row, number, game, steps) && DeleteSlot(row, steps)) {
      ShiftSlotsAfterMove(moved, game, steps);
    }
    steps.Run([&] { game.Save(); });
  });
}

void TMainForm::BitBtn_FormatClick() {
  if (!Ask("セーブデータを全て削除し、ゲームを初期化します。" + std::string(kLineBreak) +
           "よいでしょうか？")) {
    return;
  }
  if (!Ask("[ 再確認 ] ゲームを初期化します。" + std::string(kLineBreak) + "本当によいですか ？")) {
    return;
  }
  std::vector<const QTreeWidgetItem*> rows;
  for (int i = 0; i < ListView->topLevelItemCount(); ++i) rows.push_back(ListView->topLevelItem(i));
  if (!RowsAsListed(rows)) return;
  RunSlotAction([&](FileSteps& steps) {
    platform::IniFile game = GameIni();
    for (const QTreeWidgetItem* row : rows) {
      DeleteSlot(row, steps);
      game.DeleteKey(kComment, RowText(row, kNumber));
    }
    steps.Run([&] { platform::RemoveFile(InstallFile("murek\\save\\mesflag.mfg")); });
    steps.Run([&] { game.Save(); });
  });
}

}  // namespace murek::config
