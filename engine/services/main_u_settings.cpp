// The player's options and lasting files (game.ini SYSTEM, screen.ini, mesflag.mfg,
// usermemo.txt), the option items that hold them while the engine runs, and the font and
// MIDI device menus.
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>

#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/services/memo_file.h"
#include "engine/services/mesflag_file.h"
#include "engine/services/midiUtil.h"
#include "media/bmp8.h"
#include "platform/atomic_file.h"
#include "platform/desktop/qt_text.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/midi_devices.h"
#include "scriptfile/script_file.h"
#include "scriptfile/script_line.h"

namespace murek {
namespace {

constexpr std::string_view kSection = "SYSTEM";
constexpr std::string_view kStandardFont = "標準";
constexpr std::size_t kMaxMidiItems = 20;
constexpr int kFolderAttribute = 0x10;
constexpr int kHiddenAttribute = 0x02;

using ItemGroup = std::vector<platform::MenuItem*>;

// Radio items by hand: checking one unchecks the rest of its group, while unchecking leaves
// the group with none checked.
void SetRadio(platform::MenuItem& item, bool checked, const ItemGroup& group) {
  if (checked) {
    for (platform::MenuItem* other : group) {
      if (other != &item) other->SetChecked(false);
    }
  }
  item.SetChecked(checked);
}

ItemGroup GroupOf(platform::MenuItem& fixed, const std::vector<TMainform::RunTimeItem>& items) {
  ItemGroup group{&fixed};
  for (const TMainform::RunTimeItem& item : items) group.push_back(item.Item.get());
  return group;
}

bool ReadBool(const platform::IniFile& ini, std::string_view key, bool defaultValue) {
  return ini.ReadInteger(kSection, key, defaultValue ? 1 : 0) != 0;
}

// Runs a file step; should it fail, the reason goes to stderr and the answer is false.
template <typename Step>
bool ReportFailure(Step step) {
  try {
    step();
    return true;
  } catch (const platform::FileError& error) {
    std::fprintf(stderr, "murek: %s\n", error.what());
    return false;
  }
}

// Makes the folder at the native `path` unless it is there. The writes into it report their
// own failure, but not the reason behind it.
void MakeFolder(const std::string& path) {
  ReportFailure([&] { platform::MakeFolder(path); });
}

// A file the player keeps is not replaced when it could not be read: its data would be lost.
// The run's changes to it are then not saved, which the caller reports as for a failed write.
bool MayReplace(const std::string& native, const std::string& readError) {
  if (readError.empty()) return true;
  std::fprintf(stderr, "murek: %s kept as it is: it could not be read (%s)\n", native.c_str(),
               readError.c_str());
  return false;
}

// False when the file was not written: kept as it could not be read, or the write failed.
bool WriteKept(const std::string& native, const std::string& readError, std::string_view bytes) {
  return MayReplace(native, readError) &&
         ReportFailure([&] { platform::WriteFileAtomic(native, bytes); });
}

// Line ends as the memo shows them: CR LF, a lone CR and a lone LF each one break.
std::string MemoLines(std::string_view bytes) {
  std::string lines;
  lines.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\r') {
      if (at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
      lines += '\n';
    } else {
      lines += bytes[at];
    }
  }
  return lines;
}

// The memo's text as stored: CP932, CR LF between lines.
std::string MemoBytes(const QString& text) {
  const std::string lines = platform::QStringToCp932(text).bytes;
  std::string bytes;
  bytes.reserve(lines.size() + lines.size() / 16);
  for (const char c : lines) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

// The bytes the memo's text takes in the file.
std::size_t MemoSize(const QString& text) {
  return platform::QStringToCp932(text).bytes.size() +
         static_cast<std::size_t>(text.count(QChar('\n')));
}

// The file name of a system path: what follows its last folder separator.
std::string FileNameOf(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t at = 0; at < path.size(); at += platform::CharLengthAt(path, at)) {
    if (path[at] == '\\') start = at + 1;
  }
  return std::string(path.substr(start));
}

bool IsFontFileName(std::string_view name) { return KeywordEquals(FileExtension(name), ".mft"); }

void AddToSubmenu(const platform::MenuItem& submenu, const platform::MenuItem& item) {
  if (QMenu* menu = submenu.Action()->menu<QMenu*>()) menu->addAction(item.Action());
}

}  // namespace

