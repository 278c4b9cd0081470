/*
 * Tests how the main form loads and saves the player's settings: the game.ini options, the
 * screen.ini colour depth, the seen-message flags kept as runs, the user memo, and the font and
 * MIDI menus built from sheet files and devices. Each test drives a TMainform started by
 * test::EngineHarness. It writes files into the harness's save folder and calls LoadSettings,
 * LoadScreenSettings or SaveSettings directly, or through Tick and Close. It then checks the
 * files, the menu check marks, the message boxes and captured stderr. SaveSettings writes nothing
 * in the phases up to loading the scenario, so tests move Phase to kPhaseTitleReturn before
 * saving.
 */
#include <QPlainTextEdit>
#include <QTextCursor>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/main_u.h"
#include "engine/core/zdr_u.h"
#include "engine/services/mesflag_file.h"
#include "engine/services/midiUtil.h"
#include "media/picture_writers.h"
#include "platform/text.h"
#include "support/bmp8_writer.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// The bytes of 16-bit little-endian runs.
std::string Runs(std::initializer_list<int> runs) {
  std::string bytes;
  for (const int run : runs) {
    // Each run is written low byte first, then high byte: 10000 (0x2710) becomes 0x10 then 0x27,
    // and 65535 becomes two 0xFF bytes.
    bytes += static_cast<char>(run & 0xFF);
    bytes += static_cast<char>(run >> 8);
  }
  return bytes;
}

// Fixture for the settings tests: a fresh harness per test, the form it started, and helpers that
// address files in the harness's murek/save folder.
class SettingsTest : public testing::Test {
 protected:
  SettingsTest() : form_(engine_.Start()) {
    // DataDir takes the harness's backslash-style system path, so paths the form builds from it,
    // such as DataDir + "save\\" + name in the unsaved-file list, fall inside the test's program
    // folder.
    form_.DataDir = engine_.System("murek\\");
    // Sound events recorded while starting are dropped, so each test counts only the beeps its own
    // clicks cause.
    engine_.waves.events.clear();
  }

  std::string SaveFile(std::string_view name) const {
    return engine_.Native("murek/save/" + std::string(name));
  }
  void WriteSaveFile(std::string_view name, std::string_view bytes) const {
    engine_.WriteProgramFile("murek/save/" + std::string(name), bytes);
  }
  std::string ReadSaveFile(std::string_view name) const { return test::ReadFile(SaveFile(name)); }
  std::vector<std::string>& Events() { return engine_.waves.events; }
  // SaveSettings writes nothing in the early phases, so Save moves Phase to the title return
  // first.
  void Save() {
    form_.Phase = TMainform::kPhaseTitleReturn;
    form_.SaveSettings();
  }

  // engine_ must stay declared before form_: members are built in declaration order, and form_
  // binds to what engine_.Start() returns.
  test::EngineHarness engine_;
  TMainform& form_;
};

TEST_F(SettingsTest, ANewInstallationGetsEmptySeenFlagsAndMemoButNoIniFiles) {
  engine_.Tick();  // phase 100: screen.ini
  engine_.Tick();  // phase 110: the options, the seen flags and the memo
  // Stops here if the two ticks did not get past setup, since the file checks below would then be
  // meaningless.
  ASSERT_GT(form_.Phase, TMainform::kPhaseSetup);
  // Runs alternate starting with set flags, so a fresh file is an empty run of set flags followed
  // by all 10000 flags clear.
  EXPECT_EQ(ReadSaveFile("mesflag.mfg"), Runs({0, 10000}));
  EXPECT_EQ(ReadSaveFile("usermemo.txt"), "");
  // Loading on a new installation creates only the flags and memo files; the ini files appear only
  // when a save runs.
  EXPECT_FALSE(std::filesystem::exists(SaveFile("game.ini")));
  EXPECT_FALSE(std::filesystem::exists(SaveFile("screen.ini")));
  EXPECT_TRUE(form_.mn_16Bit.Checked());
  EXPECT_TRUE(form_.mn_DrawNomal.Checked());
  EXPECT_TRUE(form_.mn_keymurek.Checked());
  EXPECT_TRUE(form_.mn_Mousehover.Checked());
}

// Each pair of options is read from two keys, and the second key overrides the first when both are
// on.
TEST_F(SettingsTest, RadioPairsReadTheFirstKeyThenTheSecond) {
  struct Case {
    const char* first;  // nullptr: the key is missing
    const char* second;
    bool firstChecked;
    bool secondChecked;
    // Expected state of mn_DrawNomal; it differs from firstChecked only when both keys are 0.
    bool standardDrawing;
  };
  // Drawing with both items off is standard drawing, so that the two tests of simple drawing
  // (standard off, simple on) always agree.
  const Case cases[] = {
      {nullptr, nullptr, true, false, true}, {"1", "0", true, false, true},
      {"1", "1", false, true, false},        {"0", "1", false, true, false},
      {"0", "0", false, false, true},        {"x", "0", true, false, true},
      {"\"1\"", nullptr, true, false, true}, {"0", "$10", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first ? c.first : "-") + " " + (c.second ? c.second : "-"));
    std::string ini = "[system]\r\n";
    const auto line = [&ini](const char* key, const char* value) {
      // A null value leaves the key out of the file entirely.
      if (value != nullptr) ini += std::string(key) + "=" + value + "\r\n";
    };
    line("NOMALPAINT", c.first);
    line("DOTPAINT", c.second);
    line("key_murek", c.first);
    line("KEY_DOS", c.second);
    WriteSaveFile("game.ini", ini);
    // Whatever was checked before does not matter.
    for (platform::MenuItem* item :
         {&form_.mn_DrawNomal, &form_.mn_DrawDot, &form_.mn_keymurek, &form_.mn_keyMIRSK}) {
      // Inverting every item first shows that LoadSettings sets all four states instead of keeping
      // earlier ones.
      item->SetChecked(!item->Checked());
    }
    form_.LoadSettings();
    EXPECT_EQ(form_.mn_DrawNomal.Checked(), c.standardDrawing);
    EXPECT_EQ(form_.mn_DrawDot.Checked(), c.secondChecked);
    EXPECT_EQ(form_.mn_keymurek.Checked(), c.firstChecked);
    EXPECT_EQ(form_.mn_keyMIRSK.Checked(), c.secondChecked);
  }
}

