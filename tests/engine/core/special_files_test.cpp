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

}  // namespace
}  // namespace murek