void TMainform::ConnectClicks(
    std::initializer_list<std::pair<platform::MenuItem*, ItemClick>> handlers) {
  for (const auto& [item, handler] : handlers) {
    item->OnClick = [this, item = item, handler = handler] { (this->*handler)(*item); };
  }
}

// Runs while the form's members are initialised: the items exist, the widgets do not yet.
void TMainform::SetUpOptionItems() {
  for (platform::MenuItem* item :
       {&mn_DrawNomal, &mn_keymurek, &mn_fontnomal, &nmmidiNone, &nm_resIMEON}) {
    item->SetChecked(true);
  }
  ConnectClicks({{&mn_DrawNomal, &TMainform::mn_DrawNomalClick},
                 {&mn_DrawDot, &TMainform::mn_DrawDotClick},
                 {&mn_keymurek, &TMainform::mn_keymurekClick},
                 {&mn_keyMIRSK, &TMainform::mn_keyMIRSKClick},
                 {&mn_16Bit, &TMainform::mn_16BitClick},
                 {&mn_24Bit, &TMainform::mn_24BitClick},
                 {&mn_32Bit, &TMainform::mn_32BitClick},
                 {&mn_fontnomal, &TMainform::mn_fontnomalClick},
                 {&nmmidiNone, &TMainform::nmmidiNoneClick}});
  MidiDeviceNames = [] {
    std::vector<std::string> names;
    for (const platform::MidiOutputDevice& device : platform::MidiOutputDevices()) {
      names.push_back(device.name);
    }
    return names;
  };
}

std::string TMainform::SaveFolder() const {
  // Before the game folder is known the save folder is reached from the program folder.
  return DataDir.empty() ? ProgramPath("murek\\save\\") : DataDir + "save\\";
}

void TMainform::LoadScreenSettings() {
  const std::string path = files_.Resolve(SaveFolder() + "screen.ini");
  const platform::IniFile ini(path);
  screenIniReadError_ = ini.ReadError();
  const ItemGroup depth{&mn_16Bit, &mn_24Bit, &mn_32Bit};
  SetRadio(mn_16Bit, ReadBool(ini, "BITCOUNT16", true), depth);
  SetRadio(mn_24Bit, ReadBool(ini, "BITCOUNT24", false), depth);
  SetRadio(mn_32Bit, ReadBool(ini, "BITCOUNT32", false), depth);
  // A depth the display does not offer falls back to 16 bits.
  for (platform::MenuItem* item : {&mn_32Bit, &mn_24Bit}) {
    if (item->Checked() && !item->Enabled()) SetRadio(mn_16Bit, true, depth);
  }
  if (ReadBool(ini, "SCREEN", false)) MN_KAIZOUDOClick(MN_KAIZOUDO);
}

std::vector<TMainform::UnsavedFile> TMainform::SaveScreenSettings() {
  const std::string name = SaveFolder() + "screen.ini";
  const std::string path = files_.Resolve(name);
  if (!MayReplace(path, screenIniReadError_)) return {{name}};
  try {
    platform::MakeFolder(files_.Resolve(SaveFolder()));
    platform::IniFile ini(path);
    ini.WriteInteger(kSection, "BITCOUNT16", mn_16Bit.Checked() ? 1 : 0);
    ini.WriteInteger(kSection, "BITCOUNT24", mn_24Bit.Checked() ? 1 : 0);
    ini.WriteInteger(kSection, "BITCOUNT32", mn_32Bit.Checked() ? 1 : 0);
    ini.WriteInteger(kSection, "SCREEN", isFullScreen() ? 1 : 0);
    ini.Save();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "murek: screen settings not saved: %s\n", error.what());
    return {{name}};
  }
  return {};
}