// A stored depth whose item is disabled falls back to 16 bits, not to the next lower depth.
TEST_F(SettingsTest, DepthItemsFallBackTo16BitsWhenTheDisplayLacksTheMode) {
  struct Case {
    const char* ini;
    bool enabled24;
    bool enabled32;
    // Three characters, one per item in the order 16, 24, 32: "010" means only 24 bits is checked.
    const char* checked;  // of 16, 24, 32
  };
  const Case cases[] = {
      {"", true, true, "100"},
      {"BITCOUNT16=0\r\nBITCOUNT24=1\r\n", true, true, "010"},
      {"BITCOUNT24=1\r\nBITCOUNT32=1\r\n", true, true, "001"},
      {"BITCOUNT24=1\r\nBITCOUNT32=1\r\n", true, false, "100"},
      {"BITCOUNT16=0\r\nBITCOUNT24=1\r\n", false, true, "100"},
      {"BITCOUNT16=0\r\n", false, false, "000"},
      {"BITCOUNT16=0\r\nBITCOUNT32=1\r\n", true, true, "001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ini) + (c.enabled24 ? "" : " no 24") +
                 (c.enabled32 ? "" : " no 32"));
    WriteSaveFile("screen.ini", "[SYSTEM]\r\n" + std::string(c.ini));
    // A disabled item stands for a mode the display cannot show.
    form_.mn_24Bit.SetEnabled(c.enabled24);
    form_.mn_32Bit.SetEnabled(c.enabled32);
    form_.LoadScreenSettings();
    const std::string checked = {form_.mn_16Bit.Checked() ? '1' : '0',
                                 form_.mn_24Bit.Checked() ? '1' : '0',
                                 form_.mn_32Bit.Checked() ? '1' : '0'};
    EXPECT_EQ(checked, c.checked);
  }
}

// Saving keeps every line already in game.ini, including other sections and unknown keys. It
// appends the option keys after the existing ones of [System], in a fixed order.
TEST_F(SettingsTest, OptionsAreWrittenIntoGameIniKeepingItsOtherLines) {
  WriteSaveFile("game.ini", "[STRFLAG]\r\n3=\"a\"\r\n[System]\r\nMITAFAST=1\r\nOTHER=x\r\n");
  form_.LoadSettings();
  // MITAFAST=1 checks both the menu item and the popup item.
  EXPECT_TRUE(form_.nm_fast.Checked());
  EXPECT_TRUE(form_.pop_seenfast.Checked());
  // Calling the click handler directly switches drawing to the second item. The save then writes
  // NOMALPAINT=0 and DOTPAINT=1.
  form_.mn_DrawDotClick(form_.mn_DrawDot);
  form_.mn_MouseLook.SetChecked(true);
  form_.mn_Mousehover.SetChecked(false);
  form_.FontName = "丸ゴ";
  form_.MidiPlayer->DeviceID = 3;
  form_.nmmidiNone.SetChecked(true);
  // Expected values: the mouse items become MOUSE_HOVER=0 and MOUSE_AUTO=1, the untouched key pair
  // keeps its defaults, the font name is quoted, and nmmidiNone gives MIDI_NOTPLAY=1.
  Save();
  EXPECT_EQ(ReadSaveFile("game.ini"),
            "[STRFLAG]\r\n3=\"a\"\r\n[System]\r\nMITAFAST=1\r\nOTHER=x\r\nNOMALPAINT=0\r\n"
            "DOTPAINT=1\r\nMOUSE_HOVER=0\r\nMOUSE_AUTO=1\r\nKEY_MUREK=1\r\nKEY_DOS=0\r\n"
            "FONT_NAME=\"丸ゴ\"\r\nMIDI_DEVNO=3\r\nMIDI_NOTPLAY=1\r\n");
}

TEST_F(SettingsTest, NothingIsWrittenBeforeAScenarioRuns) {
  form_.LoadSettings();
  WriteSaveFile("mesflag.mfg", Runs({5, 9995}));
  WriteSaveFile("usermemo.txt", "memo");
  // Both changes would be written by a save in a later phase, so unchanged files prove the early
  // phases wrote nothing.
  form_.MessageFlags.fill(0);
  form_.UMEMO->setPlainText("changed");
  for (const int phase :
       {TMainform::kPhaseNotStarted, TMainform::kPhaseSetup, TMainform::kPhaseLoadScenario}) {
    form_.Phase = phase;
    form_.SaveSettings();
  }
  EXPECT_EQ(ReadSaveFile("mesflag.mfg"), Runs({5, 9995}));
  EXPECT_EQ(ReadSaveFile("usermemo.txt"), "memo");
  EXPECT_FALSE(std::filesystem::exists(SaveFile("game.ini")));
}

