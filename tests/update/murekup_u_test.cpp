/*
 * Tests the update tool's window, Tmurekup, against real temporary folders: a tool folder with
 * data/update.ini, data/update.lst and the files under update/, a game folder found through a
 * registry file under XDG_CONFIG_HOME, and message boxes answered from a script. The fixture hands
 * the form recorders for starting the engine, opening the readme, processing messages before each
 * file and asking whether to close. Tests drive the form through its buttons and read the result
 * from the boxes, the log memo, the gauge, standard error and the files on disk. The hooks
 * whileCopying_ and closeRequested_ run at those points to click buttons, raise signals or move
 * folders in the middle of a run.
 */
#include "update/murekup_u.h"

#include <signal.h>
#include <string.h>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/close_signals.h"
#include "platform/desktop/qt_text.h"
#include "platform/files.h"
#include "support/doubles.h"
#include "support/test_support.h"

namespace murek {
namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using Lines = std::vector<std::string>;

// The texts the boxes are expected to show, as CP932 literals with "\n\r" between lines;
// kUpdateQuestion's title and version are those of the update.ini the fixture writes.
constexpr std::string_view kCopyFailed = "ファイルのコピーに失敗しました。";
const std::string kUpdateQuestion =
    "サンプル\n\rVersion [ 1.10 ]\n\rにアップデートします。よいですか ?";
const std::string kDoneQuestion =
    "サンプルのアップデートが完了しました。\n\r続いてゲームを起動しますか ?";
const std::string kStoppedNotice =
    "アップデートを中止しました。\n\r正しくファイルがコピーされていませんので、もう一度 [ "
    "アップデート ] ボタンを押して下さい。";

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Every entry under `folder`, links not followed, with what each file holds or each link
// names: whatever a run wrote there shows as a difference.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    // Links are recorded by their target and recursive_directory_iterator does not descend into
    // linked folders by default, so a swapped-in link shows as a changed entry whatever it points
    // at.
    if (entry.is_symlink()) {
      tree[path] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else {
      tree[path] = entry.is_directory() ? "folder" : ReadFile(path);
    }
  }
  return tree;
}

// The tool in a temporary folder of its own, with the game installed in another and the
// registry in a third. Boxes answer from a script; the engine's start, the readme and the
// message processing between two files are recorded.
class MurekupTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::EnsureQtApplication(); }

  MurekupTest() {
    // The registry points the Software\Maker\Game key at the install folder, update.ini names that
    // key with the title, version and script the log shows, and a save file checks that updates
    // leave other game files alone. No update.lst is written here, so a test that never calls
    // WriteUpdate gets the missing-list case.
    WriteFile(config_ / "murek/registry.ini",
              "[Software\\Maker\\Game]\r\nPath=" + install_.Path() + "\r\n");
    WriteFile(tool_ / "data/update.ini",
              "[UPDATE]\r\nTITLE=サンプル\r\nVERSION=1.10\r\nREG=Software\\Maker\\Game\r\n"
              "SCRIPT=maker\r\n");
    WriteFile(install_ / "murek/save/001.sav", "slot");
  }
  ~MurekupTest() override {
    // No test leaves the busy pointer behind for the next one.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }

  // update.lst with `lines`, each file of them under "update\" holding its own name.
  void WriteUpdate(const Lines& lines) {
    // The list keeps the Windows spelling while the file under update/ uses '/'; each file holds
    // "new " and its line, so "murek\START.qsn" is written to update/murek/START.qsn holding "new
    // murek\START.qsn". An empty line goes into the list but gets no file.
    std::string list;
    for (const std::string& line : lines) {
      list += line + "\r\n";
      std::string native = line;
      std::replace(native.begin(), native.end(), '\\', '/');
      if (!line.empty()) WriteFile(tool_ / ("update/" + native), "new " + line);
    }
    WriteFile(tool_ / "data/update.lst", list);
  }

  std::unique_ptr<Tmurekup> MakeForm() {
    // Opener callbacks are stored rather than called, so each test decides when and how every
    // opener ends. FormCreate runs here, so every check on a made form sees the startup reading of
    // the list, update.ini and the registry.
    auto form = std::make_unique<Tmurekup>(
        UpdatePlatform{platform::MakeProgramFolder(tool_.Path()), boxes_,
                       [this](const std::string& program, const std::string& folder) {
                         started_.push_back(program + " in " + folder);
                         // The start is recorded before the throw, so a failing start still shows
                         // in started_.
                         if (startFails_) throw platform::FileError("Cannot start program");
                       },
                       [this](const std::string& path, std::function<void(bool)> done) {
                         opened_.push_back(path);
                         openers_.push_back(std::move(done));
                       },
                       [this] {
                         ++processed_;
                         // The hook runs after processed_ counts this pump, so it sees the count
                         // including the current one: 1 before the first file, 2 before the
                         // second.
                         if (whileCopying_) whileCopying_();
                       },
                       [this] { return closeRequested_(); }});
    form->FormCreate();
    return form;
  }

  static Lines LogOf(const Tmurekup& form) {
    // An empty memo gives no lines rather than one empty line; otherwise the text is split on '\n'
    // and the piece after the last one is kept as the final line.
    const std::string text = platform::QStringToCp932(form.memo1->toPlainText()).bytes;
    if (text.empty()) return {};
    Lines lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
  }

  static Lines Tail(const Lines& lines, std::size_t count) {
    // `count` is clamped to the size, so asking for more lines than the log has returns all of
    // them.
    return Lines(lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())),
                 lines.end());
  }

  // Ends the openers still running, as the event loop tells of their ends: `opened` false when
  // they found no program for their files. Returns how many there were.
  std::size_t EndOpeners(bool opened) {
    // openers_ is emptied before any callback runs, so one that starts another opener adds to a
    // fresh list that this pass does not end.
    const std::vector<std::function<void(bool)>> ending = std::exchange(openers_, {});
    for (const auto& done : ending) done(opened);
    return ending.size();
  }

  Lines BoxTexts() const {
    Lines texts;
    for (const auto& box : boxes_.shown) texts.push_back(box.text);
    return texts;
  }

  static void ExpectReady(const Tmurekup& form) {
    // The state between runs: update enabled, stop disabled, readme and close enabled, and no busy
    // cursor left over.
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_TRUE(form.BitBtn1->isEnabled());
    EXPECT_TRUE(form.Button2->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }

  const TempDir tool_;
  const TempDir install_;
  const TempDir config_;
  // Members are built in declaration order, so each ScopedEnv follows the TempDir whose path it
  // uses, and both variables are set before the constructor body writes the registry.
  const test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.Path().c_str()};
  // Where the readme's copy for the desktop goes.
  const TempDir runtime_;
  const test::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.Path().c_str()};
  // Where the readme's UTF-8 copy is expected while XDG_RUNTIME_DIR is runtime_.
  const std::string readmeCopy_ = runtime_ / "murek/update-readme.txt";
  test::ScriptedMessageBoxes boxes_;
  Lines started_;
  Lines opened_;
  int processed_ = 0;
  std::function<void()> whileCopying_;
  // By default no close is requested, so a run goes on unless a test sets its own query.
  std::function<bool()> closeRequested_ = [] { return false; };
  bool startFails_ = false;
  std::vector<std::function<void(bool)>> openers_;
};