void TMainform::LoadSettings() {
  const std::string folder = SaveFolder();
  const std::string iniPath = files_.Resolve(folder + "game.ini");
  const platform::IniFile ini(iniPath);
  gameIniReadError_ = ini.ReadError();
  const ItemGroup drawing{&mn_DrawNomal, &mn_DrawDot};
  const ItemGroup keys{&mn_keymurek, &mn_keyMIRSK};
  SetRadio(mn_DrawNomal, ReadBool(ini, "NOMALPAINT", true), drawing);
  SetRadio(mn_DrawDot, ReadBool(ini, "DOTPAINT", false), drawing);
  // Neither ticked would be standard drawing to one test and not simple to the other.
  if (!mn_DrawDot.Checked()) SetRadio(mn_DrawNomal, true, drawing);
  nm_fast.SetChecked(ReadBool(ini, "MITAFAST", false));
  mn_Mousehover.SetChecked(ReadBool(ini, "MOUSE_HOVER", true));
  mn_MouseLook.SetChecked(ReadBool(ini, "MOUSE_AUTO", false));
  SetRadio(mn_keymurek, ReadBool(ini, "KEY_MUREK", true), keys);
  SetRadio(mn_keyMIRSK, ReadBool(ini, "KEY_DOS", false), keys);
  pop_seenfast.SetChecked(nm_fast.Checked());

  // The seen flags and the memo are written at once when missing.
  MakeFolder(files_.Resolve(folder));
  LoadMessageFlags(files_.Resolve(folder + "mesflag.mfg"));

  if (!memoLimited_) {
    memoLimited_ = true;
    QObject::connect(UMEMO->document(), &QTextDocument::contentsChange,
                     [this](int position, int, int added) { LimitMemo(position, added); });
  }
  LoadMemo(files_.Resolve(folder + "usermemo.txt"));
}

// Loads the seen flags from the file at the native `path`, or writes the flags as they are
// there when it is missing.
void TMainform::LoadMessageFlags(const std::string& path) {
  mesflagReadError_.clear();
  mesflagTooLarge_ = false;
  std::string bytes;
  switch (platform::ReadWholeFile(path, bytes, &mesflagReadError_, kMaxMesFlagFileBytes)) {
    case platform::ReadStatus::Missing:
      WriteKept(path, {}, EncodeMesFlags(MessageFlags));
      return;
    case platform::ReadStatus::Unreadable:
      // A regular file too long for its runs is damaged, and kept as one that cannot be read.
      mesflagTooLarge_ = platform::IsFileLongerThan(path, kMaxMesFlagFileBytes);
      if (mesflagTooLarge_) MesFlagError();
      return;
    case platform::ReadStatus::Ok:
      break;
  }
  if (DecodeMesFlags(bytes, MessageFlags) == MesFlagDecode::Ok) return;
  WriteKept(path + ".bak", {}, bytes);
  MesFlagError();
}

void TMainform::MesFlagError() {
  platform_.Boxes.Show(applicationTitle_, "Mes Flag Error.", platform::BoxIcon::None,
                       platform::BoxButtons::Ok);
  MessageFlags.fill(0);
}

// Loads the memo from the file at the native `path`; a missing file is written empty.
void TMainform::LoadMemo(const std::string& path) {
  memoReadError_.clear();
  const platform::ReadStatus status =
      platform::ReadWholeFile(path, memoBytes_, &memoReadError_, kMaxMemoFileBytes);
  if (status != platform::ReadStatus::Ok) memoBytes_.clear();
  memoTooLarge_ = status == platform::ReadStatus::Unreadable &&
                  platform::IsFileLongerThan(path, kMaxMemoFileBytes);
  if (status == platform::ReadStatus::Missing) WriteKept(path, {}, {});
  memoText_ = platform::Cp932ToQString(MemoLines(memoBytes_));
  limitingMemo_ = true;
  UMEMO->setPlainText(memoText_);
  limitingMemo_ = false;
  // What the widget made of it, so that an unedited memo is known as such.
  memoText_ = UMEMO->toPlainText();
}

std::size_t TMainform::MemoLength() const { return MemoSize(UMEMO->toPlainText()); }

