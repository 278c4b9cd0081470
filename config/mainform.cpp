// The window, the shell and the pages "編集" and "表示": options and memo.
#include "config/mainform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "config/config_text.h"
#include "engine/services/memo_file.h"
#include "platform/atomic_file.h"
#include "platform/desktop/close_signals.h"
#include "platform/desktop/qt_text.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace murek::config {
namespace {

constexpr std::string_view kSystem = "SYSTEM";
// This is the font combo's first item and the FONT_NAME default when game.ini has none. ListFonts
// and Button1Click fall back to that item.
constexpr std::string_view kStandardFont = "標準";
// Shown in the path field until LoadOptions replaces it with the install folder. It stays there
// when FormCreate finds no install folder.
constexpr std::string_view kNotInstalled = "ゲームがインストールされていません";
// The input dialog's edit takes as much as an ini value holds.
constexpr int kInputLimit = 2047;

// Every Japanese caption and every string read from a file is CP932, so each one passes through
// here on its way to a control.
QString Q(std::string_view cp932) { return platform::Cp932ToQString(cp932); }

// Only the converted bytes are kept here. LimitMemo checks Complete() where a character that CP932
// cannot hold must be refused.
std::string Cp932(const QString& text) { return platform::QStringToCp932(text).bytes; }

QFont FontOf(std::string_view family, int pixels) {
  QFont font(Q(family));
  font.setPixelSize(pixels);
  return font;
}

// Line ends of the file as the memo holds them: CR LF, a lone CR and a lone LF each one break.
QString MemoText(std::string_view bytes) {
  std::string lines;
  lines.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // The CR of a CR LF pair is skipped, so its LF alone makes the break. For example, the bytes a
    // CR LF b CR c become a LF b LF c.
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') continue;
    lines += bytes[at] == '\r' ? '\n' : bytes[at];
  }
  return Q(lines);
}

// The memo's text as the file holds it: CP932, CR LF between lines, none after the last.
std::string MemoBytes(const QString& text) {
  std::string bytes;
  // Each LF gets a CR in front of it. The text "a\nb" therefore becomes a CR LF b, 4 bytes.
  for (const char c : Cp932(text)) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

std::size_t MemoSize(const QString& text) {
  // Counts what MemoBytes would write without building it: the CP932 bytes, plus one CR for each
  // LF. For "あ\nb" that is 2+1+1 bytes plus 1 CR, which makes 5.
  return Cp932(text).size() + static_cast<std::size_t>(text.count(QChar('\n')));
}

bool ReadBool(const platform::IniFile& ini, std::string_view key, bool defaultValue) {
  // Any nonzero integer reads as true. A missing key gives the default.
  return ini.ReadInteger(kSystem, key, defaultValue ? 1 : 0) != 0;
}

void WriteBool(platform::IniFile& ini, std::string_view key, bool value) {
  ini.WriteInteger(kSystem, key, value ? 1 : 0);
}

// Without a place given, a control is left to its parent's layout.
QLabel* MakeLabel(QWidget* parent, std::string_view text, const QRect& where = {}) {
  auto* label = new QLabel(Q(text), parent);
  // An empty QRect is not valid, which is how the default argument marks a control placed by a
  // layout.
  if (where.isValid()) label->setGeometry(where);
  return label;
}

QPushButton* MakeButton(QWidget* parent, std::string_view text, const QRect& where = {}) {
  auto* button = new QPushButton(Q(text), parent);
  if (where.isValid()) button->setGeometry(where);
  return button;
}

QGroupBox* MakeGroup(QWidget* parent, std::string_view caption, const QRect& where = {}) {
  auto* group = new QGroupBox(Q(caption), parent);
  if (where.isValid()) group->setGeometry(where);
  return group;
}

QCheckBox* MakeCheck(QWidget* parent, std::string_view text, std::string_view hint,
                     const QRect& where = {}) {
  auto* check = new QCheckBox(Q(text), parent);
  // The hint is set even when empty, so every option check box can carry a tooltip.
  check->setToolTip(Q(hint));
  if (where.isValid()) check->setGeometry(where);
  return check;
}

// A group's controls one under another, packed close: the options page holds many.
QVBoxLayout* StackIn(QGroupBox* group) {
  auto* stack = new QVBoxLayout(group);
  // Tight margins and no spacing let the 表示 page's groups fit its fixed height.
  stack->setContentsMargins(6, 2, 6, 4);
  stack->setSpacing(0);
  return stack;
}

// The width at which the edit shows the whole of its text, worked out as the edit does.
int WholeTextWidth(const QLineEdit* edit) {
  QStyleOptionFrame frame;
  frame.initFrom(edit);
  // The frame width comes from the current style, so the result follows the style in use rather
  // than a fixed number.
  frame.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit);
  const QMargins margins = edit->textMargins();
  // The edit keeps two pixels either side of the text and one for the cursor.
  const QSize text(
      edit->fontMetrics().horizontalAdvance(edit->text()) + 5 + margins.left() + margins.right(),
      edit->fontMetrics().height());
  // The style grows the text size by its frame. The width returned is therefore what the edit
  // needs to show the text without scrolling.
  return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, text, edit).width();
}

}  // namespace

