// The page "ゲーム": the save slots with their game.ini comments, changed at once with each
// action.
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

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

// The number text as a decimal integer; nothing for a text that is none.
std::optional<int> SlotNumber(const std::string& numberText) {
  const char* first = numberText.data();
  const char* last = first + numberText.size();
  if (first != last && *first == '+') ++first;
  int number = 0;
  const auto [end, error] = std::from_chars(first, last, number);
  if (first == last || error != std::errc() || end != last) return std::nullopt;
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

// The whole file at the native `path` of at most `maxBytes`; what it is not (a file missing, or
// no file, or too large) throws the error to show.
std::string ReadSlotBytes(const std::string& path, std::size_t maxBytes) {
  std::string bytes;
  std::optional<platform::FileError> failure;
  switch (platform::ReadWholeFile(path, bytes, failure, maxBytes)) {
    case platform::ReadStatus::Ok:
      return bytes;
    case platform::ReadStatus::Unreadable:
      throw *failure;
    case platform::ReadStatus::Missing:
      break;
  }
  const int why = platform::KindOf(path) == platform::PathKind::Folder ? EISDIR : ENOENT;
  throw platform::FileError(platform::CannotOpenText(path, why), why, platform::FileAction::Read,
                            path);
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

void TMainForm::FileSteps::Report() {
  if (failures_.empty()) return;
  // Three lines each; the rest are on stderr.
  constexpr std::size_t kFailuresShown = 5;
  std::string text = "ファイルの操作に失敗しました。" + ListedLines(failures_, kFailuresShown);
  if (!said_.empty()) text.append(kLineBreak).append(kLineBreak).append(said_);
  failures_.clear();
  said_.clear();
  form_.ShowBox(text, platform::BoxIcon::Error, platform::BoxButtons::Ok);
}

void TMainForm::RunSlotAction(const std::function<void(FileSteps&)>& action) {
  FileSteps steps(*this);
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
  steps.Report();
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
    const std::string native = files_.Resolve(SaveFolder() + std::string(name));
    throw platform::FileError(platform::CannotOpenText(native, "the name leaves the save folder"),
                              0, platform::FileAction::Read, native,
                              "名前がセーブフォルダの外を指しています。");
  }
  return *path;
}

bool TMainForm::SlotTaken(std::string_view number) const {
  const std::optional<std::string> path = SlotFile(SlotName(number));
  return path && platform::StampOf(*path);
}

const std::string& TMainForm::CommentKey(const std::string& number) const {
  const bool breaks = number.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
  // game.ini drops the blanks around a key, which would then name another slot's comment.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const bool blanks = !number.empty() && (blank(number.front()) || blank(number.back()));
  if (!breaks && !blanks) return number;
  const std::string ini = InstallFile("murek\\save\\game.ini");
  throw platform::FileError(
      "Cannot change the comment of \"" + VisibleText(number) + "\" in \"" + ini +
          "\": a key cannot hold CR, LF or NUL, nor begin or end with a blank",
      0, platform::FileAction::Write, ini,
      "セーブデータ [ " + VisibleText(number) + " ] は名前に" +
          (breaks ? "改行などの文字を含む" : "前後の空白がある") +
          "ため、そのコメントを書き換えられません。");
}

std::vector<std::pair<std::string, platform::FolderEntry>> TMainForm::MatchingEntries(
    const std::string& base, std::string_view pattern) {
  std::vector<platform::FolderEntry> entries;
  try {
    entries = platform::ListFolder(files_.Resolve(base));
  } catch (const platform::FileError&) {
    return {};  // a folder that is not there holds nothing
  }
  // In name order, as the players' file system lists them.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  std::vector<std::pair<std::string, platform::FolderEntry>> matching;
  for (platform::FolderEntry& entry : entries) {
    std::optional<std::string> name = SystemName(entry.name);
    if (name && MatchesPattern(*name, pattern)) matching.emplace_back(std::move(*name), entry);
  }
  return matching;
}

void TMainForm::FindFiles(const std::string& folder, std::string_view pattern,
                          std::vector<std::string>& list, bool clear) {
  std::string base = folder;
  if (!base.ends_with('\\')) base += '\\';
  if (clear) list.clear();
  for (const auto& [name, entry] : MatchingEntries(base, pattern)) {
    list.push_back(base + name);
    // A link is listed but not searched: a link to a folder above would never end.
    if (entry.folder && !entry.link) FindFiles(base + name, pattern, list, false);
  }
}

// Only the save folder's own files are slots. A folder so named holds no save, and a save in
// it would give a row whose number names another file of the save folder.
void TMainForm::ListSaveSlots() {
  std::vector<std::string> found;
  for (const auto& [name, entry] : MatchingEntries(SaveFolder(), "*.sav")) {
    if (entry.regular) found.push_back(name);
  }
  if (found.empty()) {
    for (QWidget* control : {static_cast<QWidget*>(ListView), static_cast<QWidget*>(bt_sv_copy),
                             static_cast<QWidget*>(bt_sv_move), static_cast<QWidget*>(bt_sv_del)}) {
      control->setEnabled(false);
    }
    return;
  }
  for (std::string name : found) {
    name.resize(name.size() - 4);
    new QTreeWidgetItem(ListView, QStringList{platform::Cp932ToQString(name)});
  }
}

void TMainForm::RefreshSaveList() {
  const DrawingSuspended suspended(ListView);
  ListView->clear();
  listed_.clear();
  unreadComments_.clear();
  ListSaveSlots();
  const platform::IniFile game = GameIni();
  std::vector<std::array<std::string, 3>> rows;
  std::vector<std::string> damaged;
  for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
    const std::string number = RowText(ListView->topLevelItem(i), kNumber);
    const std::optional<std::string> path = SlotFile(SlotName(number));
    const std::optional<platform::FileStamp> stamp = path ? platform::StampOf(*path) : std::nullopt;
    listed_[number] = stamp;
    const std::string value = game.ReadString(kComment, number, kNoComment);
    const std::vector<std::string> parts = SplitCommentParts(value);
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
        unreadComments_[number] = value;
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
  constexpr std::size_t kNamesShown = 10;
  const std::string text = "次のセーブデータは壊れているため、コメントを読めませんでした。" +
                           ListedLines(damaged, kNamesShown) + std::string(kLineBreak) +
                           "削除、コピー、移動と初期化はできます。";
  ShowBox(text, platform::BoxIcon::Warning, platform::BoxButtons::Ok);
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
  const std::string bytes = ReadSlotBytes(path, kMaxSaveFileBytes);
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
  const std::string number = RowText(row, kNumber);
  // Before the player types what could not be kept.
  const std::string& key = CommentKey(number);
  const std::optional<std::string> answer = platform_.InputQuery(
      "コメントの編集", "新しいコメントが設定できます", RowText(row, kCommentColumn));
  if (!answer || Closing()) return;
  int start = 1;
  int count = kCommentBytes;
  const std::string comment = MbcsCopy(*answer, start, count);
  try {
    row->setText(kCommentColumn, platform::Cp932ToQString(comment));
    platform::IniFile game = GameIni();
    game.WriteString(kComment, key, CommentEntry(RowText(row, kDate), comment));
    SaveGameIni(game);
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
                         CommentJournal& journal, FileSteps& steps) {
  const std::string from = RowText(row, kNumber);
  const std::string to = NumberText(number);
  const bool copied = steps.Run([&] {
    const std::string path = SlotFileOrFail(SlotName(to));
    platform::WriteFileAtomic(
        path, ReadSlotBytes(SlotFileOrFail(SlotName(from)), platform::kMaxFileBytes));
  });
  if (!copied) return false;
  // A slot whose file could not be read keeps the whole text game.ini held for it.
  const auto unread = unreadComments_.find(from);
  const std::string entry = unread != unreadComments_.end()
                                ? Quoted(unread->second)
                                : CommentEntry(RowText(row, kDate), RowText(row, kCommentColumn));
  if (steps.Run([&] { journal.Set(ini, to, entry); })) return true;
  // Without its comment the copy is not made.
  steps.Run([&] { platform::RemoveFile(SlotFileOrFail(SlotName(to))); });
  return false;
}

bool TMainForm::DeleteSlot(const QTreeWidgetItem* row, FileSteps& steps) {
  return steps.Run([&] { platform::RemoveFile(SlotFileOrFail(SlotName(RowText(row, kNumber)))); });
}

bool TMainForm::ShiftSlots(int from, int to, platform::IniFile& ini, CommentJournal& journal,
                           FileSteps& steps, std::set<std::string>& written) {
  // Slots are numbered from 1: below 0 there is nothing to move, however low the name.
  for (int number = std::max(from, 0); number <= to && !steps.Stopped(); ++number) {
    const std::string target = NumberText(number);
    const std::string source = NumberText(number + 1);
    const auto rename = [&] {
      RenameSlot(SlotFileOrFail(SlotName(source)), SlotFileOrFail(SlotName(target)));
    };
    // A folder so named holds no save, and stays where it is.
    const std::optional<std::string> sourcePath = SlotFile(SlotName(source));
    const bool moves = sourcePath && platform::KindOf(*sourcePath) == platform::PathKind::File;
    // A file at the target keeps its comment; the one after it cannot take its place, which
    // the rename tells.
    if (!SlotTaken(target)) {
      // The comment goes first: ended here, the tool leaves a number that has no file yet.
      if (!steps.Run([&] {
            journal.Set(ini, target, Quoted(ini.ReadString(kComment, source, kNoComment)));
          })) {
        return false;
      }
      written.insert(target);
    }
    // A gap in the numbering has nothing to move. Past a rename that failed every later one
    // would fail too, its target still holding the file that did not move.
    if (moves && !steps.Run(rename)) {
      steps.Say("セーブデータの番号の付け直しはここで止めました。" + std::string(kLineBreak) +
                "これより後のセーブデータは元の番号のままです。");
      return true;
    }
  }
  return true;
}

void TMainForm::RenameSlot(const std::string& from, const std::string& to) {
  try {
    platform::RenameFile(from, to);
  } catch (const platform::FileError& error) {
    if (error.ErrorNumber() != EEXIST) throw;
    // What stands in the way may be no row of the list: a folder, or a file the list names
    // otherwise.
    const bool folder = platform::KindOf(to) == platform::PathKind::Folder;
    throw platform::FileError(std::string(error.what()) + " \"" + to + "\" is in the way.", 0,
                              platform::FileAction::Rename, from,
                              "新しい名前の " + platform::ShownPath(to) + " に同じ名前の" +
                                  (folder ? "フォルダ" : "ファイル") + "が既にあります。");
  }
}

bool TMainForm::ShiftSlotsAfterDelete(int deleted, platform::IniFile& ini, CommentJournal& journal,
                                      FileSteps& steps, std::set<std::string>& written) {
  return ShiftSlots(deleted, ListView->topLevelItemCount() - 1, ini, journal, steps, written);
}

bool TMainForm::ShiftSlotsAfterMove(int moved, platform::IniFile& ini, CommentJournal& journal,
                                    FileSteps& steps, std::set<std::string>& written) {
  return ShiftSlots(moved, ListView->topLevelItemCount(), ini, journal, steps, written);
}

void TMainForm::ForgetComments(const std::vector<std::string>& numbers,
                               const std::set<std::string>& written, platform::IniFile& ini,
                               CommentJournal& journal, FileSteps& steps) {
  for (const std::string& number : numbers) {
    if (written.contains(number) || SlotTaken(number) || !ini.ValueExists(kComment, number)) {
      continue;
    }
    steps.Run([&] { journal.Delete(ini, CommentKey(number)); });
  }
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
    CommentJournal journal(JournalPath());
    if (CopySlot(row, number, game, journal, steps)) steps.Run([&] { SaveGameIni(game); });
  });
}