bool TMainform::SaveMemo(const std::string& path) {
  const QString text = UMEMO->toPlainText();
  return WriteKept(path, memoReadError_, text == memoText_ ? memoBytes_ : MemoBytes(text));
}

// Typing stops at the memo's byte limit; whatever was typed or pasted beyond it is dropped.
void TMainform::LimitMemo(int position, int added) {
  if (limitingMemo_ || added <= 0) return;
  const QString text = UMEMO->toPlainText();
  const std::size_t size = MemoSize(text);
  if (size <= kMemoLimit) return;
  const QString inserted = text.mid(position, added);
  std::size_t room = kMemoLimit - std::min(kMemoLimit, size - MemoSize(inserted));
  qsizetype kept = 0;
  while (kept < inserted.size()) {
    const qsizetype length = inserted.at(kept).isHighSurrogate() ? 2 : 1;
    const std::size_t bytes = MemoSize(inserted.mid(kept, length));
    if (bytes > room) break;
    room -= bytes;
    kept += length;
  }
  QTextCursor cursor(UMEMO->document());
  cursor.setPosition(position + static_cast<int>(kept));
  cursor.setPosition(position + added, QTextCursor::KeepAnchor);
  limitingMemo_ = true;
  cursor.removeSelectedText();
  limitingMemo_ = false;
}

std::vector<TMainform::UnsavedFile> TMainform::SaveSettings() {
  if (Phase <= kPhaseLoadScenario) return {};
  const std::string folder = SaveFolder();
  MakeFolder(files_.Resolve(folder));
  std::vector<UnsavedFile> unsaved;
  if (!WriteKept(files_.Resolve(folder + "mesflag.mfg"), mesflagReadError_,
                 EncodeMesFlags(MessageFlags))) {
    unsaved.push_back({folder + "mesflag.mfg", mesflagTooLarge_});
  }
  if (!SaveMemo(files_.Resolve(folder + "usermemo.txt"))) {
    unsaved.push_back({folder + "usermemo.txt", memoTooLarge_});
  }
  const std::string iniPath = files_.Resolve(folder + "game.ini");
  if (!MayReplace(iniPath, gameIniReadError_)) {
    unsaved.push_back({folder + "game.ini"});
    return unsaved;
  }
  try {
    platform::IniFile ini(iniPath);
    const std::initializer_list<std::pair<std::string_view, const platform::MenuItem*>> options = {
        {"NOMALPAINT", &mn_DrawNomal},   {"DOTPAINT", &mn_DrawDot},     {"MITAFAST", &nm_fast},
        {"MOUSE_HOVER", &mn_Mousehover}, {"MOUSE_AUTO", &mn_MouseLook}, {"KEY_MUREK", &mn_keymurek},
        {"KEY_DOS", &mn_keyMIRSK}};
    for (const auto& [key, item] : options) ini.WriteInteger(kSection, key, item->Checked());
    ini.WriteString(kSection, "FONT_NAME", "\"" + FontName + "\"");
    ini.WriteInteger(kSection, "MIDI_DEVNO", MidiPlayer->DeviceID);
    ini.WriteInteger(kSection, "MIDI_NOTPLAY", nmmidiNone.Checked());
    ini.Save();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "murek: options not saved: %s\n", error.what());
    unsaved.push_back({folder + "game.ini"});
  }
  return unsaved;
}