InputQueryFunction QtInputQuery(QWidget* parent) {
  // The parent is captured by pointer, and each call builds its own modal dialog on the stack.
  // Cancel, or closing the dialog, gives nothing; OK gives the edit's text as CP932.
  return [parent](std::string_view caption, std::string_view prompt,
                  std::string_view text) -> std::optional<std::string> {
    QDialog dialog(parent);
    dialog.setWindowTitle(Q(caption));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(Q(prompt), &dialog));
    auto* edit = new QLineEdit(Q(text), &dialog);
    // The validator is owned by the edit. It keeps the text within kInputLimit and within what
    // CP932 holds.
    edit->setValidator(new platform::Cp932Validator(kInputLimit, edit));
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return Cp932(edit->text());
  };
}

RadioGroup::RadioGroup(QWidget* parent, std::string_view caption,
                       std::initializer_list<std::string_view> items)
    : box_(new QGroupBox(Q(caption), parent)), buttons_(new QButtonGroup(box_)) {
  QVBoxLayout* layout = StackIn(box_);
  int id = 0;
  for (const std::string_view item : items) {
    auto* button = new QRadioButton(Q(item), box_);
    // Ids run from 0 in the order the items are given, and ItemIndex and SetItemIndex use those
    // ids. checkedId gives -1 while no button is checked.
    buttons_->addButton(button, id++);
    layout->addWidget(button);
  }
}

int RadioGroup::ItemIndex() const { return buttons_->checkedId(); }

// `index` must be one of the ids given at construction: QButtonGroup::button returns null for any
// other id.
void RadioGroup::SetItemIndex(int index) { buttons_->button(index)->setChecked(true); }