TEST_F(SettingsTest, SeenFlagsRoundTripAsRuns) {
  struct Case {
    const char* what;
    std::function<bool(int)> set;
    std::string runs;
  };
  // One run per flag: 10000 runs of length 1, 20000 bytes in all.
  std::string alternating;
  for (int i = 0; i < 10000; ++i) alternating += Runs({1});
  const Case cases[] = {
      {"all clear", [](int) { return false; }, Runs({0, 10000})},
      {"all set", [](int) { return true; }, Runs({10000})},
      {"flag 3", [](int n) { return n == 3; }, Runs({0, 2, 1, 9997})},
      {"flags 1 and 2", [](int n) { return n <= 2; }, Runs({2, 9998})},
      {"flag 10000", [](int n) { return n == 10000; }, Runs({0, 9999, 1})},
      {"alternating", [](int n) { return n % 2 == 1; }, alternating},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Flags are numbered 1 to 10000; index 0 lies outside the file.
    for (int n = 1; n <= 10000; ++n) form_.MessageFlags[n] = c.set(n) ? 1 : 0;
    // The whole array, index 0 included, is copied so the reload can be compared element by
    // element.
    const auto written = form_.MessageFlags;
    Save();
    EXPECT_EQ(ReadSaveFile("mesflag.mfg"), c.runs);
    // Clearing first means only the reload can bring the flags back.
    form_.MessageFlags.fill(0);
    form_.LoadSettings();
    EXPECT_TRUE(form_.MessageFlags == written);
  }
  EXPECT_THAT(engine_.boxes.shown, IsEmpty());
}

