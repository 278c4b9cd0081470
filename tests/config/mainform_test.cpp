/*
 * Tests of the TMainForm config window, driven through the ConfigTest fixture. Each test writes
 * files into the game's save folder and then calls Start() to build the form. It checks what the
 * controls show, then calls FormDestroy(), where the form writes game.ini, screen.ini and
 * usermemo.txt back, and compares the bytes written. Message boxes are recorded in boxes_ rather
 * than shown, with answers scripted through boxes_.answers. Several tests loop over cases inside
 * one fixture, so files from one pass stay unless the next pass rewrites them.
 */
#include "config/mainform.h"

#include <sys/stat.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/config_fixture.h"
#include "engine/services/memo_file.h"
#include "platform/desktop/qt_text.h"
#include "platform/files.h"

namespace murek::config {
namespace {

using platform::BoxAnswer;
using platform::BoxIcon;
using testing::ElementsAre;
using testing::IsEmpty;

// The options written by a window closed untouched on a game without settings.
constexpr std::string_view kDefaultGameIni =
    "[SYSTEM]\r\nMITAFAST=0\r\nNOMALPAINT=1\r\nDOTPAINT=0\r\nMOUSE_HOVER=1\r\nMOUSE_AUTO=0\r\n"
    "KEY_MUREK=1\r\nKEY_DOS=0\r\nFONT_NAME=\"標準\"\r\n";
// What screen.ini holds when written from an untouched window with no screen settings: window
// mode, with the 16-bit depth chosen.
constexpr std::string_view kDefaultScreenIni =
    "[SYSTEM]\r\nSCREEN=0\r\nBITCOUNT16=1\r\nBITCOUNT24=0\r\nBITCOUNT32=0\r\n";

using ShellTest = ConfigTest;

// Each case breaks the lookup of the install folder differently. The form then reports itself not
// installed and disables its pages. Destroying it must leave game.ini as it was, create neither
// screen.ini nor the memo, and show no box.
TEST_F(ShellTest, WithoutTheInstalledGameOnlyTheCloseButtonActsAndNothingIsWritten) {
  // All cases run in the same fixture, so each arrangement is applied on top of the state left by
  // the cases before it.
  const struct {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"no registry file", [this] { std::filesystem::remove_all(config_ / "murek"); }},
      {"another key",
       [this] {
         // murekconfig.ini in the tool folder names the registry key to read; pointing it at
         // another key means the game's entry is not found.
         test::WriteFile(tool_ / "murekconfig.ini", "[MUREKCONFIG]\r\nREG=Software\\Other\r\n");
       }},
      {"a path that is no folder", [this] { Register(game_ / "murek/save/x"); }},
      {"a relative path", [this] { Register("murek"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // Rewritten on each pass so the comparison after FormDestroy checks against known bytes.
    WriteSave("game.ini", "[MENU]\r\nLIST=3\r\n");
    TMainForm& form = Start();
    EXPECT_EQ(form.Installed, 0);
    EXPECT_FALSE(form.PageControl->isEnabled());
    EXPECT_EQ(Text(form.ed_InstPath->text()), "ゲームがインストールされていません");
    EXPECT_TRUE(form.BitBtn_Close->isEnabled());
    // FormDestroy is called directly because it is the step that writes the files.
    form.FormDestroy();
    EXPECT_EQ(ReadSave("game.ini"), "[MENU]\r\nLIST=3\r\n");
    EXPECT_FALSE(SaveExists("screen.ini"));
    EXPECT_FALSE(SaveExists("usermemo.txt"));
    EXPECT_THAT(boxes_.shown, IsEmpty());
  }
}

// The window title embeds the title read through the registry key, and the install path is shown
// as read.
TEST_F(ShellTest, TheCaptionNamesTheTitleAndTheInstallFolderIsShown) {
  TMainForm& form = Start();
  EXPECT_EQ(Text(form.windowTitle()), "murek Config [ Test Game ]");
  EXPECT_EQ(form.RegKey, "Software\\Test\\Game");
  EXPECT_EQ(form.InstallPath, game_.Path());
  EXPECT_EQ(Text(form.ed_InstPath->text()), game_.Path());
  EXPECT_TRUE(form.PageControl->isEnabled());
  EXPECT_EQ(form.PageControl->currentIndex(), 0);
  EXPECT_EQ(form.Installed, 1);

  // Without murekconfig.ini there is no key, so both the key and the title fall back to "***".
  std::filesystem::remove(tool_ / "murekconfig.ini");
  TMainForm& bare = Start();
  EXPECT_EQ(Text(bare.windowTitle()), "murek Config [ *** ]");
  EXPECT_EQ(bare.RegKey, "***");
}

// Existing keys stay in place and in order, LIST is removed from MENU, and the options missing
// from SYSTEM are appended after MIDI_DEVNO.
TEST_F(ShellTest, AnUntouchedWindowWritesEveryOptionAndDropsTheListEntry) {
  WriteSave("game.ini",
            "[MENU]\r\nENTER=1\r\nLIST=4\r\n[STRFLAG]\r\nS1=\"a\"\r\n[SYSTEM]\r\nMIDI_DEVNO=2\r\n");
  TMainForm& form = Start();
  form.FormDestroy();
  EXPECT_EQ(ReadSave("game.ini"),
            "[MENU]\r\nENTER=1\r\n[STRFLAG]\r\nS1=\"a\"\r\n[SYSTEM]\r\nMIDI_DEVNO=2\r\n"
            "MITAFAST=0\r\nNOMALPAINT=1\r\nDOTPAINT=0\r\nMOUSE_HOVER=1\r\nMOUSE_AUTO=0\r\n"
            "KEY_MUREK=1\r\nKEY_DOS=0\r\nFONT_NAME=\"標準\"\r\n");
  EXPECT_EQ(ReadSave("screen.ini"), kDefaultScreenIni);

  // With both files gone the second window reads nothing and writes the full default sets.
  std::filesystem::remove(SavePath("game.ini"));
  std::filesystem::remove(SavePath("screen.ini"));
  Start().FormDestroy();
  EXPECT_EQ(ReadSave("game.ini"), kDefaultGameIni);
  EXPECT_EQ(ReadSave("screen.ini"), kDefaultScreenIni);
}

// Each case seeds SYSTEM, checks the controls, then checks the SYSTEM section written back. Keys
// already present are rewritten in place and missing ones are appended.
TEST_F(ShellTest, OptionsAreReadIntoTheControlsAndWrittenBackFromThem) {
  const struct {
    // In the second case MOUSE_AUTO=7 reads as checked and is written back as 1. NOMALPAINT=0
    // selects drawing index 1, which writes DOTPAINT=1. KEY_MUREK=0 selects key index 1, which
    // writes KEY_DOS=1.
    const char* system;  // game.ini section SYSTEM
    bool fast, hover, lock;
    int drawing, keys;
    // In the third case MITAFAST=yes reads as 0, but NOMALPAINT=$0 reads as 0, selecting drawing
    // index 1.
    const char* written;
  } cases[] = {
      {"", false, true, false, 0, 0,
       "MITAFAST=0\r\nNOMALPAINT=1\r\nDOTPAINT=0\r\nMOUSE_HOVER=1\r\nMOUSE_AUTO=0\r\nKEY_MUREK="
       "1\r\n"
       "KEY_DOS=0\r\n"},
      {"MITAFAST=1\r\nNOMALPAINT=0\r\nMOUSE_HOVER=0\r\nMOUSE_AUTO=7\r\nKEY_MUREK=0\r\n", true,
       false, true, 1, 1,
       "MITAFAST=1\r\nNOMALPAINT=0\r\nMOUSE_HOVER=0\r\nMOUSE_AUTO=1\r\nKEY_MUREK=0\r\nDOTPAINT="
       "1\r\n"
       "KEY_DOS=1\r\n"},
      // DOTPAINT and KEY_DOS are not read; a value that is no integer reads as the default.
      {"DOTPAINT=1\r\nKEY_DOS=1\r\nMITAFAST=yes\r\nNOMALPAINT=$0\r\n", false, true, false, 1, 0,
       "DOTPAINT=1\r\nKEY_DOS=0\r\nMITAFAST=0\r\nNOMALPAINT=0\r\nMOUSE_HOVER=1\r\nMOUSE_AUTO=0\r\n"
       "KEY_MUREK=1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    WriteSave("game.ini", std::string("[SYSTEM]\r\n") + c.system);
    TMainForm& form = Start();
    EXPECT_EQ(form.Check_mitabamen->isChecked(), c.fast);
    EXPECT_EQ(form.Check_MouseHover->isChecked(), c.hover);
    EXPECT_EQ(form.Check_MouseLock->isChecked(), c.lock);
    EXPECT_EQ(form.Radio_Byousya.ItemIndex(), c.drawing);
    EXPECT_EQ(form.Radio_Key.ItemIndex(), c.keys);
    form.FormDestroy();
    // No case sets FONT_NAME, so it is always appended last with the standard name.
    EXPECT_EQ(ReadSave("game.ini"),
              std::string("[SYSTEM]\r\n") + c.written + "FONT_NAME=\"標準\"\r\n");
  }
}

// screen.ini is read into the screen mode and the three depth radios. The second and last cases
// show that when several depths are set, the first of 16, 24, 32 wins and the rest are written as
// 0. When only BITCOUNT16=0 is present, no radio is checked and all three are written as 0.
TEST_F(ShellTest, ColourDepthsLoadInOrderAndNoneSelectedStaysNone) {
  const struct {
    const char* screen;
    bool screenMode;
    const char* selected;  // 16, 24, 32
    const char* written;
  } cases[] = {
      {"", false, "100", "SCREEN=0\r\nBITCOUNT16=1\r\nBITCOUNT24=0\r\nBITCOUNT32=0\r\n"},
      {"SCREEN=1\r\nBITCOUNT16=0\r\nBITCOUNT24=1\r\nBITCOUNT32=1\r\n", true, "010",
       "SCREEN=1\r\nBITCOUNT16=0\r\nBITCOUNT24=1\r\nBITCOUNT32=0\r\n"},
      {"BITCOUNT16=0\r\nBITCOUNT32=1\r\n", false, "001",
       "BITCOUNT16=0\r\nBITCOUNT32=1\r\nSCREEN=0\r\nBITCOUNT24=0\r\n"},
      {"BITCOUNT16=0\r\n", false, "000",
       "BITCOUNT16=0\r\nSCREEN=0\r\nBITCOUNT24=0\r\nBITCOUNT32=0\r\n"},
      {"BITCOUNT16=1\r\nBITCOUNT32=1\r\n", false, "100",
       "BITCOUNT16=1\r\nBITCOUNT32=0\r\nSCREEN=0\r\nBITCOUNT24=0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    WriteSave("screen.ini", std::string("[SYSTEM]\r\n") + c.screen);
    TMainForm& form = Start();
    // A nonzero SCREEN selects item 1 of the screen mode group.
    EXPECT_EQ(form.Radio_Gamenmode.ItemIndex(), c.screenMode ? 1 : 0);
    const std::string selected{form.Radio_16->isChecked() ? '1' : '0',
                               form.Radio_24->isChecked() ? '1' : '0',
                               form.Radio_32->isChecked() ? '1' : '0'};
    EXPECT_EQ(selected, c.selected);
    form.FormDestroy();
    EXPECT_EQ(ReadSave("screen.ini"), std::string("[SYSTEM]\r\n") + c.written);
  }
}

// Depth radios are enabled only for modes listed at exactly 640 by 480. Other sizes and the 8-bit
// mode enable nothing, and an empty list disables all three.
TEST_F(ShellTest, OnlyTheDepthsTheDisplayShowsAt640By480CanBeChosen) {
  const struct {
    std::vector<platform::DisplayMode> modes;
    const char* enabled;
  } cases[] = {
      {{}, "000"},
      {{{640, 480, 16}, {640, 480, 24}, {640, 480, 32}}, "111"},
      {{{800, 600, 16}, {640, 400, 24}, {640, 480, 32}, {640, 480, 8}}, "001"},
  };
  for (const auto& c : cases) {
    TMainForm& form = Start();
    // The mode list is passed straight in rather than taken from the display.
    form.DXDrawInitialize(c.modes);
    const std::string enabled{form.Radio_16->isEnabled() ? '1' : '0',
                              form.Radio_24->isEnabled() ? '1' : '0',
                              form.Radio_32->isEnabled() ? '1' : '0'};
    EXPECT_EQ(enabled, c.enabled);
  }
}

// Button1 restores the defaults only after a question box. Answering No leaves the controls alone.
TEST_F(ShellTest, RestoringTheDefaultsAsksFirstAndWritesNothingYet) {
  WriteSave("game.ini",
            "[SYSTEM]\r\nMITAFAST=1\r\nNOMALPAINT=0\r\nMOUSE_HOVER=0\r\nMOUSE_AUTO=1\r\n"
            "KEY_MUREK=0\r\nFONT_NAME=\"mine\"\r\n");
  WriteSave("screen.ini", "[SYSTEM]\r\nSCREEN=1\r\nBITCOUNT16=0\r\nBITCOUNT32=1\r\n");
  // A sheet named mine.mft makes "mine" a listed font, so ChosenFont keeps it after Start.
  test::WriteFile(game_ / "font/mine.mft", "");
  TMainForm& form = Start();
  const std::string before = ReadSave("game.ini");

  boxes_.answers = {BoxAnswer::No};
  form.Button1->click();
  EXPECT_TRUE(form.Check_mitabamen->isChecked());
  EXPECT_TRUE(form.Radio_32->isChecked());
  EXPECT_EQ(form.ChosenFont, "mine");

  // This second click, with the scripted answers used up, resets the controls, as the files
  // written at destroy show.
  form.Button1->click();
  EXPECT_THAT(TakeBoxes(),
              ElementsAre("オプションの内容を標準の設定に戻します。\n\rよいでしょうか ?",
                          "オプションの内容を標準の設定に戻します。\n\rよいでしょうか ?"));
  EXPECT_THAT(boxes_.beeps, ElementsAre(BoxIcon::Question, BoxIcon::Question));
  // Restoring changes only the controls; game.ini stays as read until FormDestroy.
  EXPECT_EQ(ReadSave("game.ini"), before);
  form.FormDestroy();
  // The defaults replace the existing values in place, including FONT_NAME, and the missing
  // DOTPAINT and KEY_DOS are appended.
  EXPECT_EQ(ReadSave("game.ini"),
            "[SYSTEM]\r\nMITAFAST=0\r\nNOMALPAINT=1\r\nMOUSE_HOVER=1\r\nMOUSE_AUTO=0\r\n"
            "KEY_MUREK=1\r\nFONT_NAME=\"標準\"\r\nDOTPAINT=0\r\nKEY_DOS=0\r\n");
  // BITCOUNT32 is rewritten in place as 0 and the missing BITCOUNT24 is appended.
  EXPECT_EQ(ReadSave("screen.ini"),
            "[SYSTEM]\r\nSCREEN=0\r\nBITCOUNT16=1\r\nBITCOUNT32=0\r\nBITCOUNT24=0\r\n");
}

// The list holds the standard entry first, then every file whose extension is .mft in any case,
// without its extension. A folder whose name ends in .mft is listed by its own name and is also
// searched. A name with no matching sheet selects the standard entry but is still kept and written
// back.
TEST_F(ShellTest, TheFontListHoldsTheSheetsAndTheChosenNameSurvivesWithoutItsFile) {
  test::WriteFile(game_ / "font/Round.mft", "");
  test::WriteFile(game_ / "font/bold.MFT", "");
  test::WriteFile(game_ / "font/other.bmp", "");
  test::WriteFile(game_ / "font/deep.mft/inner.mft", "");  // a folder so named is searched
  test::WriteFile(game_ / "font/plain/hidden.mft", "");    // one not so named is not
  const struct {
    const char* fontName;
    const char* selected;
    const char* written;
  } cases[] = {
      {"ROUND", "Round", "ROUND"},  // ASCII letters in another case still match
      {"gone", "標準", "gone"},
      {"inner", "inner", "inner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fontName);
    WriteSave("game.ini", std::string("[SYSTEM]\r\nFONT_NAME=\"") + c.fontName + "\"\r\n");
    TMainForm& form = Start();
    std::vector<std::string> items;
    for (int i = 0; i < form.Combo_Font->count(); ++i)
      items.push_back(Text(form.Combo_Font->itemText(i)));
    // deep appears both as the folder entry and, through its inner.mft, as inner.
    EXPECT_THAT(items, ElementsAre("標準", "Round", "bold", "deep", "inner"));
    EXPECT_EQ(Text(form.Combo_Font->currentText()), c.selected);
    // The sample edit is drawn in the family of the selected item.
    EXPECT_EQ(Text(form.Edit_Font->font().family()), c.selected);
    EXPECT_EQ(form.ChosenFont, c.fontName);
    form.FormDestroy();
    EXPECT_THAT(ReadSave("game.ini"),
                testing::HasSubstr(std::string("FONT_NAME=\"") + c.written + "\""));
  }

  TMainForm& form = Start();
  // Index 2 is "bold"; the change handler is called directly so it runs after the index is set.
  form.Combo_Font->setCurrentIndex(2);
  form.Combo_FontChange();
  EXPECT_EQ(form.ChosenFont, "bold");
  EXPECT_EQ(Text(form.Edit_Font->font().family()), "bold");
}

// With no font sheets only the standard entry is listed. The sample keeps a fixed face even though
// FONT_NAME names another font, and ChosenFont still holds the name read.
TEST_F(ShellTest, WithoutFontSheetsTheListHoldsTheStandardFontAndTheSampleKeepsItsFace) {
  WriteSave("game.ini", "[SYSTEM]\r\nFONT_NAME=\"mine\"\r\n");
  TMainForm& form = Start();
  EXPECT_EQ(form.Combo_Font->count(), 1);
  EXPECT_EQ(Text(form.Combo_Font->currentText()), "標準");
  EXPECT_EQ(Text(form.Edit_Font->font().family()), "ＭＳ ゴシック");
  EXPECT_EQ(form.ChosenFont, "mine");
}

// As the fonts installed here draw them: no caption cut short, no control over another.
TEST_F(ShellTest, EveryCaptionOfTheOptionsPageShowsWhole) {
  // Page 2 is the options page; show() lets the widgets take their real geometry before it is
  // measured.
  TMainForm& form = Start();
  form.PageControl->setCurrentIndex(2);
  form.show();
  const QWidget* page = form.PageControl->currentWidget();
  for (QWidget* widget : page->findChildren<QWidget*>()) {
    QString caption;
    QSize needed;
    // Group boxes are measured by minimumSizeHint, buttons and labels by sizeHint; any other
    // widget is skipped.
    if (const auto* box = qobject_cast<QGroupBox*>(widget)) {
      caption = box->title();
      needed = box->minimumSizeHint();
    } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
      caption = button->text();
      needed = button->sizeHint();
    } else if (const auto* label = qobject_cast<QLabel*>(widget)) {
      caption = label->text();
      needed = label->sizeHint();
    } else {
      continue;
    }
    SCOPED_TRACE(caption.toStdString());
    EXPECT_LE(needed.width(), widget->width());
    EXPECT_LE(needed.height(), widget->height());
    // Each captioned widget must lie wholly inside its parent and overlap no sibling.
    EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()));
    for (const QWidget* sibling :
         widget->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Only siblings visible relative to the page are compared, so hidden controls may overlap.
      if (sibling != widget && sibling->isVisibleTo(page)) {
        EXPECT_FALSE(sibling->geometry().intersects(widget->geometry()));
      }
    }
  }
  // A sample wider than its edit scrolls to the end, cutting off its start.
  form.Edit_Font->grab();
  const int middle = form.Edit_Font->height() / 2;
  EXPECT_EQ(form.Edit_Font->cursorPositionAt(QPoint(0, middle)), 0);
  EXPECT_EQ(form.Edit_Font->cursorPositionAt(QPoint(form.Edit_Font->width() - 1, middle)),
            form.Edit_Font->text().size());
}

using MemoTest = ConfigTest;

// A missing memo shows two default lines. The file is created only at FormDestroy, with CRLF
// between the lines.
TEST_F(MemoTest, AMissingMemoStartsWithTwoLinesWrittenAtTheEnd) {
  TMainForm& form = Start();
  EXPECT_EQ(Text(form.memo_User->toPlainText()), "ユーザーメモです。\n自由に編集できます。");
  EXPECT_FALSE(SaveExists("usermemo.txt"));
  form.FormDestroy();
  EXPECT_EQ(ReadSave("usermemo.txt"), "ユーザーメモです。\r\n自由に編集できます。");
}

// CR, LF and CRLF each start a new line when read. An edited memo is written with CRLF between
// lines and none after the last.
TEST_F(MemoTest, TheMemoIsShownLineByLineAndAnEditIsWrittenWithCrLf) {
  WriteSave("usermemo.txt", "one\rtwo\nthree\r\nfour");
  TMainForm& form = Start();
  EXPECT_EQ(Text(form.memo_User->toPlainText()), "one\ntwo\nthree\nfour");
  form.memo_User->setPlainText(form.memo_User->toPlainText() + platform::Cp932ToQString("\n五"));
  form.FormDestroy();
  EXPECT_EQ(ReadSave("usermemo.txt"), "one\r\ntwo\r\nthree\r\nfour\r\n五");
}

// The memo is not edited, so the same bytes go back, lone LF included, rather than being
// re-encoded.
TEST_F(MemoTest, AnUntouchedMemoIsWrittenBackByteForByte) {
  const std::string bytes = "a\nb\xA0\x80\r\n";  // bytes CP932 does not define
  WriteSave("usermemo.txt", bytes);
  Start().FormDestroy();
  EXPECT_EQ(ReadSave("usermemo.txt"), bytes);
}

// The counter shows 32767 minus the memo's CP932 byte length, right aligned in ten characters. For
// example, "あ\nい" is 2 + 2 + 2 bytes, leaving 32761.
TEST_F(MemoTest, TheCounterShowsTheBytesLeftRightAligned) {
  TMainForm& form = Start();
  const struct {
    const char* text;
    const char* counter;
  } cases[] = {
      {"", "     32767"},
      {"abc", "     32764"},
      {"あ\nい", "     32761"},  // a line break counts two
  };
  for (const auto& c : cases) {
    form.memo_User->setPlainText(platform::Cp932ToQString(c.text));
    EXPECT_EQ(Text(form.lb_memo->text()), c.counter) << c.text;
  }
}

// Starting from 32765 bytes, "b" fills byte 32766 and "あ" needs two with one left, so typing
// stops. A line break takes the last two bytes and refuses "b". Characters CP932 cannot encode are
// dropped, so "xabc" is 4 bytes, leaving 32763.
TEST_F(MemoTest, TypingStopsAtTheLimitInBytesAndRefusesWhatCp932CannotHold) {
  const struct {
    std::string before;
    QString typed;
    std::string after;
    const char* counter;
  } cases[] = {
      {std::string(32765, 'a'), platform::Cp932ToQString("bあい"), std::string(32765, 'a') + "b",
       "         1"},
      {std::string(32765, 'a'), platform::Cp932ToQString("\nb"), std::string(32765, 'a') + "\n",
       "         0"},
      {"x", QString::fromUtf8(u8"a\u2603b\U0001F600c"), "xabc", "     32763"},
  };
  TMainForm& form = Start();
  for (const auto& c : cases) {
    // The trace names the case by the last two bytes expected, which differ between cases.
    SCOPED_TRACE(c.after.substr(c.after.size() - 2));
    form.memo_User->setPlainText(platform::Cp932ToQString(c.before));
    form.memo_User->moveCursor(QTextCursor::End);
    form.memo_User->insertPlainText(c.typed);
    EXPECT_EQ(Text(form.memo_User->toPlainText()), c.after);
    EXPECT_EQ(Text(form.lb_memo->text()), c.counter);
  }
}

// Clearing the memo asks first: No keeps the text, Yes empties it. The file changes only at
// FormDestroy.
TEST_F(MemoTest, EmptyingTheMemoAsksFirst) {
  WriteSave("usermemo.txt", "keep");
  TMainForm& form = Start();
  boxes_.answers = {BoxAnswer::No, BoxAnswer::Yes};
  form.bt_Edit_Format->click();
  EXPECT_EQ(Text(form.memo_User->toPlainText()), "keep");
  form.bt_Edit_Format->click();
  EXPECT_EQ(Text(form.memo_User->toPlainText()), "");
  EXPECT_THAT(TakeBoxes(),
              ElementsAre("メモの内容を全て削除し、初期化を行います。\n\rよいでしょうか ?",
                          "メモの内容を全て削除し、初期化を行います。\n\rよいでしょうか ?"));
  EXPECT_EQ(ReadSave("usermemo.txt"), "keep");
  form.FormDestroy();
  EXPECT_EQ(ReadSave("usermemo.txt"), "");
}

// A named pipe put in place of each file in turn makes Start throw a FileError. The form is left
// uninstalled and its destroy writes no file.
TEST_F(MemoTest, ALoadCutShortByAnUnreadableFileWritesNothingBack) {
  WriteSave("game.ini", "[SYSTEM]\r\nMITAFAST=1\r\n");
  WriteSave("usermemo.txt", "memo");
  for (const char* name : {"usermemo.txt", "game.ini"}) {
    SCOPED_TRACE(name);
    // The pipe is made beside the file and then swapped in, and the real file is moved aside to be
    // restored after the pass.
    ASSERT_EQ(mkfifo(SavePath(std::string(name) + ".fifo").c_str(), 0600), 0);
    std::filesystem::rename(SavePath(name), SavePath(std::string(name) + ".kept"));
    std::filesystem::rename(SavePath(std::string(name) + ".fifo"), SavePath(name));
    try {
      Start();
      ADD_FAILURE() << "loaded";
    } catch (const platform::FileError& error) {
      // The box says why in the player's words.
      EXPECT_EQ(platform::PlayerText(error), "ファイルを読み込めませんでした。\n\r" +
                                                 SavePath(name) +
                                                 "\n\r理由 : 通常のファイルではありません。");
    }
    // form_ is set even though Start threw, so the half-built form can still be checked and
    // destroyed.
    EXPECT_EQ(form_->Installed, 0);
    EXPECT_FALSE(form_->PageControl->isEnabled());
    form_->FormDestroy();
    EXPECT_FALSE(SaveExists("screen.ini"));
    std::filesystem::remove(SavePath(name));
    std::filesystem::rename(SavePath(std::string(name) + ".kept"), SavePath(name));
  }
  // Neither pass wrote game.ini, so it keeps the bytes written before the loop.
  EXPECT_EQ(ReadSave("game.ini"), "[SYSTEM]\r\nMITAFAST=1\r\n");
}

// Each file at the end is written whatever became of the others, and what failed is told in
// one box.
TEST_F(MemoTest, WritesThatFailAtTheEndAreToldInOneBoxAndStopNoOtherFile) {
  {
    // The save folder is made read-only for this scope only. All three writes fail and are named
    // together in one error box.
    TMainForm& form = Start();
    const test::ReadOnlyFolder locked(game_ / "murek/save");
    // Stderr is captured and discarded so the failure messages stay out of the test log.
    testing::internal::CaptureStderr();
    form.FormDestroy();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].icon, platform::BoxIcon::Error);
    for (const char* name : {"usermemo.txt", "game.ini", "screen.ini"}) {
      EXPECT_THAT(boxes_.shown[0].text, testing::HasSubstr(name));
      EXPECT_FALSE(SaveExists(name));
    }
  }
  boxes_.shown.clear();
  // game.ini cannot be written in place of a folder; the memo and screen.ini still are.
  TMainForm& form = Start();
  // A folder is put at game.ini's path after Start, so reading succeeded and only the final write
  // fails.
  std::filesystem::create_directories(SavePath("game.ini"));
  testing::internal::CaptureStderr();
  form.FormDestroy();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_THAT(boxes_.shown[0].text, testing::HasSubstr("game.ini"));
  EXPECT_TRUE(SaveExists("usermemo.txt"));
  EXPECT_EQ(ReadSave("screen.ini"),
            "[SYSTEM]\r\nSCREEN=0\r\nBITCOUNT16=1\r\nBITCOUNT24=0\r\nBITCOUNT32=0\r\n");
}

// A value read that a profile line cannot hold goes back without the bytes it cannot hold,
// and every other key with it.
TEST_F(MemoTest, AValueReadWithALineBreakInsideIsWrittenBackWithoutIt) {
  // The CR inside the font name is dropped on writing. No box is shown, and the other keys and
  // screen.ini are still written.
  WriteSave("game.ini", std::string("[SYSTEM]\r\nFONT_NAME=\"ma\rru\"\r\nMITAFAST=1\r\n"));
  TMainForm& form = Start();
  form.FormDestroy();
  EXPECT_THAT(boxes_.shown, testing::IsEmpty());
  const std::string ini = ReadSave("game.ini");
  EXPECT_THAT(ini, testing::HasSubstr("FONT_NAME=\"maru\"\r\n"));
  EXPECT_THAT(ini, testing::HasSubstr("MITAFAST=1\r\n"));
  EXPECT_THAT(ini, testing::HasSubstr("KEY_DOS=0\r\n"));
  EXPECT_TRUE(SaveExists("screen.ini"));
}

// The engine loads a memo of up to 1 MiB; a larger file is no memo the player typed. It is
// kept as it is, neither shown nor written at the end, and the memo page says why.
TEST_F(MemoTest, AMemoLargerThanTheEngineLoadsIsKeptAsItIsAndThePageSaysWhy) {
  // The memo is built from 81-byte CRLF lines up to kMaxMemoFileBytes, with the remainder filled
  // with 'x'. The loop stops before a line would cross the bound, so the resize only pads.
  std::string line(79, 'm');
  line += "\r\n";
  std::string atBound;
  while (atBound.size() + line.size() <= kMaxMemoFileBytes) atBound += line;
  atBound.resize(kMaxMemoFileBytes, 'x');
  for (const bool larger : {false, true}) {
    SCOPED_TRACE(larger ? "one byte larger" : "at the bound");
    const std::string bytes = larger ? atBound + "y" : atBound;
    WriteSave("usermemo.txt", bytes);
    testing::internal::CaptureStderr();
    TMainForm& form = Start();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(form.Installed, 1);
    // A file over the bound is shown read-only and empty, with clearing disabled; one at the bound
    // is loaded normally.
    EXPECT_EQ(form.memo_User->isReadOnly(), larger);
    EXPECT_EQ(form.bt_Edit_Format->isEnabled(), !larger);
    if (larger) {
      EXPECT_TRUE(form.memo_User->toPlainText().isEmpty());
      EXPECT_EQ(Text(form.memo_User->placeholderText()),
                "usermemo.txt が 1 MB を超えているため、メモとして読み込んでいません。"
                "ファイルはそのまま残し、終了しても書き換えません。");
      EXPECT_EQ(Text(form.lb_memo->text()), "");
    } else {
      // The text is all ASCII, and each CRLF becomes one newline, so adding one per line break
      // back recovers the file's byte count.
      EXPECT_EQ(form.memo_User->toPlainText().size() + form.memo_User->blockCount() - 1,
                static_cast<qsizetype>(bytes.size()));
      EXPECT_TRUE(form.memo_User->placeholderText().isEmpty());
    }
    form.FormDestroy();
    EXPECT_THAT(boxes_.shown, IsEmpty());
    // In both passes the memo keeps its bytes and game.ini is still written.
    EXPECT_EQ(ReadSave("usermemo.txt"), bytes);
    EXPECT_THAT(ReadSave("game.ini"), testing::HasSubstr("KEY_DOS=0\r\n"));
  }
}

}  // namespace
}  // namespace murek::config