void TMainform::BuildMidiMenu() {
  MidiItems.clear();
  MidiPlayer->DeviceNames = MidiDeviceNames;
  MidiPlayer->NumDevs = MidiPlayer->GetNumDevs();
  for (std::uint32_t i = 0; i < MidiPlayer->NumDevs && i < kMaxMidiItems; ++i) {
    TMidiOutCaps caps;
    if (!MidiPlayer->GetDeviceCaps(i, caps)) break;
    const std::string caption = std::to_string(i + 1) + " : " + caps.Name;
    auto item = std::make_unique<platform::MenuItem>(caption);
    item->Tag = static_cast<int>(i);
    item->OnClick = [this, sender = item.get()] { MidiDeviceClick(*sender); };
    AddToSubmenu(mnMIDI, *item);
    MidiItems.push_back({caption, std::move(item)});
  }
  const std::string iniPath = files_.Resolve(SaveFolder() + "game.ini");
  const platform::IniFile ini(iniPath);
  gameIniReadError_ = ini.ReadError();
  const bool notPlay = ReadBool(ini, "MIDI_NOTPLAY", false);
  const auto device = static_cast<std::uint32_t>(ini.ReadInteger(kSection, "MIDI_DEVNO", 0));
  const ItemGroup group = GroupOf(nmmidiNone, MidiItems);
  // Only a listed device can be chosen, though the system may report more.
  if (notPlay || device >= MidiItems.size()) {
    SetRadio(nmmidiNone, true, group);
    return;
  }
  SetRadio(*MidiItems[device].Item, true, group);
  MidiPlayer->DeviceID = static_cast<int>(device);
}

void TMainform::MidiDeviceClick(platform::MenuItem& Sender) {
  MidiPlayer->DeviceID = Sender.Tag;
  SetRadio(Sender, true, GroupOf(nmmidiNone, MidiItems));
  PlaySound("beep");
}

void TMainform::nmmidiNoneClick(platform::MenuItem& Sender) {
  PlaySound("beep");
  SetRadio(Sender, true, GroupOf(nmmidiNone, MidiItems));
}

void TMainform::FindFontFiles(const std::string& Folder, int Attributes, int ClearAttributes,
                              std::vector<std::string>& List, int ClearFirst) {
  std::string folder = Folder;
  if (folder.empty() || folder.back() != '\\' ||
      !platform::IsCharBoundary(folder, folder.size() - 1)) {
    folder += '\\';
  }
  if (ClearFirst == 1) List.clear();
  const std::string native = files_.Resolve(folder);
  std::vector<platform::FolderEntry> entries;
  try {
    entries = platform::ListFolder(native);
  } catch (const platform::FileError& error) {
    // A folder that is not there holds no fonts; one that cannot be read is worth a word.
    if (error.ErrorNumber() != ENOENT) std::fprintf(stderr, "murek: %s\n", error.what());
  }
  std::vector<std::string> subfolders;
  for (const platform::FolderEntry& entry : entries) {
    const std::string name = platform::Utf8ToCp932(entry.name).bytes;
    if (!IsFontFileName(name)) continue;
    if (entry.folder && (Attributes & kFolderAttribute) == 0) continue;
    if (name.front() == '.' && (Attributes & kHiddenAttribute) == 0) continue;
    List.push_back(folder + name);
    if (ClearAttributes != 0) ReportFailure([&] { platform::ClearReadOnly(native + entry.name); });
    // A link to a folder is not followed: it could lead back here.
    if (entry.folder && !entry.link) subfolders.push_back(folder + name);
  }
  for (const std::string& subfolder : subfolders) {
    FindFontFiles(subfolder, Attributes, ClearAttributes, List, 0);
  }
}

void TMainform::BuildFontMenu() {
  FontItems.clear();
  const std::string iniPath = files_.Resolve(SaveFolder() + "game.ini");
  const platform::IniFile ini(iniPath);
  gameIniReadError_ = ini.ReadError();
  FontName = ini.ReadString(kSection, "FONT_NAME", kStandardFont);
  constexpr int kEveryAttribute = 63;
  std::vector<std::string> found;
  FindFontFiles(ProgramPath("font\\"), kEveryAttribute, 0, found, 1);
  for (const std::string& path : found) {
    const std::string name = FileNameOf(path);
    const std::string caption = name.substr(0, name.size() - 4);
    // A name with a line break could never be stored as FONT_NAME.
    if (caption.find_first_of("\r\n") != std::string::npos) continue;
    auto item = std::make_unique<platform::MenuItem>(caption);
    item->OnClick = [this, sender = item.get()] { FontMenuClick(*sender); };
    AddToSubmenu(mn_Font, *item);
    FontItems.push_back({caption, std::move(item)});
  }
}