TEST_F(MurekupTest, MissingListEndsTheProgramWithANotice) {
  // Without update.lst the form asks to terminate after a single box naming the list's path; the
  // box shows a Warning icon while its beep is Error.
  const auto form = MakeForm();
  EXPECT_TRUE(form->TerminateRequested());
  EXPECT_EQ(boxes_.beeps, std::vector<BoxIcon>{BoxIcon::Error});
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, tool_.Path() + "data/update.lst\n\rファイルが参照できません。");
  EXPECT_EQ(boxes_.shown[0].icon, BoxIcon::Warning);
  EXPECT_EQ(boxes_.shown[0].buttons, BoxButtons::Ok);
}

TEST_F(MurekupTest, FoundGameIsShownWithTheNineLinesAndUpdateEnabled) {
  WriteUpdate({"a.txt", "b.txt"});
  // With the game found, the gauge's maximum is the number of listed files and Edit1 shows the
  // registry's Path, which keeps install_'s trailing '/'.
  const auto form = MakeForm();
  EXPECT_FALSE(form->TerminateRequested());
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(form->FileList, (Lines{"a.txt", "b.txt"}));
  EXPECT_EQ(form->Gauge->maximum(), 2);
  EXPECT_EQ(form->Gauge->value(), 0);
  EXPECT_EQ(form->UpdateInstalled, 1);
  EXPECT_EQ(platform::QStringToCp932(form->Edit1->text()).bytes, install_.Path());
  EXPECT_EQ(LogOf(*form), (Lines{"サンプル [ 1.10 ] ", "コピー元", tool_.Path() + "update\\",
                                 "コピー先", install_.Path(), "", "This Script from [ maker ]", "",
                                 "---------------------- アップデート準備 OK です."}));
  ExpectReady(*form);
}