TMainForm::TMainForm(ConfigPlatform platform)
    : Radio_Byousya(this, "画面描写", {"標準", "簡易"}),
      Radio_Gamenmode(this, "画面モード", {"ウインドウモード", "フルスクリーンモード"}),
      Radio_Key(this, "キーボード操作", {"murek 標準", "DOS ゲーム風"}),
      platform_(std::move(platform)),
      files_(platform_.Folder),
      caption_("murek Config") {
  // The window cannot be resized, and the shell's controls are placed by fixed geometry.
  setFixedSize(500, 350);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(FontOf("ＭＳ Ｐゴシック", 12));
  setWindowTitle(Q(caption_));

  PageControl = new QTabWidget(this);
  PageControl->setGeometry(0, 0, 497, 313);
  // All three pages exist before the Build functions run, because each Build function fills the
  // page at its index.
  for (const std::string_view name : {"ゲーム", "編集", "表示"}) {
    auto* page = new QWidget(PageControl);
    PageControl->addTab(page, Q(name));
  }
  BuildGamePage(PageControl->widget(0));
  BuildEditPage(PageControl->widget(1));
  BuildViewPage(PageControl->widget(2));
  PageControl->setCurrentIndex(0);
  // The pages stay disabled until LoadOptions enables them, which happens only once FormCreate has
  // found the install folder. A load that throws disables them again.
  PageControl->setEnabled(false);

  ed_InstPath = new QLineEdit(Q(kNotInstalled), this);
  ed_InstPath->setReadOnly(true);
  ed_InstPath->setFont(FontOf("ＭＳ ゴシック", 15));
  ed_InstPath->setStyleSheet("background-color: #ffffe1;");
  ed_InstPath->setGeometry(4, 320, 390, 24);
  BitBtn_Close = MakeButton(this, "終了", QRect(404, 318, 90, 28));
  // The close button is not wrapped in Guarded, since close() by itself throws nothing that this
  // code shows.
  connect(BitBtn_Close, &QPushButton::clicked, this, [this] { BitBtn_CloseClick(); });
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildEditPage(QWidget* page) {
  QGroupBox* group = MakeGroup(page, "ユーザーメモの編集", QRect(4, 4, 484, 240));
  memo_User = new QPlainTextEdit(group);
  memo_User->setGeometry(8, 18, 468, 214);
  memo_User->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // contentsChange reports where characters were inserted and how many. LimitMemo trims those; the
  // count of removed characters is not used.
  connect(memo_User->document(), &QTextDocument::contentsChange, this,
          [this](int position, int, int added) { LimitMemo(position, added); });
  connect(memo_User, &QPlainTextEdit::textChanged, this, [this] { memo_UserChange(); });
  MakeLabel(page, "編集可能サイズ", QRect(12, 254, 90, 20));
  lb_memo = MakeLabel(page, "", QRect(104, 254, 80, 20));
  lb_memo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  MakeLabel(page, "バイト", QRect(190, 254, 40, 20));
  bt_Edit_Format = MakeButton(page, "初期化", QRect(396, 250, 90, 26));
  connect(bt_Edit_Format, &QPushButton::clicked, this,
          [this] { Guarded([this] { bt_Edit_FormatClick(); }); });
  // Fills in the byte count for the empty memo before LoadMemo sets any text.
  memo_UserChange();
}

// Each control takes the room its caption needs in the fonts at hand. The sample needs the
// most: beside it, the screen's two choices would not fit, so 画面描写 joins the keys.
void TMainForm::BuildViewPage(QWidget* page) {
  QGroupBox* drawing = MakeGroup(page, "描画演出");
  Check_mitabamen =
      MakeCheck(drawing, "一度見た場面は速く表示", "チェックすると展開がはやくなります");
  StackIn(drawing)->addWidget(Check_mitabamen);
  Radio_Byousya.Box()->setToolTip(Q("画面演出の度合を設定します"));
  Radio_Gamenmode.Box()->setToolTip(Q("ゲーム画面をモニター全体に表示するか設定します"));

  QGroupBox* depths = MakeGroup(page, "フルスクリーン時の色数");
  depths->setToolTip(Q("数値が多いほど奇麗な画面になりますが、速度が遅くなる場合があります"));
  QVBoxLayout* depthStack = StackIn(depths);
  Radio_16 = new QRadioButton(Q("16 Bit ( High Color )"), depths);
  Radio_24 = new QRadioButton(Q("24 Bit ( True Color )"), depths);
  Radio_32 = new QRadioButton(Q("32 Bit ( True Color )"), depths);
  for (QRadioButton* button : {Radio_16, Radio_24, Radio_32}) {
    // The depth buttons stay disabled until DXDrawInitialize finds a 640×480 mode at their depth.
    button->setEnabled(false);
    depthStack->addWidget(button);
  }
  // 16 bit is the choice until LoadOptions reads screen.ini.
  Radio_16->setChecked(true);
  depthStack->addStretch();
  for (const std::string_view line :
       {"※ビデオカードの仕様", "により、選択できない", "色数があります。"}) {
    depthStack->addWidget(MakeLabel(depths, line));
  }

  QGroupBox* pointer = MakeGroup(page, "マウス操作");
  Check_MouseHover =
      MakeCheck(pointer, "マウスホバーで自動選択", "選択肢の上にマウスを乗せると自動選択します");
  Check_MouseLock =
      MakeCheck(pointer, "選択時マウス固定", "選択状態の時にマウスカーソルの位置を固定します");
  QVBoxLayout* pointerStack = StackIn(pointer);
  pointerStack->addWidget(Check_MouseHover);
  pointerStack->addWidget(Check_MouseLock);
  Radio_Key.Box()->setToolTip(Q("CTRL キー、ESC キーの扱いを設定します"));

  QGroupBox* font = MakeGroup(page, "フォント");
  Edit_Font = new QLineEdit(Q("文字サンプル Abc あいう 1234567890"), font);
  Edit_Font->setReadOnly(true);
  Edit_Font->setFont(FontOf("ＭＳ ゴシック", 16));
  Edit_Font->setStyleSheet("color: white; background-color: black;");
  // The 16-pixel font is set just before, because the width is measured in whatever font the edit
  // holds at that moment.
  Edit_Font->setMinimumWidth(WholeTextWidth(Edit_Font));
  // Should a font sheet's face run wider, the sample's start still shows.
  Edit_Font->setCursorPosition(0);
  Combo_Font = new QComboBox(font);
  Combo_Font->addItem(Q(kStandardFont));
  // activated fires only when the player picks an item, not on setCurrentIndex. ListFonts and
  // Button1Click therefore update the sample themselves.
  connect(Combo_Font, &QComboBox::activated, this, [this] { Combo_FontChange(); });
  QVBoxLayout* fontStack = StackIn(font);
  fontStack->setSpacing(4);
  fontStack->addWidget(Edit_Font);
  fontStack->addWidget(Combo_Font);

  Button1 = MakeButton(page, "標準設定にもどす");
  connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });

  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  left->addWidget(drawing);
  left->addWidget(Radio_Gamenmode.Box());
  // The depth group takes the left column's spare height, and the right column (stretch 1) takes
  // the spare width.
  left->addWidget(depths, 1);
  auto* choices = new QHBoxLayout;
  choices->setSpacing(4);
  choices->addWidget(Radio_Byousya.Box());
  choices->addWidget(Radio_Key.Box(), 1);
  auto* right = new QVBoxLayout;
  right->setSpacing(4);
  right->addWidget(pointer);
  right->addLayout(choices);
  right->addWidget(font);
  right->addStretch();
  // The stretch above pushes the reset button to the page's bottom right.
  right->addWidget(Button1, 0, Qt::AlignRight);
  auto* columns = new QHBoxLayout(page);
  columns->setContentsMargins(4, 4, 4, 4);
  columns->setSpacing(8);
  columns->addLayout(left);
  columns->addLayout(right, 1);
}