// Runs whose total passes 10000 flags are refused. A refusal shows "Mes Flag Error.", writes a
// .bak copy of the file and clears every flag. Shorter runs set or clear only the flags they
// cover.
TEST_F(SettingsTest, RunsPastTheLastFlagClearEveryFlagAndKeepTheFile) {
  struct Case {
    const char* what;
    std::string bytes;
    bool refused;
    int lastSet;  // flags 1 to lastSet set, the others as before (flag 9000 set)
  };
  const Case cases[] = {
      {"10000 and 5", Runs({10000, 5}), true, 0},
      {"0, 9999, 2", Runs({0, 9999, 2}), true, 0},
      {"65535", Runs({65535}), true, 0},
      {"single run of 20", Runs({20}), false, 20},
      {"odd byte after a run", Runs({4}) + "\x01", false, 4},
      {"10000 then an empty run", Runs({10000, 0}), false, 10000},
      {"empty file", "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_.boxes.shown.clear();
    // The backup from the previous case is removed so each case checks only its own.
    std::filesystem::remove(SaveFile("mesflag.mfg.bak"));
    WriteSaveFile("mesflag.mfg", c.bytes);
    form_.MessageFlags.fill(0);
    // Flag 9000 lies beyond most runs here, so it shows whether uncovered flags keep their values.
    form_.MessageFlags[9000] = 1;
    form_.LoadSettings();
    EXPECT_EQ(ReadSaveFile("mesflag.mfg"), c.bytes) << "the file stays until the next write";
    if (c.refused) {
      ASSERT_EQ(engine_.boxes.shown.size(), 1u);
      EXPECT_EQ(engine_.boxes.shown[0].text, "Mes Flag Error.");
      EXPECT_EQ(engine_.boxes.shown[0].buttons, platform::BoxButtons::Ok);
      EXPECT_EQ(ReadSaveFile("mesflag.mfg.bak"), c.bytes);
      // 10001 zeros means every entry, index 0 and flag 9000 included, was cleared.
      EXPECT_EQ(std::count(form_.MessageFlags.begin(), form_.MessageFlags.end(), 0), 10001);
      continue;
    }
    EXPECT_THAT(engine_.boxes.shown, IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(SaveFile("mesflag.mfg.bak")));
    // Checks both edges of the set run and the flags around 9000. For "single run of 20", flags 1
    // to 20 are 1, 21 and 8999 are 0, and 9000 is still 1.
    for (const int n : {1, c.lastSet, c.lastSet + 1, 8999, 9000, 9001}) {
      // Skips 0 and 10001, which come up when lastSet is 0 or 10000.
      if (n < 1 || n > 10000) continue;
      EXPECT_EQ(form_.MessageFlags[n], n <= c.lastSet || n == 9000 ? 1 : 0) << n;
    }
  }
}

// An unedited memo is saved back byte for byte, even with mixed CR, LF and CRLF ends. After an
// edit, every line end is written as CRLF.
TEST_F(SettingsTest, TheMemoKeepsItsBytesUntilEditedAndItsLineEndsAfter) {
  struct Case {
    std::string file;
    std::string shown;   // UTF-8
    std::string edited;  // the file once "\n了" is typed at the end
  };
  const Case cases[] = {
      {"a\r\nb", "a\nb", "a\r\nb\r\n了"},
      {"a\nb\rc\r\n\r\n", "a\nb\nc\n\n", "a\r\nb\r\nc\r\n\r\n\r\n了"},
      {"メモ\r\n", test::Utf8(u8"メモ\n"), "メモ\r\n\r\n了"},
      {"", "", "\r\n了"},
      {"\x81", test::Utf8(u8"\uFFFD"), "?\r\n了"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteSaveFile("usermemo.txt", c.file);
    form_.LoadSettings();
    EXPECT_EQ(form_.UMEMO->toPlainText().toStdString(), c.shown);
    Save();
    EXPECT_EQ(ReadSaveFile("usermemo.txt"), c.file) << "unedited: byte for byte";
    QTextCursor cursor(form_.UMEMO->document());
    cursor.movePosition(QTextCursor::End);
    // The typed line break becomes CRLF in the file, and the character follows it in the file's
    // encoding.
    cursor.insertText(QString::fromUtf8(u8"\n了"));
    Save();
    EXPECT_EQ(ReadSaveFile("usermemo.txt"), c.edited);
  }
}

// The limit is counted in saved bytes: 32760 'a' + CRLF (2) + 'b' (1) + two characters of 2 bytes
// each = 32767. Nothing more can then be typed.
TEST_F(SettingsTest, TypingStopsAtTheMemosByteLimit) {
  WriteSaveFile("usermemo.txt", std::string(32760, 'a'));
  form_.LoadSettings();
  QTextCursor cursor(form_.UMEMO->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromUtf8(u8"\nbメモ"));  // 2 + 1 + 4 bytes fit exactly
  // The memo is full, so this and the next insertion add nothing.
  cursor.insertText("c");
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(QString::fromUtf8(u8"了x"));
  Save();
  EXPECT_EQ(ReadSaveFile("usermemo.txt"), std::string(32760, 'a') + "\r\nbメモ");

  // Deleting makes room again.
  cursor.setPosition(0);
  cursor.setPosition(2, QTextCursor::KeepAnchor);
  // Removing "aa" frees 2 bytes. Of "了xy" only the 2-byte first character fits, so "x" and "y" are
  // dropped.
  cursor.removeSelectedText();
  cursor.insertText(QString::fromUtf8(u8"了xy"));
  Save();
  EXPECT_EQ(ReadSaveFile("usermemo.txt"), "了" + std::string(32758, 'a') + "\r\nbメモ");
}

// A settings file that exists but cannot be read leaves the defaults and the current values in
// place. No box is shown, and saving leaves the file alone.
TEST_F(SettingsTest, AFileThatCouldNotBeReadIsNeverOverwritten) {
  form_.LoadSettings();
  for (const char* name : {"game.ini", "screen.ini", "mesflag.mfg", "usermemo.txt"}) {
    std::filesystem::remove(SaveFile(name));
    // Each file becomes a link to a file whose reads fail, so loading meets an unreadable file
    // rather than a missing one.
    std::filesystem::create_symlink("/proc/self/mem", SaveFile(name));
  }
  form_.MessageFlags[7] = 1;
  form_.LoadScreenSettings();
  form_.LoadSettings();
  EXPECT_THAT(engine_.boxes.shown, IsEmpty());
  EXPECT_EQ(form_.MessageFlags[7], 1) << "flags stay as they were";
  EXPECT_TRUE(form_.mn_DrawNomal.Checked()) << "defaults";
  form_.UMEMO->setPlainText("typed");
  form_.Phase = TMainform::kPhaseTitleReturn;
  engine_.Close();  // saves the settings and the screen settings
  for (const char* name : {"game.ini", "screen.ini", "mesflag.mfg", "usermemo.txt"}) {
    SCOPED_TRACE(name);
    // The save left each link in place rather than replacing it with a new file.
    EXPECT_TRUE(std::filesystem::is_symlink(SaveFile(name)));
  }
}

// Files longer than their format allows are not read whole: a memo beyond what the box can
// usefully hold, seen flags beyond their longest runs. Each is kept as it is and named at the
// end of the run.
TEST_F(SettingsTest, PlayerFilesLongerThanTheirFormatAreKeptUnread) {
  // Each limit is the largest size still read. The memo's is 1 MiB (1048576 bytes); the flags' is
  // 2 * 10001 + 1024 = 21026 bytes.
  const struct {
    const char* name;
    std::size_t limit;
    bool damagedBox;  // the seen flags' own message
  } files[] = {{"usermemo.txt", std::size_t{1} << 20, false},
               {"mesflag.mfg", 2 * 10001 + 1024, true}};
  for (const auto& file : files) {
    for (const std::size_t size : {file.limit, file.limit + 1}) {
      SCOPED_TRACE(std::string(file.name) + " of " + std::to_string(size) + " bytes");
      const bool tooLong = size > file.limit;
      // Zeros: an empty memo line, or empty runs that leave every flag as it was.
      test::WriteFile(SaveFile(file.name), "");
      // Growing the file from empty fills it with zero bytes.
      std::filesystem::resize_file(SaveFile(file.name), size);
      engine_.boxes.shown.clear();
      form_.MessageFlags.fill(0);
      // Flag 5 is set so the load shows whether the flags were kept or cleared.
      form_.MessageFlags[5] = 1;
      form_.LoadSettings();
      if (file.damagedBox && tooLong) {
        ASSERT_EQ(engine_.boxes.shown.size(), 1u);
        EXPECT_EQ(engine_.boxes.shown[0].text, "Mes Flag Error.");
        EXPECT_EQ(form_.MessageFlags[5], 0);
      } else {
        EXPECT_THAT(engine_.boxes.shown, IsEmpty());
        EXPECT_EQ(form_.MessageFlags[5], 1);
      }
      if (file.name == std::string("usermemo.txt")) {
        // Each zero byte of a memo within the limit becomes one character. A memo over the limit
        // loads empty.
        EXPECT_EQ(form_.UMEMO->toPlainText().size(), tooLong ? 0 : static_cast<qsizetype>(size));
      }
      form_.Phase = TMainform::kPhaseTitleReturn;
      // What the save prints about the kept file is captured and dropped to keep the test output
      // quiet.
      testing::internal::CaptureStderr();
      const std::vector<TMainform::UnsavedFile> unsaved = form_.SaveSettings();
      testing::internal::GetCapturedStderr();
      if (tooLong) {
        // A file too long to read is returned by SaveSettings with its system-style path and a
        // true flag, and is not written.
        EXPECT_THAT(unsaved, ElementsAre(TMainform::UnsavedFile{
                                 form_.DataDir + "save\\" + file.name, true}));
        EXPECT_EQ(std::filesystem::file_size(SaveFile(file.name)), size) << "kept as it is";
      } else {
        EXPECT_THAT(unsaved, IsEmpty());
      }
      // Removing the file and reloading makes the next size start from the defaults.
      std::filesystem::remove(SaveFile(file.name));
      form_.LoadSettings();
    }
  }
}

TEST_F(SettingsTest, ASaveFolderThatCannotBeMadeSaysWhy) {
  // A plain file named like the save folder stops the folder from being created.
  engine_.WriteProgramFile("murek/save", "in the way");
  // Phase is moved out of the early phases so that the close attempts to save.
  form_.Phase = 999;
  testing::internal::CaptureStderr();
  engine_.Close();  // saves the settings and the screen settings
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string why = "Cannot create folder \"" + engine_.Native("murek/save/") + "\". " +
                          std::strerror(EEXIST) + "\n";
  // Each failure line starts with "murek: ". The screen settings report comes last, after the
  // settings report.
  EXPECT_THAT(said, testing::StartsWith("murek: " + why));
  EXPECT_THAT(said, testing::EndsWith("murek: screen settings not saved: " + why));
  EXPECT_EQ(test::ReadFile(engine_.Native("murek/save")), "in the way");
}

// When saving fails at the end, a single warning lists every file. Each file keeps its old bytes,
// and nothing else is left in the folder.
TEST(SettingsEndTest, FilesThatCannotBeWrittenAreNamedInOneWarningAndLeftWhole) {
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {{"game.ini", "[SYSTEM]\r\nMITAFAST=1\r\n"},
               {"screen.ini", "[SYSTEM]\r\nBITCOUNT16=1\r\n"},
               {"mesflag.mfg", Runs({0, 10000})},
               {"usermemo.txt", "old"}};
  const struct {
    const char* what;
    bool readOnly;
    // With a signal the report goes to stderr instead of a box.
    bool signal;  // asked to end by a signal: nobody is left to answer a box
  } ends[] = {{"writable save folder", false, false},
              {"read-only save folder", true, false},
              {"read-only save folder, ended by a signal", true, true}};
  for (const auto& [what, readOnly, signal] : ends) {
    SCOPED_TRACE(what);
    test::EngineHarness engine;
    for (const auto& file : files)
      engine.WriteProgramFile("murek/save/" + std::string(file.name), file.bytes);
    TMainform& form = engine.Start();
    engine.Tick();  // screen.ini
    engine.Tick();  // the options, the seen flags and the memo
    // Both changes make each file differ from what is on disk, so every file has to be written.
    form.UMEMO->setPlainText("typed");
    form.MessageFlags[3] = 1;
    form.Phase = TMainform::kPhaseTitleReturn;
    engine.boxes.shown.clear();
    std::string said;
    {
      // The lock lives only inside this block, so the folder is read-only just while closing.
      std::optional<test::ReadOnlyFolder> locked;
      if (readOnly) locked.emplace(engine.Native("murek/save"));
      testing::internal::CaptureStderr();
      // Ending by a signal is announced before Close, which then reports on stderr and shows no
      // box.
      if (signal) form.CloseOnSignal();
      engine.Close();
      said = testing::internal::GetCapturedStderr();
    }
    if (!readOnly) {
      EXPECT_THAT(engine.boxes.shown, IsEmpty());
      EXPECT_EQ(test::ReadFile(engine.Native("murek/save/usermemo.txt")), "typed");
      continue;
    }
    if (signal) {
      EXPECT_THAT(engine.boxes.shown, IsEmpty());
    } else {
      ASSERT_EQ(engine.boxes.shown.size(), 1u);
    }
    const std::string text =
        signal ? platform::Utf8ToCp932(said).bytes : engine.boxes.shown.front().text;
    if (signal) {
      EXPECT_THAT(text, testing::HasSubstr("murek: 次のファイルを保存できませんでした.\n"));
    } else {
      const auto& box = engine.boxes.shown.front();
      EXPECT_EQ(box.icon, platform::BoxIcon::Warning);
      EXPECT_EQ(box.buttons, platform::BoxButtons::Ok);
      EXPECT_EQ(box.caption, "Welcome to [ murek ]");
    }
    // Box lines end with "\n\r", stderr lines with "\n". Each file name stands on a line of its
    // own.
    const std::string lineEnd = signal ? "\n" : "\n\r";
    for (const auto& file : files) {
      SCOPED_TRACE(file.name);
      EXPECT_THAT(text,
                  testing::HasSubstr(lineEnd + engine.Shown("murek/save/") + file.name + lineEnd));
      EXPECT_EQ(test::ReadFile(engine.Native("murek/save/" + std::string(file.name))), file.bytes);
    }
    // Exactly the four original files remain, so a failed save left no extra file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(engine.Native("murek/save")),
                            std::filesystem::directory_iterator()),
              std::ssize(files));
  }
}