TEST_F(MurekupTest, WithoutTheGameOnlyTheReadmeAndTheEndAct) {
  WriteUpdate({"a.txt"});
  WriteFile(tool_ / "README.TXT", "read me");
  // Each case breaks the search for the game another way and runs on the same fixture after the
  // earlier ones, so it also keeps their changes; in all of them the update stays disabled, the
  // log empty, and the readme still opens through its copy.
  const struct {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"no registry file", [&] { std::filesystem::remove(config_ / "murek/registry.ini"); }},
      {"another key",
       [&] {
         WriteFile(config_ / "murek/registry.ini", "[Software\\Maker\\Other]\r\nPath=/\r\n");
       }},
      {"key without Path",
       [&] { WriteFile(config_ / "murek/registry.ini", "[Software\\Maker\\Game]\r\nX=1\r\n"); }},
      {"relative Path",
       [&] { WriteFile(config_ / "murek/registry.ini", "[Software\\Maker\\Game]\r\nPath=g\r\n"); }},
      {"no update.ini, so the key ***",
       [&] { std::filesystem::remove(tool_ / "data/update.ini"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    opened_.clear();
    const auto form = MakeForm();
    EXPECT_FALSE(form->TerminateRequested());
    EXPECT_EQ(form->UpdateInstalled, 0);
    EXPECT_EQ(platform::QStringToCp932(form->Edit1->text()).bytes,
              "ゲームがインストールされていません.");
    EXPECT_EQ(LogOf(*form), Lines{});
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_FALSE(form->Button3->isEnabled());
    form->BitBtn1->click();
    EXPECT_EQ(opened_, Lines{readmeCopy_});
    EXPECT_EQ(ReadFile(readmeCopy_), "read me");
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

// Where the desktop's opener ends without a program that opens a text file, the player is
// told where the readme is, to open it himself; a readme that is not there is passed over. The
// window goes on meanwhile: the box comes when the opener has ended.
TEST_F(MurekupTest, AReadmeNoProgramOpensIsShownByItsPlace) {
  WriteUpdate({"a.txt"});
  const std::string readme = tool_ / "readme.txt";
  const struct {
    const char* what;
    bool there;
    bool opens;
    bool told;
  } cases[] = {
      {"opened", true, true, false},
      {"no program opens it", true, false, true},
      {"not there", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.there) WriteFile(readme, "read me");
    if (!c.there) std::filesystem::remove(readme);
    boxes_.shown.clear();
    boxes_.beeps.clear();
    opened_.clear();
    const auto form = MakeForm();
    form->BitBtn1->click();
    // A readme that is there is opened through its copy; a missing one is handed to the opener by
    // its own path, and that opener ending with false shows nothing.
    EXPECT_EQ(opened_, Lines{c.there ? readmeCopy_ : readme});
    EXPECT_TRUE(boxes_.shown.empty()) << "while the opener runs";
    // Each click starts exactly one opener, and any box waits until it has ended.
    EXPECT_EQ(EndOpeners(c.opens), 1u);
    if (!c.told) {
      EXPECT_TRUE(boxes_.shown.empty());
      continue;
    }
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text,
              "readme.txt を開くプログラムが見つかりません。\n\r"
              "次のファイルをテキストエディタなどで開いてお読み下さい。\n\r" +
                  readmeCopy_);
    EXPECT_EQ(boxes_.shown[0].icon, BoxIcon::Information);
    EXPECT_EQ(boxes_.shown[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(boxes_.beeps, std::vector<BoxIcon>{BoxIcon::Information});
  }
}

TEST_F(MurekupTest, TheReadmeBoxNamesItsCopyAsTheDiskSpellsIt) {
  WriteUpdate({"a.txt"});
  WriteFile(tool_ / "readme.txt", "read me");
  // The runtime folder gets a name outside ASCII, written as UTF-8 bytes; the box text is
  // converted back to UTF-8 for the comparison, so the path must come through the CP932 box
  // spelled as it is on disk.
  const std::string runtime = runtime_ / test::Utf8(u8"caf\u00E9");
  std::filesystem::create_directories(runtime);
  const test::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.c_str());
  const auto form = MakeForm();
  form->BitBtn1->click();
  EXPECT_EQ(EndOpeners(false), 1u);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(platform::Cp932ToUtf8(boxes_.shown[0].text),
            platform::Cp932ToUtf8("readme.txt を開くプログラムが見つかりません。\n\r"
                                  "次のファイルをテキストエディタなどで開いてお読み下さい。\n\r") +
                runtime + "/murek/update-readme.txt");
}

TEST_F(MurekupTest, AnOpenerThatEndsAfterTheWindowShowsNothing) {
  WriteUpdate({"a.txt"});
  WriteFile(tool_ / "readme.txt", "read me");
  // The form is a temporary destroyed at the end of this statement, so its opener ends after the
  // window is gone.
  MakeForm()->BitBtn1->click();
  EXPECT_EQ(EndOpeners(false), 1u);
  EXPECT_TRUE(boxes_.shown.empty());
}

// The readme comes in CP932, which the desktop's programs misread: they get a UTF-8 copy in
// the user's runtime folder, else the cache folder, and the update's file stays as it is.
TEST_F(MurekupTest, TheReadmeOpensAsAUtf8Copy) {
  WriteUpdate({"a.txt"});
  const std::string cp932 = "お読み下さい\r\n\x83\x5C\x81\x60\r\n";
  const std::string utf8 = test::Utf8(u8"お読み下さい\r\nソ\uFF5E\r\n");
  WriteFile(tool_ / "readme.txt", cp932);
  const TempDir home;
  const TempDir cache;
  // A new account's.
  const std::string newCache = cache / "new";
  // Each case sets or, with nullptr, unsets XDG_RUNTIME_DIR and XDG_CACHE_HOME and names where the
  // copy is expected: an absolute runtime folder, else the cache home, made when missing, else
  // HOME's .cache; a relative runtime folder is passed over. A runtime folder that cannot be
  // written gets no fallback here: the readme itself is opened and standard error says so.
  const struct {
    const char* where;
    const char* runtime;
    const char* cacheHome;
    std::string copy;  // empty: no copy, the readme itself is opened
  } cases[] = {
      {"runtime folder", runtime_.Path().c_str(), cache.Path().c_str(), readmeCopy_},
      {"cache folder", nullptr, cache.Path().c_str(), cache / "murek/update-readme.txt"},
      {"relative runtime folder, cache folder", "run", cache.Path().c_str(),
       cache / "murek/update-readme.txt"},
      {"a cache folder not made yet", nullptr, newCache.c_str(),
       newCache + "/murek/update-readme.txt"},
      {"the home's cache folder", nullptr, nullptr, home / ".cache/murek/update-readme.txt"},
      {"a runtime folder that cannot be written", "/proc", nullptr, ""},
  };
  // HOME is set for every case so the home's cache lands in a temporary folder.
  const test::ScopedEnv homeEnv("HOME", home.Path().c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const test::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
    const test::ScopedEnv cacheHome("XDG_CACHE_HOME", c.cacheHome);
    opened_.clear();
    const auto form = MakeForm();
    // Standard error is captured around the click only; a copy that succeeds must print nothing.
    testing::internal::CaptureStderr();
    form->BitBtn1->click();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(tool_ / "readme.txt"), cp932);
    if (c.copy.empty()) {
      EXPECT_EQ(opened_, Lines{tool_ / "readme.txt"});
      EXPECT_NE(said.find("the readme is opened as it is"), std::string::npos) << said;
      continue;
    }
    EXPECT_EQ(opened_, Lines{c.copy});
    EXPECT_EQ(ReadFile(c.copy), utf8);
    EXPECT_EQ(said, "");
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(MurekupTest, UpdateCopiesEveryFileInOrderAndOffersTheEngine) {
  // The list spells murek\START.qsn while the game has murek/start.qsn, and the check below
  // expects the existing file to get the new content; murek\new is a folder the game lacks.
  WriteUpdate({"murek\\START.qsn", "murek\\new\\bg.png", "readme.txt"});
  WriteFile(install_ / "murek/start.qsn", "old");
  const auto form = MakeForm();
  Lines copiedAtEachStep;
  whileCopying_ = [&] {
    EXPECT_FALSE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_TRUE(form->BitBtn1->isEnabled());
    EXPECT_TRUE(form->Button2->isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    copiedAtEachStep.push_back(std::to_string(form->Gauge->value()));
  };
  // Yes to the update question, No to starting the game once it is done.
  boxes_.answers = {BoxAnswer::Yes, BoxAnswer::No};
  form->Button1->click();

  EXPECT_EQ(BoxTexts(), (Lines{kUpdateQuestion, kDoneQuestion}));
  EXPECT_EQ(boxes_.beeps, (std::vector<BoxIcon>{BoxIcon::Question, BoxIcon::Information}));
  EXPECT_EQ(boxes_.shown[0].buttons, BoxButtons::YesNo);
  EXPECT_EQ(boxes_.shown[1].buttons, BoxButtons::YesNo);
  EXPECT_EQ(processed_, 3) << "messages served before each file";
  // At the pumps before the first, second and third file the gauge reads 0, 0 and 1; only after
  // the run does it reach 3.
  EXPECT_EQ(copiedAtEachStep, (Lines{"0", "0", "1"}));
  EXPECT_EQ(ReadFile(install_ / "murek/start.qsn"), "new murek\\START.qsn");
  EXPECT_EQ(ReadFile(install_ / "murek/new/bg.png"), "new murek\\new\\bg.png");
  EXPECT_EQ(ReadFile(install_ / "readme.txt"), "new readme.txt");
  EXPECT_EQ(ReadFile(install_ / "murek/save/001.sav"), "slot");
  EXPECT_EQ(Tail(LogOf(*form), 5),
            (Lines{"■ アップデート開始", "コピー : murek\\START.qsn", "コピー : murek\\new\\bg.png",
                   "コピー : readme.txt", "■終了しました."}));
  EXPECT_EQ(form->Gauge->value(), 3);
  ExpectReady(*form);
  EXPECT_TRUE(started_.empty());
}

TEST_F(MurekupTest, EmptyListStillAsksAndLogsBothEnds) {
  WriteUpdate({});
  const auto form = MakeForm();
  // An empty list still asks both questions and logs the start and end lines, and the gauge never
  // moves.
  boxes_.answers = {BoxAnswer::Yes, BoxAnswer::No};
  form->Button1->click();
  EXPECT_EQ(BoxTexts(), (Lines{kUpdateQuestion, kDoneQuestion}));
  EXPECT_EQ(Tail(LogOf(*form), 2), (Lines{"■ アップデート開始", "■終了しました."}));
  EXPECT_EQ(form->Gauge->value(), form->Gauge->minimum()) << "the gauge stays empty";
  ExpectReady(*form);
}

TEST_F(MurekupTest, NoToTheUpdateQuestionCopiesNothing) {
  WriteUpdate({"a.txt"});
  const auto form = MakeForm();
  // No to the first question leaves the log exactly as it was, without even the start line.
  const Lines before = LogOf(*form);
  boxes_.answers = {BoxAnswer::No};
  form->Button1->click();
  EXPECT_EQ(BoxTexts(), Lines{kUpdateQuestion});
  EXPECT_FALSE(Exists(install_ / "a.txt"));
  EXPECT_EQ(LogOf(*form), before);
  ExpectReady(*form);
}

TEST_F(MurekupTest, YesStartsTheInstalledEngineInItsFolderAndCloses) {
  WriteUpdate({"a.txt"});
  WriteFile(install_ / "MUREK.BIN", "");
  // A start that succeeds and one that throws: either way the installed engine is started in the
  // install folder, no box follows the two questions and the shown window is hidden.
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "engine cannot start" : "engine starts");
    started_.clear();
    boxes_.shown.clear();
    startFails_ = fails;
    const auto form = MakeForm();
    form->show();
    boxes_.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
    form->Button1->click();
    EXPECT_EQ(started_, Lines{install_ / "MUREK.BIN in " + install_.Path()});
    EXPECT_EQ(BoxTexts(), (Lines{kUpdateQuestion, kDoneQuestion})) << "no message either way";
    EXPECT_FALSE(form->isVisible());
  }
}

TEST_F(MurekupTest, StoppingAfterTheThirdOfFiveKeepsThoseAndANewRunStartsAgain) {
  const Lines files = {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"};
  WriteUpdate(files);
  const auto form = MakeForm();
  whileCopying_ = [&] {
    // The hook clicks Stop at the fourth pump, before 4.txt, so three files are kept. The answers
    // are Yes to update and Yes to stopping, and the stopped notice follows with a Warning icon
    // while its beep is Error.
    if (processed_ == 4) form->Button3->click();
  };
  boxes_.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
  form->Button1->click();

  EXPECT_EQ(BoxTexts(), (Lines{kUpdateQuestion, "アップデートを中止しますか?", kStoppedNotice}));
  EXPECT_EQ(boxes_.shown[2].icon, BoxIcon::Warning);
  EXPECT_EQ(boxes_.beeps,
            (std::vector<BoxIcon>{BoxIcon::Question, BoxIcon::Question, BoxIcon::Error}));
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(Exists(install_ / files[i]), i < 3) << files[i];
  }
  EXPECT_EQ(Tail(LogOf(*form), 2), (Lines{"コピー : 3.txt", "!!! アップデート中止"}));
  // After the stop the gauge is back at 0 and AbortRequested is cleared, so the next run starts
  // clean.
  EXPECT_EQ(form->Gauge->value(), 0);
  EXPECT_EQ(form->AbortRequested, 0);
  ExpectReady(*form);

  // The next run copies the whole list again, from its first line.
  WriteFile(install_ / "1.txt", "changed since");
  // With the hook cleared the second run is not disturbed; 1.txt was changed first so the check
  // shows it is copied again, not skipped.
  whileCopying_ = nullptr;
  boxes_.answers = {BoxAnswer::Yes, BoxAnswer::No};
  form->Button1->click();
  for (const std::string& file : files) EXPECT_EQ(ReadFile(install_ / file), "new " + file);
  EXPECT_EQ(Tail(LogOf(*form), 1), Lines{"■終了しました."});
}

TEST_F(MurekupTest, NoToTheStopQuestionGoesOn) {
  WriteUpdate({"1.txt", "2.txt"});
  const auto form = MakeForm();
  whileCopying_ = [&] {
    // Stop is clicked at the second pump and answered No, so the run copies 2.txt and ends with
    // the done question.
    if (processed_ == 2) form->Button3->click();
  };
  boxes_.answers = {BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::No};
  form->Button1->click();
  EXPECT_EQ(BoxTexts(), (Lines{kUpdateQuestion, "アップデートを中止しますか?", kDoneQuestion}));
  EXPECT_TRUE(Exists(install_ / "2.txt"));
  EXPECT_EQ(form->AbortRequested, 0);
}

TEST_F(MurekupTest, AFailedCopyEndsTheRunWithTheErrorAndLeavesTheRestUntouched) {
  // update/sub is a folder with a file in it, so the "sub\" line names a folder that exists.
  WriteFile(tool_ / "update/sub/inside", "");
  const struct {
    const char* name;
    std::string failing;
  } cases[] = {
      {"missing in update", "missing.txt"}, {"blank line", ""},           {"folder name", "sub\\"},
      {"climbing out", "..\\outside.txt"},  {"absolute", "/outside.txt"},
  };
  // Each case puts one bad line third, between good ones: 1.txt and 2.txt are copied, the failure
  // box is shown, and 3.txt and everything outside the install folder are left alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // install_ / "" is the folder's path with its trailing '/', so the game folder is emptied and
    // made again for each case.
    std::filesystem::remove_all(install_ / "");
    std::filesystem::create_directories(install_ / "");
    // outside.txt exists beside the update folder, so a line that climbs out would find a file;
    // the check on ../outside.txt shows nothing was written outside.
    WriteFile(tool_ / "outside.txt", "");
    WriteFile(tool_ / "data/update.lst", "1.txt\r\n2.txt\r\n" + c.failing + "\r\n3.txt\r\n");
    for (const char* file : {"1.txt", "2.txt", "3.txt"}) {
      WriteFile(tool_ / (std::string("update/") + file), file);
    }
    boxes_.shown.clear();
    const auto form = MakeForm();
    boxes_.answers = {BoxAnswer::Yes};
    form->Button1->click();
    ASSERT_EQ(BoxTexts(), (Lines{kUpdateQuestion, std::string(kCopyFailed)}));
    EXPECT_EQ(boxes_.shown[1].icon, BoxIcon::Error);
    EXPECT_TRUE(Exists(install_ / "1.txt"));
    EXPECT_TRUE(Exists(install_ / "2.txt"));
    EXPECT_FALSE(Exists(install_ / "3.txt"));
    EXPECT_FALSE(Exists(install_ / "../outside.txt"));
    // The log ends with 2.txt, so the failing line adds nothing to it.
    EXPECT_EQ(Tail(LogOf(*form), 1), Lines{"コピー : 2.txt"});
    ExpectReady(*form);
  }
}

// The player's box says what the system says whatever the cause; standard error says, in
// UTF-8, which line failed and why.
TEST_F(MurekupTest, StandardErrorNamesTheLineAndTheCause) {
  const TempDir outside;
  WriteFile(outside / "passwd", "secret");
  WriteFile(tool_ / "update/game/a.txt", "new");
  std::filesystem::create_directories(install_ / "game");
  // Each case fails a one-line list another way, and the cases run in order on the same fixture,
  // so earlier arrangements stay in place.
  const struct {
    const char* what;
    std::string line;
    std::function<void()> arrange;
    std::string readOnly;  // a folder of the game the copy cannot write to
    std::string cause;
  } cases[] = {
      {"a link", "murek\\passwd",
       [&] {
         std::filesystem::create_directories(tool_ / "update/murek");
         // The update's link points at a file outside both folders, which must not be copied.
         std::filesystem::create_symlink(outside / "passwd", tool_ / "update/murek/passwd");
       },
       "",
       "Cannot copy \"" + tool_ / "update/murek/passwd" + "\". A link is no file of the update."},
      {"missing in the update", "murek\\missing.txt", [] {}, "",
       "Cannot open file \"" + tool_ / "update/murek/missing.txt" +
           "\". No such file or directory"},
      {"a folder that cannot be written", "game\\a.txt", [] {}, "game",
       "Cannot write file \"" + install_ / "game/a.txt" + "\". Permission denied (create)"},
      {"a link leading nowhere", "game\\gone\\a.txt",
       [&] {
         WriteFile(tool_ / "update/game/gone/a.txt", "new");
         // The file exists in the update, but game/gone in the install is a link to a folder that
         // does not exist.
         std::filesystem::create_directory_symlink(install_ / "none", install_ / "game/gone");
       },
       "",
       "Cannot copy \"" + install_ / "game/gone/a.txt" +
           "\". A folder on the way is a link that leads nowhere."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    WriteFile(tool_ / "data/update.lst", c.line + "\r\n");
    std::optional<test::ReadOnlyFolder> readOnly;
    // Emplaced before the form is made and the button clicked, so the folder is read-only during
    // the copy; leaving the iteration restores its mode and the thread's capability.
    if (!c.readOnly.empty()) readOnly.emplace(install_ / c.readOnly);
    boxes_.shown.clear();
    const auto form = MakeForm();
    boxes_.answers = {BoxAnswer::Yes};
    testing::internal::CaptureStderr();
    form->Button1->click();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "murekupdate: " + test::Utf8(u8"ファイルのコピーに失敗しました。 ") + c.line + ": " +
                  c.cause + "\n");
    EXPECT_EQ(BoxTexts(), (Lines{kUpdateQuestion, std::string(kCopyFailed)}));
  }
}

// A line Windows reads as a file inside both folders is copied, ".", ".." and doubled
// separators folded as Windows folds them; whatever else is refused, standard error naming
// the cause and showing the line's control bytes escaped.
TEST_F(MurekupTest, LinesAreReadAsWindowsReadsThemAndEachRefusalNamesItsCause) {
  const std::string noFile = "It names no file inside the update's folder and the game's. ";
  // Accepted spellings fold ".", "..", doubled separators and '/', and drop a trailing dot and
  // space, as in "murek/./words.kwl. "; refused lines name their cause after noFile, with control
  // bytes escaped in the shown line.
  const struct {
    std::string line;
    std::string shown;  // the line on standard error
    std::string cause;  // empty: the line copies murek\words.kwl
  } cases[] = {
      {"murek\\..\\murek\\words.kwl", "", ""},
      {".\\murek\\words.kwl", "", ""},
      {"murek\\.\\words.kwl", "", ""},
      {"murek\\\\words.kwl", "", ""},
      {"murek/./words.kwl. ", "", ""},
      {"murek\\..\\..\\words.kwl", "", "Its \"..\" climbs out of the folder."},
      {"..\\murek\\words.kwl", "", "Its \"..\" climbs out of the folder."},
      {"\\murek\\words.kwl", "", "It is an absolute path."},
      {"/murek/words.kwl", "", "It is an absolute path."},
      {"C:\\murek\\words.kwl", "", "It is a drive path."},
      {"murek\\..", "", "It names a folder, not a file."},
      {"murek\\", "", "It names a folder, not a file."},
      {"", "", "It is blank: it names the folder itself, not a file."},
      {"murek\\a<b.kwl", "", "It holds '<', which Windows refuses in a file name."},
      {"murek\\a?b.kwl", "", "It holds '?', which Windows refuses in a file name."},
      {"murek\\a\tb.kwl", "murek\\a\\x09b.kwl",
       "It holds the control character \\x09, which Windows refuses in a file name."},
      {"murek\\a\x01\x1F.kwl", "murek\\a\\x01\\x1F.kwl",
       "It holds the control character \\x01, which Windows refuses in a file name."},
  };
  // One update file: every accepted line must overwrite murek/words.kwl in the game, every refused
  // one must leave "old words".
  WriteFile(tool_ / "update/murek/words.kwl", "new words");
  for (const auto& c : cases) {
    // Lines with control bytes are traced by their escaped form.
    SCOPED_TRACE(c.shown.empty() ? c.line : c.shown);
    WriteFile(install_ / "murek/words.kwl", "old words");
    WriteFile(tool_ / "data/update.lst", c.line + "\r\n");
    boxes_.shown.clear();
    const auto form = MakeForm();
    boxes_.answers = {BoxAnswer::Yes, BoxAnswer::No};
    testing::internal::CaptureStderr();
    form->Button1->click();
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.cause.empty()) {
      EXPECT_EQ(said, "");
      EXPECT_EQ(BoxTexts(), (Lines{kUpdateQuestion, kDoneQuestion}));
      EXPECT_EQ(ReadFile(install_ / "murek/words.kwl"), "new words");
      continue;
    }
    EXPECT_EQ(said, "murekupdate: " + test::Utf8(u8"ファイルのコピーに失敗しました。 ") +
                        (c.shown.empty() ? c.line : c.shown) + ": " + noFile + c.cause + "\n");
    EXPECT_EQ(BoxTexts(), (Lines{kUpdateQuestion, std::string(kCopyFailed)}));
    EXPECT_EQ(ReadFile(install_ / "murek/words.kwl"), "old words");
  }
  // A line that climbed out of the update would land beside the install folder.
  EXPECT_FALSE(Exists(install_ / "../words.kwl")) << "nothing climbed out";
}

// Windows allows DEL in a name.
TEST_F(MurekupTest, ADelInANameIsCopied) {
  // DEL is 0x7F, unlike the bytes below 0x20 that are refused above, so this name is copied.
  WriteUpdate({"murek\\a\x7F.txt"});
  const auto form = MakeForm();
  boxes_.answers = {BoxAnswer::Yes, BoxAnswer::No};
  form->Button1->click();
  EXPECT_EQ(BoxTexts(), (Lines{kUpdateQuestion, kDoneQuestion}));
  EXPECT_EQ(ReadFile(install_ / "murek/a\x7F.txt"), "new murek\\a\x7F.txt");
}

// A signal in the middle of a file stops its copy between two pieces: the partial file goes,
// each installed file is old or new, no box is shown, and the window closes.
TEST_F(MurekupTest, ASignalMidFileStopsTheCopyAndLeavesEachFileOldOrNew) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    std::filesystem::remove_all(install_ / "");
    std::filesystem::create_directories(install_ / "");
    WriteUpdate({"1.txt", "big.dat", "3.txt"});
    const std::string big(5 << 16, 'n');  // five pieces of the copy
    WriteFile(tool_ / "update/big.dat", big);
    WriteFile(install_ / "big.dat", "old big");
    int asked = 0;
    // Asked once for 1.txt, then after each piece of big.dat: the signal comes after its second.
    closeRequested_ = [&] {
      // raise runs the signal on this thread before it returns, so Requested in this same call
      // already reports the close, after the second piece of big.dat.
      if (++asked == 3) raise(signal);
      return platform::CloseSignals::Requested();
    };
    boxes_.shown.clear();
    const auto form = MakeForm();
    form->show();
    bool closed = false;
    // The close handler is set up after the form is made and before the click; WaitFor below runs
    // events until the handler has set `closed`.
    const platform::CloseSignals closeSignals([&] {
      closed = true;
      form->CloseOnSignal();
    });
    boxes_.answers = {BoxAnswer::Yes};
    testing::internal::CaptureStderr();
    form->Button1->click();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(asked, 3) << "stopped at the first piece after the signal";
    EXPECT_EQ(ReadFile(install_ / "1.txt"), "new 1.txt");
    // big.dat keeps its old content and no partial file lies beside it, so a stopped copy never
    // leaves a half-written file in the game.
    EXPECT_EQ(ReadFile(install_ / "big.dat"), "old big");
    EXPECT_EQ(test::Entries(install_.Path()), (Lines{"1.txt", "big.dat"}))
        << "no partial file, nothing after it";
    EXPECT_EQ(BoxTexts(), Lines{kUpdateQuestion});
    EXPECT_TRUE(test::WaitFor([&] { return closed; }));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(started_.empty());
  }
}