// The number of the selected row for a delete or a move, which renumber from it; a name that
// is no number is told as the class library's conversion error tells it, and nothing changes.
std::optional<int> TMainForm::RenumberedFrom(const QTreeWidgetItem* row) {
  const std::string text = RowText(row, kNumber);
  const std::optional<int> number = SlotNumber(text);
  if (!number) {
    ShowBox("'" + VisibleText(text) + "' は有効な整数値ではありません。", platform::BoxIcon::Error,
            platform::BoxButtons::Ok);
  }
  return number;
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
  const std::optional<int> deleted = RenumberedFrom(row);
  if (!deleted) return;
  RunSlotAction([&](FileSteps& steps) {
    platform::IniFile game = GameIni();
    CommentJournal journal(JournalPath());
    const std::string number = RowText(row, kNumber);
    std::set<std::string> written;
    // A file still in place must not be renamed over by the slots after it.
    if (DeleteSlot(row, steps) && ShiftSlotsAfterDelete(*deleted, game, journal, steps, written)) {
      ForgetComments({NumberText(ListView->topLevelItemCount()), number}, written, game, journal,
                     steps);
    }
    steps.Run([&] { SaveGameIni(game); });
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
  const std::optional<int> moved = RenumberedFrom(row);
  if (!moved) return;
  RunSlotAction([&](FileSteps& steps) {
    platform::IniFile game = GameIni();
    CommentJournal journal(JournalPath());
    const std::string from = RowText(row, kNumber);
    std::set<std::string> written;
    // Without its copy the save would be lost; left in place it must not be renamed over.
    if (CopySlot(row, number, game, journal, steps) && !steps.Stopped() && DeleteSlot(row, steps) &&
        ShiftSlotsAfterMove(*moved, game, journal, steps, written)) {
      ForgetComments({NumberText(ListView->topLevelItemCount() + 1), from}, written, game, journal,
                     steps);
    }
    steps.Run([&] { SaveGameIni(game); });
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
    // The files first: ended half way, the tool leaves every save that is left its comment.
    std::vector<std::string> deleted;
    for (const QTreeWidgetItem* row : rows) {
      if (steps.Stopped()) break;
      if (DeleteSlot(row, steps)) deleted.push_back(RowText(row, kNumber));
    }
    if (!steps.Stopped()) {
      steps.Run([&] { platform::RemoveFile(InstallFile("murek\\save\\mesflag.mfg")); });
    }
    CommentJournal journal(JournalPath());
    ForgetComments(deleted, {}, game, journal, steps);
    steps.Run([&] { SaveGameIni(game); });
  });
}

}  // namespace murek::config