// A file kept because it is larger than the engine reads is no fault of the folder or the
// disk: the warning says so apart from the files that could not be written.
TEST(SettingsEndTest, FilesTooLargeToReadAreNamedAsKeptAsTheyAre) {
  // Box sections are joined by "\n\r\n\r": first the files that could not be written with the
  // advice, then the kept files with their own heading.
  const std::string notSaved = "次のファイルを保存できませんでした.\n\r\n\r";
  const std::string advice =
      "\n\r\n\rフォルダの書き込み権限やディスクの空き容量等をチェックしてください .";
  const std::string kept =
      "次のファイルは murek が読み込める大きさを超えているため、そのまま残しました .\n\r\n\r";
  const struct {
    const char* what;
    std::vector<std::pair<const char*, std::size_t>> tooLarge;  // a file and its limit
    bool gameIniUnreadable;
    std::function<std::string(const test::EngineHarness&)> text;
  } cases[] = {
      {"a memo too large",
       {{"usermemo.txt", std::size_t{1} << 20}},
       false,
       [&](const test::EngineHarness& engine) {
         return kept + engine.Shown("murek/save/usermemo.txt");
       }},
      {"seen flags and a memo too large, game.ini unreadable",
       {{"mesflag.mfg", kMaxMesFlagFileBytes}, {"usermemo.txt", std::size_t{1} << 20}},
       true,
       [&](const test::EngineHarness& engine) {
         return notSaved + engine.Shown("murek/save/game.ini") + advice + "\n\r\n\r" + kept +
                engine.Shown("murek/save/mesflag.mfg") + "\n\r" +
                engine.Shown("murek/save/usermemo.txt");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::EngineHarness engine;
    for (const auto& [name, limit] : c.tooLarge) {
      const std::string path = engine.Native("murek/save/" + std::string(name));
      test::WriteFile(path, "");
      // Each file is made one byte past its limit, enough for it to be kept unread.
      std::filesystem::resize_file(path, limit + 1);
    }
    if (c.gameIniUnreadable)
      std::filesystem::create_directories(engine.Native("murek/save/game.ini"));
    TMainform& form = engine.Start();
    engine.Tick();  // screen.ini
    engine.Tick();  // the options, the seen flags and the memo
    // The memo is changed so that the save has to act on the oversized memo file.
    form.UMEMO->setPlainText("typed");
    form.Phase = TMainform::kPhaseTitleReturn;
    engine.boxes.shown.clear();
    testing::internal::CaptureStderr();
    engine.Close();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(engine.boxes.shown.size(), 1u);
    EXPECT_EQ(engine.boxes.shown[0].text, c.text(engine));
    EXPECT_EQ(engine.boxes.shown[0].icon, platform::BoxIcon::Warning);
    for (const auto& [name, limit] : c.tooLarge) {
      EXPECT_EQ(std::filesystem::file_size(engine.Native("murek/save/" + std::string(name))),
                limit + 1)
          << name << " kept as it is";
    }
  }
}

// Builds a font folder with a standard sheet, a valid sheet with an upper-case extension, a sheet
// one pixel too narrow, a file with only "BM", a folder named like a sheet holding another sheet,
// a file that is no sheet, and a sheet outside the folder.
class FontMenuTest : public SettingsTest {
 protected:
  // Sheets of the full size whose top-left pixel tells them apart.
  static std::string Sheet(std::uint8_t mark, int width = TZDR::kFontSheetWidth) {
    // One 8-bit pixel per byte, all zero except the mark.
    std::string pixels(static_cast<std::size_t>(width) * TZDR::kFontSheetHeight, '\0');
    pixels[0] = static_cast<char>(mark);
    return murek::Bmp8(width, TZDR::kFontSheetHeight, pixels);
  }

  FontMenuTest() {
    engine_.WriteProgramFile("font/font.bmp", Sheet(1));
    engine_.WriteProgramFile("font/Maru.MFT", Sheet(2));
    engine_.WriteProgramFile("font/narrow.mft", Sheet(3, TZDR::kFontSheetWidth - 1));
    engine_.WriteProgramFile("font/broken.mft", "BM");
    engine_.WriteProgramFile("font/inner.mft/deep.mft", Sheet(4));
    engine_.WriteProgramFile("font/readme.txt", "");
    engine_.WriteProgramFile("other.mft", Sheet(5));
  }

  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const auto& item : form_.FontItems) captions.push_back(item.Caption);
    return captions;
  }

  // -1 when no sheet is loaded, otherwise the mark of the loaded sheet.
  int Mark() const { return ZDR->FontBitmap.Empty() ? -1 : ZDR->FontBitmap.Row(0)[0]; }
  // The caption of the one checked item of the font menu.
  std::string CheckedCaption() const {
    // Captions are appended, so two checked items would show as both captions run together.
    std::string checked = form_.mn_fontnomal.Checked() ? "標準" : "";
    for (const auto& item : form_.FontItems) {
      if (item.Item->Checked()) checked += item.Caption;
    }
    return checked;
  }
};