void TMainForm::Guarded(const std::function<void()>& handler) {
  // Only std::exception is caught. Anything else leaves the handler uncaught.
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TMainForm::ShowException(const std::exception& error) {
  // The layer's own message goes to stderr, and the player's wording goes to the box.
  std::fprintf(stderr, "murekconfig: %s\n", error.what());
  ShowBox(platform::PlayerText(error), platform::BoxIcon::Error, platform::BoxButtons::Ok);
}

platform::BoxAnswer TMainForm::ShowBox(std::string_view text, platform::BoxIcon icon,
                                       platform::BoxButtons buttons) {
  if (!Closing()) return platform_.Boxes.Show(caption_, text, icon, buttons);
  // With nobody left to answer, the text goes to stderr as UTF-8 with its CRs removed; kLineBreak
  // "\n\r" leaves a plain LF. An OK box counts as answered OK, and any other box as No, which Ask
  // reads as a refusal.
  std::string said = platform::Cp932ToUtf8(text);
  std::erase(said, '\r');
  std::fprintf(stderr, "murekconfig: %s\n", said.c_str());
  return buttons == platform::BoxButtons::Ok ? platform::BoxAnswer::Ok : platform::BoxAnswer::No;
}

bool TMainForm::Ask(std::string_view text) {
  // No beep and no box while ending: the question counts as refused.
  if (Closing()) return false;
  platform_.Boxes.Beep(platform::BoxIcon::Question);
  // A signal while the question was open withdrew it: no answer is a Yes.
  return ShowBox(text, platform::BoxIcon::Question, platform::BoxButtons::YesNo) ==
             platform::BoxAnswer::Yes &&
         !Closing();
}

void TMainForm::Notice(std::string_view text) {
  ShowBox(text, platform::BoxIcon::Information, platform::BoxButtons::Ok);
}

void TMainForm::CloseOnSignal() {
  // The flag is set before any dialog is withdrawn, so code returning from a withdrawn box already
  // sees Closing() as true.
  closing_ = true;
  platform::WithdrawOpenDialogs();
  close();
}

bool TMainForm::Closing() const { return closing_ || platform_.CloseRequested(); }

std::string TMainForm::InstallFile(std::string_view relative) const {
  // The path is built with backslashes inside the install folder, and the resolver turns it into
  // the native path.
  return files_.Resolve(files_.Folder().system + std::string(relative));
}

platform::IniFile TMainForm::GameIni() {
  platform::IniFile game(InstallFile("murek\\save\\game.ini"));
  // An unreadable game.ini throws before any journal is applied. A missing one passes this check,
  // and the journal is then applied to an empty ini.
  game.ThrowIfUnreadable();
  int skipped = 0;
  try {
    // The journal's comment edits are replayed onto the in-memory ini only. The count returned is
    // the number of journal lines that could not be applied.
    skipped = ApplyCommentJournalFile(JournalPath(), game);
  } catch (const platform::FileError& error) {
    // Only a FileError from the journal is handled here; any other exception ends GameIni.
    DropUnreadableJournal(error);
  }
  // Once: game.ini is read again with each action until a save removes the journal.
  if (skipped > 0 && !journalSkipsTold_) {
    journalSkipsTold_ = true;
    std::fprintf(stderr, "murekconfig: %s\n", SkippedJournalLines(JournalPath(), skipped).c_str());
  }
  return game;
}

void TMainForm::DropUnreadableJournal(const platform::FileError& error) {
  // The drop is logged on every call, but the box is shown once per run.
  const bool dropped = DropUnreadableCommentJournal(JournalPath());
  std::fprintf(stderr, "murekconfig: %s\n", DroppedJournalText(error, dropped).c_str());
  if (journalDropTold_) return;
  journalDropTold_ = true;
  const std::string text =
      platform::PlayerText(error) + std::string(kLineBreak) + std::string(kLineBreak) +
      "このファイルには、セーブデータの操作やセーブが途中で終わったときのために、コメントの変更が"
      "記録されています。" +
      std::string(kLineBreak) +
      "読めないため、その変更は反映せず、コメントは game.ini にあるとおりに使います。" +
      std::string(kLineBreak) +
      (dropped ? "読めないファイルは削除しました。"
               : "このファイルは削除もできませんでした。セーブフォルダの書き込み権限を確かめて"
                 "ください。");
  // At start-up the window is not on the screen yet: the box waits to stand over it.
  if (isVisible()) {
    ShowBox(text, platform::BoxIcon::Warning, platform::BoxButtons::Ok);
  } else {
    // The text waits for showEvent. journalDropTold_ lets at most one warning come here.
    pendingWarning_ = text;
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!pendingWarning_) return;
  // A zero-delay timer opens the box once the window is actually on screen. The second check
  // covers a later show event that already took the warning.
  QTimer::singleShot(0, this, [this] {
    if (!pendingWarning_) return;
    const std::string text = std::move(*pendingWarning_);
    pendingWarning_.reset();
    ShowBox(text, platform::BoxIcon::Warning, platform::BoxButtons::Ok);
  });
}

void TMainForm::SaveGameIni(platform::IniFile& game) {
  // game.ini is saved before the journal is removed. If the save throws, the journal stays, and
  // its edits are replayed on the next read.
  game.Save();
  RemoveCommentJournal(JournalPath());
}

std::string TMainForm::JournalPath() const {
  return InstallFile("murek\\save\\" + std::string(kCommentJournalName));
}

void TMainForm::FormCreate() {
  // Installed stays 0 unless everything below succeeds, and FormDestroy writes nothing in that
  // case.
  Installed = 0;
  const platform::IniFile own(files_.Resolve(platform_.Folder.system + "murekconfig.ini"));
  // A missing murekconfig.ini or key gives "***" in both the title and the registry key.
  caption_ = "murek Config [ " + own.ReadString("MUREKCONFIG", "TITLE", "***") + " ]";
  setWindowTitle(Q(caption_));
  RegKey = own.ReadString("MUREKCONFIG", "REG", "***");
  const std::optional<std::string> folder = platform::ReadInstallFolder(RegKey);
  // With no install folder recorded, the pages stay disabled and the path field keeps
  // kNotInstalled.
  if (!folder) return;
  InstallPath = *folder;
  // From here on, paths are taken inside the install folder.
  files_ = platform::PathResolver(
      platform::MakeProgramFolder(platform::Cp932ToUtf8Strict(InstallPath).value_or("")));
  try {
    LoadOptions();
  } catch (...) {
    // Half-loaded controls are no choice of the player: nothing is used or written back.
    PageControl->setEnabled(false);
    throw;
  }
  // Set only after a complete load, so only options that were really read get written back at the
  // end.
  Installed = 1;
}

void TMainForm::LoadOptions() {
  PageControl->setEnabled(true);
  ed_InstPath->setText(Q(InstallPath));

  // The memo is loaded first, so a memo file that cannot be read ends the load before game.ini is
  // touched.
  LoadMemo(InstallFile("murek\\save\\usermemo.txt"));

  const platform::IniFile game = GameIni();
  Check_mitabamen->setChecked(ReadBool(game, "MITAFAST", false));
  Radio_Byousya.SetItemIndex(ReadBool(game, "NOMALPAINT", true) ? 0 : 1);
  Check_MouseHover->setChecked(ReadBool(game, "MOUSE_HOVER", true));
  Check_MouseLock->setChecked(ReadBool(game, "MOUSE_AUTO", false));
  Radio_Key.SetItemIndex(ReadBool(game, "KEY_MUREK", true) ? 0 : 1);
  // ChosenFont is read before ListFonts, because ListFonts selects the combo entry that matches
  // it.
  ChosenFont = game.ReadString(kSystem, "FONT_NAME", kStandardFont);

  ListFonts();
  RefreshSaveList();

  const platform::IniFile screen(InstallFile("murek\\save\\screen.ini"));
  screen.ThrowIfUnreadable();
  // SCREEN set to 1 selects index 1, the full-screen choice.
  Radio_Gamenmode.SetItemIndex(ReadBool(screen, "SCREEN", false) ? 1 : 0);
  // The order 32, 24, 16 means the last selected key wins. With 32=1 and 24=16=0, 32 stays
  // checked; with all three at 0, even the default 16 is cleared and nothing is checked.
  SetDepth(Radio_32, ReadBool(screen, "BITCOUNT32", false));
  SetDepth(Radio_24, ReadBool(screen, "BITCOUNT24", false));
  SetDepth(Radio_16, ReadBool(screen, "BITCOUNT16", true));
}

void TMainForm::LoadMemo(const std::string& path) {
  std::optional<platform::FileError> failure;
  memoKept_ = false;
  // The read is capped at kMaxMemoFileBytes, so a file over the cap comes back Unreadable instead
  // of being loaded whole.
  switch (platform::ReadWholeFile(path, memoBytes_, failure, kMaxMemoFileBytes)) {
    case platform::ReadStatus::Unreadable:
      // An unreadable file that is not over the cap ends the load with its own FileError.
      if (!platform::IsFileLongerThan(path, kMaxMemoFileBytes)) throw *failure;
      // Larger than the engine loads: no memo the player typed, and kept as it is.
      std::fprintf(stderr, "murekconfig: %s; kept as it is\n", failure->what());
      memoKept_ = true;
      break;
    case platform::ReadStatus::Missing:
      // The default memo is written as the file would hold it, with CR LF, so MemoText treats it
      // like a read file.
      memoBytes_ = "ユーザーメモです。\r\n自由に編集できます。";
      break;
    case platform::ReadStatus::Ok:
      break;
  }
  memo_User->setReadOnly(memoKept_);
  bt_Edit_Format->setEnabled(!memoKept_);
  memo_User->setPlaceholderText(
      memoKept_ ? Q("usermemo.txt が " + std::to_string(kMaxMemoFileBytes >> 20) +
                    " MB を超えているため、メモとして読み込んでいません。" +
                    "ファイルはそのまま残し、終了しても書き換えません。")
                : QString());
  // Suppresses LimitMemo, so the file's own text is shown whole even past kMemoLimit or with bytes
  // CP932 does not define.
  limitingMemo_ = true;
  memo_User->setPlainText(MemoText(memoBytes_));
  limitingMemo_ = false;
  // An untouched memo goes back byte for byte, bytes that CP932 does not define included.
  memoShown_ = memo_User->toPlainText();
  memo_UserChange();
}

// The depths are one group: selecting one clears the others, clearing one leaves them.
void TMainForm::SetDepth(QRadioButton* button, bool selected) {
  // Selecting a button lets auto-exclusivity clear the other two.
  if (selected) {
    button->setChecked(true);
    return;
  }
  // A checked auto-exclusive radio button ignores setChecked(false), so exclusivity is lifted
  // around the uncheck.
  button->setAutoExclusive(false);
  button->setChecked(false);
  button->setAutoExclusive(true);
}

void TMainForm::ListFonts() {
  std::vector<std::string> found;
  // The final true clears the list first. The files are named by the pattern "*.mft", matched
  // regardless of ASCII case.
  FindFiles(files_.Folder().system + "font\\", "*.mft", found, true);
  // 標準 stays chosen unless a font file's name matches ChosenFont.
  Combo_Font->setCurrentIndex(0);
  if (found.empty()) return;
  for (const std::string& path : found) {
    std::string name = FileNameOf(path);
    // The last 4 bytes are the ".mft" ending, in any case, that the pattern requires; "Gothic.MFT"
    // becomes "Gothic".
    name.resize(name.size() - 4);
    Combo_Font->addItem(Q(name));
    // A name equal to ChosenFont with only ASCII case folded selects its new entry.
    if (SameTextIgnoringAsciiCase(name, ChosenFont)) {
      Combo_Font->setCurrentIndex(Combo_Font->count() - 1);
    }
  }
  // The sample takes the chosen face at its current pixel size. With no font file found, this line
  // is not reached.
  Edit_Font->setFont(FontOf(Cp932(Combo_Font->currentText()), Edit_Font->font().pixelSize()));
}

void TMainForm::Combo_FontChange() {
  Edit_Font->setFont(FontOf(Cp932(Combo_Font->currentText()), Edit_Font->font().pixelSize()));
  // Picking 標準 stores the word itself, and SaveGameOptions writes that word as FONT_NAME.
  ChosenFont = Cp932(Combo_Font->currentText());
}

void TMainForm::DXDrawInitialize(const std::vector<platform::DisplayMode>& modes) {
  const std::pair<int, QRadioButton*> depths[] = {{16, Radio_16}, {24, Radio_24}, {32, Radio_32}};
  for (const platform::DisplayMode& mode : modes) {
    for (const auto& [bits, button] : depths) {
      // Only a 640×480 mode enables a depth. No button is ever disabled here, so each call can
      // only add choices.
      if (mode.width == 640 && mode.height == 480 && mode.bits == bits) {
        button->setEnabled(true);
      }
    }
  }
}

void TMainForm::Button1Click() {
  // Only the controls are reset. Nothing is written until FormDestroy.
  if (!Ask(std::string("オプションの内容を標準の設定に戻します。").append(kLineBreak) +
           "よいでしょうか ?")) {
    return;
  }
  Check_mitabamen->setChecked(false);
  Radio_Byousya.SetItemIndex(0);
  Radio_Gamenmode.SetItemIndex(0);
  // 16 is selected first, and the other two are then cleared without affecting it.
  SetDepth(Radio_16, true);
  SetDepth(Radio_24, false);
  SetDepth(Radio_32, false);
  Check_MouseHover->setChecked(true);
  Check_MouseLock->setChecked(false);
  Radio_Key.SetItemIndex(0);
  Combo_Font->setCurrentIndex(0);
  // Called directly because setCurrentIndex does not emit activated.
  Combo_FontChange();
}

void TMainForm::memo_UserChange() {
  if (memoKept_) {
    lb_memo->clear();
    return;
  }
  // The count can go negative: a loaded memo is not trimmed, so a file over kMemoLimit shows how
  // far over it is.
  const long left =
      static_cast<long>(kMemoLimit) - static_cast<long>(MemoSize(memo_User->toPlainText()));
  char text[24];
  // The value is right-aligned in ten places; a 24-byte buffer holds any long plus the NUL.
  std::snprintf(text, sizeof text, "%10ld", left);
  lb_memo->setText(Q(text));
}

// Typing stops at the memo's byte limit, and a character CP932 cannot hold is refused:
// whatever was typed or pasted beyond the one or of the other is dropped.
void TMainForm::LimitMemo(int position, int added) {
  // Deletions are never trimmed. The flag skips LoadMemo's text and this function's own
  // replacement.
  if (limitingMemo_ || added <= 0) return;
  const QString text = memo_User->toPlainText();
  const QString inserted = text.mid(position, added);
  // The room is what the rest of the text leaves, clamped to 0. With a limit of 100 and 97 bytes
  // besides the insertion, typing あい leaves room 3: あ takes 2, and い (2 bytes) stops the loop, so
  // only あ stays.
  std::size_t room = kMemoLimit - std::min(kMemoLimit, MemoSize(text) - MemoSize(inserted));
  QString kept;
  for (qsizetype at = 0; at < inserted.size();) {
    // A surrogate pair is taken whole, so a character beyond the BMP is never split.
    const QString character = inserted.mid(at, inserted.at(at).isHighSurrogate() ? 2 : 1);
    at += character.size();
    // A character CP932 cannot hold is dropped, and checking continues with the next one. A
    // character that does not fit stops everything after it.
    if (!platform::QStringToCp932(character).Complete()) continue;
    const std::size_t bytes = MemoSize(character);
    if (bytes > room) break;
    room -= bytes;
    kept += character;
  }
  // When nothing was dropped, the document is left alone, which also avoids another
  // contentsChange.
  if (kept == inserted) return;
  QTextCursor cursor(memo_User->document());
  cursor.setPosition(position);
  cursor.setPosition(position + added, QTextCursor::KeepAnchor);
  // The replacement of the inserted range is not checked again, since it already fits.
  limitingMemo_ = true;
  cursor.insertText(kept);
  limitingMemo_ = false;
}

void TMainForm::bt_Edit_FormatClick() {
  if (!Ask(std::string("メモの内容を全て削除し、初期化を行います。").append(kLineBreak) +
           "よいでしょうか ?")) {
    return;
  }
  // Only the control is cleared; the file is written when the tool ends.
  memo_User->clear();
}

void TMainForm::BitBtn_CloseClick() { close(); }

void TMainForm::FormDestroy() {
  // Nothing is written unless FormCreate loaded everything, so controls never filled from the
  // files cannot overwrite them.
  if (Installed != 1) return;
  FileSteps steps(*this);
  // A kept oversized memo is never written, so the file stays as it is.
  if (!memoKept_) {
    steps.Run([this] {
      const QString text = memo_User->toPlainText();
      platform::WriteFileAtomic(InstallFile("murek\\save\\usermemo.txt"),
                                text == memoShown_ ? memoBytes_ : MemoBytes(text));
    });
  }
  // The options are written after the memo, whether or not the memo step threw. Report then shows
  // every failure in one box.
  SaveOptions(steps);
  steps.Report();
}

void TMainForm::SaveOptions(FileSteps& steps) {
  // Each file on its own: one that cannot be written keeps none of the others from it.
  steps.Run([this] { SaveGameOptions(); });
  // screen.ini is written even when game.ini could not be.
  steps.Run([this] { SaveScreenOptions(); });
}

void TMainForm::SaveGameOptions() {
  // game.ini is read afresh, so comment edits and the journal's changes since loading stay in the
  // file written.
  platform::IniFile game = GameIni();
  WriteBool(game, "MITAFAST", Check_mitabamen->isChecked());
  const bool normal = Radio_Byousya.ItemIndex() == 0;
  WriteBool(game, "NOMALPAINT", normal);
  // DOTPAINT is written as the opposite of NOMALPAINT. An index of -1, with nothing chosen, counts
  // as not 標準.
  WriteBool(game, "DOTPAINT", !normal);
  WriteBool(game, "MOUSE_HOVER", Check_MouseHover->isChecked());
  WriteBool(game, "MOUSE_AUTO", Check_MouseLock->isChecked());
  const bool murekKeys = Radio_Key.ItemIndex() == 0;
  WriteBool(game, "KEY_MUREK", murekKeys);
  WriteBool(game, "KEY_DOS", !murekKeys);
  // Quoted drops CR, LF and NUL, which a profile line cannot hold.
  game.WriteString(kSystem, "FONT_NAME", Quoted(ChosenFont));
  game.DeleteKey("MENU", "LIST");
  // Saving here also removes the comment journal, whose edits the read above brought in.
  SaveGameIni(game);
}

void TMainForm::SaveScreenOptions() {
  platform::IniFile screen(InstallFile("murek\\save\\screen.ini"));
  // SCREEN is 1 for any choice but the window mode at index 0. Each depth key is 1 only for the
  // checked button.
  WriteBool(screen, "SCREEN", Radio_Gamenmode.ItemIndex() != 0);
  WriteBool(screen, "BITCOUNT16", Radio_16->isChecked());
  WriteBool(screen, "BITCOUNT24", Radio_24->isChecked());
  WriteBool(screen, "BITCOUNT32", Radio_32->isChecked());
  // A failed save throws into the FileSteps step, which records it for the one box.
  screen.Save();
}

}  // namespace murek::config