// The game moved, removed or replaced while the window is open, before the first file or
// between two: from then on nothing is written, neither at the old place nor in the game
// wherever it went, and the failure box names the folder.
TEST_F(MurekupTest, AnInstallFolderGoneSinceTheWindowOpenedGetsNothing) {
  const std::string game = install_ / "a/b/game/";
  // `game` ends with '/' as the registry holds it; gameFolder is the same place without it, for
  // the calls that rename or replace it.
  const std::string gameFolder = install_ / "a/b/game";
  const std::string old = install_ / "a/b/old";
  WriteFile(config_ / "murek/registry.ini", "[Software\\Maker\\Game]\r\nPath=" + game + "\r\n");
  WriteUpdate({"murek\\words.kwl", "murek\\omake\\omake.txt"});
  // Renaming a folder two levels up moves the game without touching anything inside it.
  const auto moveAway = [&] { std::filesystem::rename(install_ / "a", install_ / "moved"); };
  const struct {
    const char* what;
    int beforeFile;  // the file, counted from 1, before which it happens
    std::function<void()> arrange;
    std::string foundGame;  // where the game found at the start is then; empty when removed
  } cases[] = {
      {"a folder above moved away", 1, moveAway, install_ / "moved/b/game/"},
      {"removed", 1, [&] { std::filesystem::remove_all(gameFolder); }, ""},
      {"replaced by a new folder of its name", 1,
       [&] {
         std::filesystem::rename(gameFolder, old);
         std::filesystem::create_directory(gameFolder);
       },
       old + "/"},
      {"replaced by a link to another folder", 1,
       [&] {
         std::filesystem::rename(gameFolder, old);
         std::filesystem::create_directory(install_ / "other");
         std::filesystem::create_directory_symlink(install_ / "other", gameFolder);
       },
       old + "/"},
      {"a folder above moved away after the first file", 2, moveAway, install_ / "moved/b/game/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(install_ / "");
    std::filesystem::create_directories(install_ / "");
    WriteFile(game + "murek/words.kwl", "old words");
    const auto form = MakeForm();
    // Reset after FormCreate, so beforeFile counts the run's pumps: 1 is before the first file, 2
    // between the first and the second.
    processed_ = 0;
    std::map<std::string, std::string> arranged;
    whileCopying_ = [&] {
      if (processed_ != c.beforeFile) return;
      c.arrange();
      // The tree is taken right after the change, and the check below needs it unchanged at the
      // end of the run.
      arranged = Tree(install_.Path());
    };
    boxes_.shown.clear();
    boxes_.answers = {BoxAnswer::Yes, BoxAnswer::No};
    testing::internal::CaptureStderr();
    form->Button1->click();
    const std::string said = testing::internal::GetCapturedStderr();
    // The failure box names the folder as the registry gave it, with its trailing '/'.
    EXPECT_EQ(BoxTexts(),
              (Lines{kUpdateQuestion,
                     std::string(kCopyFailed) + "\n\r" + game +
                         "\n\r理由 : インストール先のフォルダが移動または削除されました。"}));
    ASSERT_EQ(boxes_.shown.size(), 2u);
    EXPECT_EQ(boxes_.shown[1].icon, BoxIcon::Error);
    EXPECT_NE(said.find("\"" + game + "\""), std::string::npos) << said;
    EXPECT_EQ(Tree(install_.Path()), arranged) << "written after";
    // Where the game still exists, its words.kwl is untouched when the change came first and holds
    // the new content when it came after the first copy.
    if (!c.foundGame.empty()) {
      EXPECT_EQ(ReadFile(c.foundGame + "murek/words.kwl"),
                c.beforeFile == 1 ? "old words" : "new murek\\words.kwl");
    }
    // The log ends at the start line or the first copy, so the refused file logs nothing.
    EXPECT_EQ(Tail(LogOf(*form), 1),
              Lines{c.beforeFile == 1 ? "■ アップデート開始" : "コピー : murek\\words.kwl"});
    ExpectReady(*form);
  }
}

TEST_F(MurekupTest, AFailingFirstFileLeavesTheStartLineLast) {
  WriteFile(tool_ / "data/update.lst", "missing.txt\r\n");
  const auto form = MakeForm();
  boxes_.answers = {BoxAnswer::Yes};
  form->Button1->click();
  EXPECT_EQ(BoxTexts(), (Lines{kUpdateQuestion, std::string(kCopyFailed)}));
  // A file that fails logs no copy line, so the start line stays last.
  EXPECT_EQ(Tail(LogOf(*form), 1), Lines{"■ アップデート開始"});
  ExpectReady(*form);
}

TEST_F(MurekupTest, ClosingDuringARunStopsItBeforeTheNextFileWithoutAWord) {
  WriteUpdate({"1.txt", "2.txt", "3.txt"});
  const auto form = MakeForm();
  form->show();
  whileCopying_ = [&] {
    // Close is clicked at the second pump, before 2.txt: the run stops with 1.txt copied, no box
    // after the question, the window hidden and nothing started.
    if (processed_ == 2) form->Button2->click();
  };
  boxes_.answers = {BoxAnswer::Yes};
  form->Button1->click();
  EXPECT_EQ(BoxTexts(), Lines{kUpdateQuestion});
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(ReadFile(install_ / "1.txt"), "new 1.txt");
  EXPECT_FALSE(Exists(install_ / "2.txt"));
  EXPECT_TRUE(started_.empty());
}

}  // namespace
}  // namespace murek