TEST_F(FontMenuTest, ListsEverySheetOfTheFontFolderAndItsFoldersNamedLikeSheets) {
  form_.BuildFontMenu();
  // Menu items are listed by name, whether or not the sheet is valid. A folder named like a sheet
  // and the sheets inside it are listed too, but the standard sheet, the text file and the sheet
  // outside the folder are not.
  EXPECT_THAT(Captions(), UnorderedElementsAre("Maru", "narrow", "broken", "inner", "deep"));
  std::vector<std::string> list{"kept"};
  // The list is appended to, so "kept" stays. With 0x10 masked out of the attributes, the folder
  // inner.mft and its contents are not listed.
  form_.FindFontFiles(engine_.System("font"), 63 & ~0x10, 0, list, 0);
  EXPECT_THAT(list, UnorderedElementsAre("kept", engine_.System("font\\Maru.MFT"),
                                         engine_.System("font\\narrow.mft"),
                                         engine_.System("font\\broken.mft")));
}

TEST_F(FontMenuTest, ClearingAttributesLetsTheListedSheetsBeWritten) {
  using std::filesystem::perms;
  for (const char* name : {"font/Maru.MFT", "font/readme.txt"}) {
    // Both files are made read-only; only the one that is a listed sheet should change.
    std::filesystem::permissions(engine_.Native(name), perms::owner_read | perms::group_read);
  }
  std::vector<std::string> list;
  // With these arguments FindFontFiles also gives each listed sheet owner write permission.
  form_.FindFontFiles(engine_.System("font"), 63 & ~0x10, 1, list, 1);
  ASSERT_THAT(list, testing::Contains(engine_.System("font\\Maru.MFT")));
  const auto permissions = [&](const char* name) {
    return std::filesystem::status(engine_.Native(name)).permissions();
  };
  EXPECT_EQ(permissions("font/Maru.MFT"),
            perms::owner_read | perms::owner_write | perms::group_read);
  EXPECT_EQ(permissions("font/readme.txt"), perms::owner_read | perms::group_read) << "no sheet";
}