// Loads the sheet at the native path into TZDR::FontBitmap; false, with the old sheet kept,
// when it is missing, unreadable, no 8-bit bitmap or too small for every character.
bool TMainform::LoadFontSheet(const std::string& nativePath) {
  if (ZDR == nullptr) return false;
  std::string error;
  std::optional<Picture8> sheet =
      ReadSheetFile(nativePath, TZDR::kFontSheetWidth, TZDR::kFontSheetHeight, error);
  if (!sheet) {
    std::fprintf(stderr, "murek: font sheet not loaded: %s\n", error.c_str());
    return false;
  }
  ZDR->FontBitmap = std::move(*sheet);
  return true;
}

void TMainform::LoadFontBitmap() {
  bool loaded = false;
  if (FontName != kStandardFont) {
    // FONT_NAME comes from the player's files: it may only name a sheet in the font folder.
    const std::optional<std::string> chosen =
        files_.ResolveInside(ProgramPath("font\\"), FontName + ".mft");
    loaded = chosen && LoadFontSheet(*chosen);
  }
  if (!loaded) {
    const std::string standard = ProgramPath("font\\font.bmp");
    // Start-up has just read it to check it.
    const bool checked = checkedFontSheet_ && ZDR != nullptr;
    if (checked) {
      ZDR->FontBitmap = std::move(*checkedFontSheet_);
      checkedFontSheet_.reset();
    }
    // Only at start-up can no sheet at all be in place: a game cannot run without one.
    if (!checked && !LoadFontSheet(files_.Resolve(standard)) && ZDR != nullptr &&
        ZDR->FontBitmap.Empty()) {
      Errors().Set(102, std::string(TZDR::kFontFileMissing) + files_.Shown(standard));
    }
    FontName = kStandardFont;
  }
  const ItemGroup group = GroupOf(mn_fontnomal, FontItems);
  if (FontName == kStandardFont) {
    SetRadio(mn_fontnomal, true, group);
    return;
  }
  for (const RunTimeItem& item : FontItems) {
    if (item.Caption == FontName) {
      SetRadio(*item.Item, true, group);
      return;
    }
  }
}

void TMainform::FontMenuClick(platform::MenuItem& Sender) {
  for (const RunTimeItem& item : FontItems) {
    if (item.Item.get() == &Sender) FontName = item.Caption;
  }
  LoadFontBitmap();
}

void TMainform::mn_fontnomalClick(platform::MenuItem&) {
  PlaySound("beep");
  FontName = kStandardFont;
  LoadFontBitmap();
}

void TMainform::DepthClick(platform::MenuItem& clicked) {
  if (clicked.Checked()) return;
  PlaySound("beep");
  SetRadio(clicked, true, {&mn_16Bit, &mn_24Bit, &mn_32Bit});
  if (isFullScreen()) {
    platform_.Boxes.Show(applicationTitle_,
                         "色数の変更は、次回フルスクリーン表示を行った時に反映されます.",
                         platform::BoxIcon::Information, platform::BoxButtons::Ok);
  }
}

void TMainform::mn_32BitClick(platform::MenuItem& Sender) { DepthClick(Sender); }
void TMainform::mn_24BitClick(platform::MenuItem& Sender) { DepthClick(Sender); }
void TMainform::mn_16BitClick(platform::MenuItem& Sender) { DepthClick(Sender); }

void TMainform::PairClick(platform::MenuItem& clicked, platform::MenuItem& partner) {
  if (clicked.Checked()) return;
  SetRadio(clicked, true, {&clicked, &partner});
  PlaySound("beep");
}

void TMainform::mn_DrawNomalClick(platform::MenuItem& Sender) { PairClick(Sender, mn_DrawDot); }
void TMainform::mn_DrawDotClick(platform::MenuItem& Sender) { PairClick(Sender, mn_DrawNomal); }
void TMainform::mn_keymurekClick(platform::MenuItem& Sender) { PairClick(Sender, mn_keyMIRSK); }
void TMainform::mn_keyMIRSKClick(platform::MenuItem& Sender) { PairClick(Sender, mn_keymurek); }

}  // namespace murek
