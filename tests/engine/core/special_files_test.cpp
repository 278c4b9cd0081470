// A FIFO, a folder or a device where the engine reads a file: it is reported by its name,
// and nothing waits for a writer or reads without end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/main_u.h"
#include "platform/files.h"
#include "scriptfile/script_file.h"
#include "support/engine_harness.h"
#include "support/test_support.h"

namespace murek {
namespace {

using test::EngineHarness;

struct Kind {
  const char* name;
  std::function<void(const std::string&)> make;
  bool folder;
};

const Kind kKinds[] = {
    {"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false},
    {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }, true},
    {"device", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
     false},
};

using Report = std::function<std::string(const EngineHarness&)>;

Report NotRegular(const char* file) {
  return [file](const EngineHarness& engine) {
    return platform::CannotOpenText(engine.Native(file), "Not a regular file");
  };
}

// The warning at the end of the run, naming the one player file that could not be written.
Report Unsaved(const char* file) {
  return [file](const EngineHarness& engine) {
    return "次のファイルを保存できませんでした.\n\r\n\r" + engine.Shown(file) +
           "\n\r\n\rフォルダの書き込み権限やディスクの空き容量等をチェックしてください .";
  };
}

Report ScriptMissing(const char* file) {
  return [file](const EngineHarness& engine) { return ScriptFileMissingText(engine.Shown(file)); };
}

// What the player's boxes say, and what standard error adds for a file that is there but no
// regular file: each checked where it is shown, so that a line on standard error never stands
// in for a box.
TEST(SpecialFilesTest, EachIsReportedByNameAndNothingHangs) {
  const Report titleMissing = [](const EngineHarness& engine) {
    return "システムファイルが見つかりません.\n\r" + engine.Shown("system/title.bmp");
  };
  // A plain script that cannot be read runs as an empty one: its label is not found.
  const Report startEmpty = [](const EngineHarness& engine) {
    return engine.Shown("murek/START.qsn") + "\n#START\n\nKELMO : ラベルが見つかりません . ";
  };
  struct Place {
    const char* file;
    std::string start;  // empty: the harness's own
    Report folderBox;
    Report otherBox;
    bool otherOnStderr;  // the file's own error goes to standard error
  };
  // A folder counts as no file yet, and only writing the file back fails; any other file is
  // kept as it is, so the run's changes to it are not saved either.
  const auto playerFile = [](const char* file) {
    return Place{file, "", Unsaved(file), Unsaved(file), true};
  };
  const Place places[] = {
      // A folder is no script file, so the name is looked up without its extension.
      {"murek/START.qsn", "", ScriptMissing("murek/START"), startEmpty, true},
      {"murek/second.qsx", test::Script({"#START", "KELMO second.qsx #S"}),
       ScriptMissing("murek/second.qsx"), NotRegular("murek/second.qsx"), false},
      {"system/title.bmp", "", titleMissing, titleMissing, false},
      playerFile("murek/save/game.ini"),
      playerFile("murek/save/usermemo.txt"),
      playerFile("murek/save/screen.ini"),
      playerFile("murek/save/mesflag.mfg"),
  };
  for (const auto& place : places) {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(std::string(place.file) + " as a " + kind.name);
      EngineHarness engine;
      if (!place.start.empty()) engine.WriteProgramFile("murek/START.qsn", place.start);
      // Leaves the file's folder in place.
      engine.WriteProgramFile(place.file, "");
      engine.RemoveProgramFile(place.file);
      kind.make(engine.Native(place.file));
      testing::internal::CaptureStderr();
      TMainform& form = engine.Start();
      engine.RunUntilStopped(20);
      EXPECT_FALSE(form.Running) << "every game here ends with an error box";
      // Closing writes the player's files, and warns of those it could not write.
      engine.Close();
      const std::string stderrText = testing::internal::GetCapturedStderr();
      std::string boxes;
      for (const auto& box : engine.boxes.shown) boxes += box.text + "\n";
      const Report& expected = kind.folder ? place.folderBox : place.otherBox;
      EXPECT_THAT(boxes, testing::HasSubstr(expected(engine)));
      if (!kind.folder && place.otherOnStderr) {
        EXPECT_THAT(stderrText, testing::HasSubstr(NotRegular(place.file)(engine)));
      }
    }
  }
}

// The font sheet is the font maker's own output: what stands in its place and is no sheet is
// replaced by the maker as a damaged sheet is, with no wait on a FIFO and no endless read of a
// device; a folder, which the maker cannot replace, counts as no sheet.
TEST(SpecialFilesTest, TheFontMakerReplacesWhatStandsWhereTheSheetGoes) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    EngineHarness engine;
    const std::string sheet = engine.Native("font/font.bmp");
    const std::string good = test::ReadFile(sheet);
    std::filesystem::remove(sheet);
    kind.make(sheet);
    // As the maker writes: a new file renamed into place, which a folder refuses.
    engine.fontMaker = [&] {
      test::WriteFile(sheet + ".new", good);
      std::error_code error;
      std::filesystem::rename(sheet + ".new", sheet, error);
      return error ? 1 : 0;
    };
    TMainform& form = engine.Start();
    EXPECT_EQ(engine.programsRun.size(), 1u);
    if (kind.folder) {
      ASSERT_EQ(engine.boxes.shown.size(), 1u);
      EXPECT_THAT(engine.boxes.shown[0].text, testing::HasSubstr("ファイルが見つかりません"));
      EXPECT_TRUE(form.TerminateRequested());
    } else {
      EXPECT_THAT(engine.boxes.shown, testing::IsEmpty());
      EXPECT_FALSE(form.TerminateRequested());
      EXPECT_EQ(form.ErrorCode, 0) << form.ErrorText;
      EXPECT_EQ(test::ReadFile(sheet), good);
    }
  }
}

}  // namespace
}  // namespace murek