TEST_F(FontMenuTest, AMissingFolderListsNothingAndSaysNothing) {
  std::vector<std::string> list{"kept"};
  testing::internal::CaptureStderr();
  // A folder that does not exist adds nothing and prints nothing.
  form_.FindFontFiles(engine_.System("nofonts"), 63, 0, list, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_THAT(list, ElementsAre("kept"));
}

TEST_F(FontMenuTest, TheChosenSheetLoadsOrTheStandardOneTakesItsPlace) {
  struct Case {
    const char* fontName;  // nullptr: no FONT_NAME
    const char* loaded;    // FontName afterwards
    int mark;
    const char* checked;  // caption of the checked item; "" when the standard item stays
  };
  const Case cases[] = {
      {nullptr, "標準", 1, "標準"},
      {"\"Maru\"", "Maru", 2, "Maru"},
      {"maru", "maru", 2, ""},  // loads, but no caption equals it exactly
      {"narrow", "標準", 1, "標準"},
      {"broken", "標準", 1, "標準"},
      {"deep", "標準", 1, "標準"},  // listed, but it lies in a folder
      {"..\\other", "標準", 1, "標準"},
      {"none", "標準", 1, "標準"},
      {"inner.mft\\deep", "inner.mft\\deep", 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fontName ? c.fontName : "-");
    WriteSaveFile("game.ini",
                  c.fontName ? "[SYSTEM]\r\nFONT_NAME=" + std::string(c.fontName) : std::string());
    // Clearing the bitmap proves that each case loads something itself.
    ZDR->FontBitmap = Picture8();
    form_.BuildFontMenu();
    // The standard item is checked before loading to see whether loading moves the check.
    form_.mn_fontnomal.SetChecked(true);
    form_.LoadFontBitmap();
    EXPECT_EQ(form_.FontName, c.loaded);
    EXPECT_EQ(Mark(), c.mark);
    // Every case ends with a full-width sheet, so a refused sheet never stays loaded.
    EXPECT_EQ(ZDR->FontBitmap.Width(), TZDR::kFontSheetWidth);
    EXPECT_EQ(CheckedCaption(), *c.checked ? c.checked : "標準");
  }
  // Loading a sheet plays no sound.
  EXPECT_THAT(Events(), IsEmpty());
}

TEST_F(FontMenuTest, ClickingASheetLoadsItAndTheStandardItemGoesBack) {
  form_.BuildFontMenu();
  form_.LoadFontBitmap();
  for (const auto& item : form_.FontItems) {
    // Clicking a sheet item loads it without a sound and clears the standard item's check.
    if (item.Caption == "Maru") item.Item->Click();
  }
  EXPECT_EQ(form_.FontName, "Maru");
  EXPECT_EQ(Mark(), 2);
  EXPECT_FALSE(form_.mn_fontnomal.Checked());
  EXPECT_THAT(Events(), IsEmpty()) << "no sound";
  // The standard item reloads the standard sheet and plays one beep. The save then writes its
  // caption, quoted, as FONT_NAME.
  form_.mn_fontnomal.Click();
  EXPECT_EQ(form_.FontName, "標準");
  EXPECT_EQ(Mark(), 1);
  EXPECT_EQ(CheckedCaption(), "標準");
  EXPECT_THAT(Events(), ElementsAre("play beep"));
  Save();
  EXPECT_THAT(ReadSaveFile("game.ini"), testing::HasSubstr("FONT_NAME=\"標準\"\r\n"));
}

class MidiMenuTest : public SettingsTest {
 protected:
  // Replaces the device list with N names. DeviceID is reset to 0 so each case shows what
  // BuildMidiMenu sets.
  void Build(int devices, const char* ini) {
    form_.MidiDeviceNames = [devices] {
      std::vector<std::string> names;
      for (int i = 0; i < devices; ++i) names.push_back("Synth " + std::to_string(i));
      return names;
    };
    WriteSaveFile("game.ini", "[SYSTEM]\r\n" + std::string(ini));
    form_.MidiPlayer->DeviceID = 0;
    form_.BuildMidiMenu();
  }
  // -1 for "none", the device index otherwise, -2 when nothing is checked.
  int Checked() const {
    if (form_.nmmidiNone.Checked()) return -1;
    for (std::size_t i = 0; i < form_.MidiItems.size(); ++i) {
      if (form_.MidiItems[i].Item->Checked()) return static_cast<int>(i);
    }
    return -2;
  }
};

TEST_F(MidiMenuTest, TheStoredDeviceIsCheckedOnlyWhenListedAndPlayed) {
  struct Case {
    int devices;
    const char* ini;
    int checked;
    int deviceId;
  };
  // A stored device is chosen only when it is in the list and MIDI_NOTPLAY is not set. Otherwise
  // "none" is checked and DeviceID stays 0.
  const Case cases[] = {
      {1, "", 0, 0},
      {3, "MIDI_DEVNO=2\r\n", 2, 2},
      {3, "MIDI_DEVNO=2\r\nMIDI_NOTPLAY=1\r\n", -1, 0},
      {3, "MIDI_DEVNO=3\r\n", -1, 0},
      {3, "MIDI_DEVNO=-1\r\n", -1, 0},
      {0, "", -1, 0},
      {25, "MIDI_DEVNO=19\r\n", 19, 19},
      {25, "MIDI_DEVNO=20\r\n", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.devices) + " " + c.ini);
    Build(c.devices, c.ini);
    // The menu holds at most 20 device items.
    EXPECT_EQ(form_.MidiItems.size(), static_cast<std::size_t>(std::min(c.devices, 20)));
    EXPECT_EQ(Checked(), c.checked);
    EXPECT_EQ(form_.MidiPlayer->DeviceID, c.deviceId);
  }
}

TEST_F(MidiMenuTest, CaptionsNumberTheDevicesFromOneAndClicksChooseThem) {
  form_.MidiDeviceNames = [] {
    // The second name holds an embedded NUL and the third is 40 characters long.
    return std::vector<std::string>{"FluidSynth", std::string("ab\0cd", 5), std::string(40, 'n')};
  };
  form_.BuildMidiMenu();
  std::vector<std::string> captions;
  for (const auto& item : form_.MidiItems) captions.push_back(item.Caption);
  // Captions number devices from 1. A name is cut at its first NUL and after 31 characters.
  EXPECT_THAT(captions, ElementsAre("1 : FluidSynth", "2 : ab", "3 : " + std::string(31, 'n')));
  // Tag holds the zero-based device index, one less than the caption's number.
  EXPECT_EQ(form_.MidiItems[2].Item->Tag, 2);

  form_.MidiItems[2].Item->Click();
  EXPECT_EQ(Checked(), 2);
  EXPECT_EQ(form_.MidiPlayer->DeviceID, 2);
  form_.nmmidiNone.Click();
  EXPECT_EQ(Checked(), -1);
  // Choosing "none" keeps DeviceID, so the save writes both MIDI_DEVNO=2 and MIDI_NOTPLAY=1.
  EXPECT_EQ(form_.MidiPlayer->DeviceID, 2) << "the device stays";
  EXPECT_THAT(Events(), ElementsAre("play beep", "play beep"));
  Save();
  EXPECT_THAT(ReadSaveFile("game.ini"), testing::HasSubstr("MIDI_DEVNO=2\r\nMIDI_NOTPLAY=1\r\n"));
}

// Clicking an unchecked item checks it, unchecks the rest of its group and plays one sound.
// Clicking a checked item changes nothing and stays silent.
TEST_F(SettingsTest, OptionItemsToggleOnlyTowardsTheUncheckedItem) {
  struct Case {
    platform::MenuItem* clicked;
    std::vector<platform::MenuItem*> group;
  };
  const Case cases[] = {
      {&form_.mn_DrawDot, {&form_.mn_DrawNomal, &form_.mn_DrawDot}},
      {&form_.mn_DrawNomal, {&form_.mn_DrawNomal, &form_.mn_DrawDot}},
      {&form_.mn_keyMIRSK, {&form_.mn_keymurek, &form_.mn_keyMIRSK}},
      {&form_.mn_keymurek, {&form_.mn_keymurek, &form_.mn_keyMIRSK}},
      {&form_.mn_32Bit, {&form_.mn_16Bit, &form_.mn_24Bit, &form_.mn_32Bit}},
      {&form_.mn_24Bit, {&form_.mn_16Bit, &form_.mn_24Bit, &form_.mn_32Bit}},
      {&form_.mn_16Bit, {&form_.mn_16Bit, &form_.mn_24Bit, &form_.mn_32Bit}},
  };
  for (const Case& c : cases) {
    for (const bool wasChecked : {true, false}) {
      SCOPED_TRACE(wasChecked ? "checked" : "unchecked");
      // Every other item of the group starts checked, so the test sees whether a click clears
      // them.
      for (platform::MenuItem* item : c.group) item->SetChecked(item != c.clicked);
      c.clicked->SetChecked(wasChecked);
      Events().clear();
      c.clicked->Click();
      for (platform::MenuItem* item : c.group) {
        // If the clicked item was already checked, all items keep their checks. Otherwise only the
        // clicked item ends up checked.
        EXPECT_EQ(item->Checked(), item == c.clicked || (wasChecked && item != c.clicked));
      }
      EXPECT_EQ(Events().size(), wasChecked ? 0u : 1u);
    }
  }
  EXPECT_THAT(engine_.boxes.shown, IsEmpty()) << "only in full screen";
}

}  // namespace
}  // namespace murek
