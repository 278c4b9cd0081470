/*
 * Tests for TMainform covering start-up, the timed idle loop, error boxes, handling of a missing
 * or damaged font sheet, the empty window left when the font maker cannot start, and shut-down.
 * Each test drives the form through a test::EngineHarness. The harness holds the clock, the
 * program files and a scripted font maker, and it records every message box, wave event and
 * program run. Start or Create builds the form, and Tick moves the clock forward and runs one idle
 * pass. The assertions read these records together with the form's public fields.
 */
#include "engine/core/main_u.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <utility>

#include "engine/core/loop_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/sely_u.h"
#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "engine/display/kotodama_u.h"
#include "media/picture_writers.h"
#include "media/scramble.h"
#include "platform/desktop/frame_widget.h"
#include "platform/files.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;
using testing::ElementsAre;

// ErrorText holds this text right after start-up, before any error is set, and an exception in a
// tick still shows it under code 0.
constexpr std::string_view kNoError = "エラーの所載が設定されていません";

class MainformTest : public testing::Test {
 protected:
  // Uses back(), so callers first assert that at least one box was shown.
  const test::ScriptedMessageBoxes::Box& LastBox() const { return engine_.boxes.shown.back(); }
  // Builds the error box's text: the code, two "\n\r" pairs, then the message. For example,
  // ErrorBoxText(204, "x") gives "err_no 204\n\r\n\rx".
  std::string ErrorBoxText(int code, std::string_view text) const {
    return "err_no " + std::to_string(code) + "\n\r\n\r" + std::string(text);
  }

  // Each test gets a fresh harness. Tests that need several starts build their own local ones.
  test::EngineHarness engine_;
};

TEST_F(MainformTest, StartUpCreatesTheObjectsAndArmsTheLoop) {
  TMainform& form = engine_.Start();
  EXPECT_TRUE(form.Running);
  EXPECT_EQ(form.Phase, TMainform::kPhaseScreenSettings);
  EXPECT_EQ(form.ErrorCode, 0);
  EXPECT_EQ(form.ErrorText, kNoError);
  // The form starts with the game's scramble key.
  EXPECT_EQ(form.ScrambleKey, kGameScrambleKey);
  // LastTick starts at the clock's time at start-up, so the first tick's interval is counted from
  // there.
  EXPECT_EQ(form.LastTick, engine_.clock.Milliseconds());
  // Each engine global must exist once start-up is over.
  for (const void* object : {static_cast<const void*>(ZDR), static_cast<const void*>(QSN),
                             static_cast<const void*>(JFM), static_cast<const void*>(KOTO),
                             static_cast<const void*>(SELECTY), static_cast<const void*>(LOOP)}) {
    EXPECT_NE(object, nullptr);
  }
  ASSERT_NE(form.ScreenBitmap, nullptr);
  EXPECT_EQ(form.ScreenBitmap->Width(), 640);
  EXPECT_EQ(form.ScreenBitmap->Height(), 480);
  EXPECT_TRUE(engine_.boxes.shown.empty());
  // Because the font sheet exists, the font maker is never run.
  EXPECT_TRUE(engine_.programsRun.empty()) << "the font sheet is there";
  // The first reset loaded every system sound; "effect" shares the wave of "true".
  EXPECT_THAT(engine_.waves.events,
              ElementsAre("load beep " + engine_.Native("system/beep.wav"),
                          "load ng " + engine_.Native("system/ng.wav"),
                          "load ok " + engine_.Native("system/ok.wav"),
                          "load select " + engine_.Native("system/select.wav"),
                          "load true " + engine_.Native("system/true.wav"),
                          "load effect " + engine_.Native("system/true.wav"),
                          "load save " + engine_.Native("system/save.wav")));
}

// The window opens on the title, painted before the rest of start-up, and no tick runs before
// the frame is on the screen: a scenario that turns a page at once still shows the title
// first. Without a title the window shows after start-up, and the first tick (which reports
// the missing picture) still waits for its first paint.
TEST_F(MainformTest, TheWindowOpensOnTheTitleAndTheFirstTickWaitsForItsPaint) {
  // Each case uses its own harness, since removing the title must happen before the form is
  // created.
  for (const bool title : {true, false}) {
    SCOPED_TRACE(title ? "with a title" : "without one");
    test::EngineHarness engine;
    if (!title) engine.RemoveProgramFile("system/title.bmp");
    TMainform& form = engine.Create();
    const auto& frame = static_cast<const platform::FrameWidget&>(*form.centralWidget());
    ASSERT_TRUE(form.isVisible());
    if (title) {
      EXPECT_TRUE(frame.Painted());
      bool same = true;
      // Compares every row of the painted frame with the screen bitmap, at 640 pixels of 3 bytes
      // each.
      for (int y = 0; y < 480; ++y) {
        same = same && std::memcmp(frame.Shown().constScanLine(y),
                                   std::as_const(*form.ScreenBitmap).Row(y), 640 * 3) == 0;
      }
      EXPECT_TRUE(same) << "the frame painted first is the title";
      // Byte 960 is the first byte of pixel 320, so this checks the centre of row 240.
      EXPECT_NE(std::as_const(*form.ScreenBitmap).Row(240)[960], 0) << "the title is no black";
    } else {
      // Without a title, no paint has happened yet, so this tick must show no box. processEvents
      // then delivers the first paint.
      engine.Tick();
      EXPECT_TRUE(engine.boxes.shown.empty()) << "a tick before the first paint";
      QCoreApplication::processEvents();
    }
    engine.Tick();
    if (title) {
      // Once the title is painted, one tick is enough to move the phase on.
      EXPECT_NE(form.Phase, TMainform::kPhaseScreenSettings) << "the first tick ran";
    } else {
      EXPECT_EQ(engine.boxes.shown.size(), 1u) << "the first tick reported the missing title";
    }
  }
}

TEST_F(MainformTest, FirstTickRunsTheStartScriptToItsEnd) {
  TMainform& form = engine_.Start();
  engine_.Tick();
  EXPECT_EQ(form.windowTitle().toStdString(), "Welcome to [ murek ]");
  EXPECT_EQ(form.DataDir, engine_.System("murek\\"));
  EXPECT_EQ(QSN->FileName, engine_.System("murek\\START.qsn"));
  // The start script ends with END, which the form reports as error 204 and which stops the loop.
  EXPECT_EQ(form.ErrorCode, 204);
  EXPECT_FALSE(form.Running);
  ASSERT_EQ(engine_.boxes.shown.size(), 1u);
  EXPECT_EQ(LastBox().text, ErrorBoxText(204, "KELMO : END 命令により終了しました . "));
  EXPECT_EQ(LastBox().icon, BoxIcon::Warning);
  EXPECT_EQ(LastBox().buttons, BoxButtons::Ok);
  EXPECT_EQ(engine_.waves.events.back(), "play beep");
}

TEST_F(MainformTest, TicksComeOnlyWhenMoreThanSixteenMillisecondsHavePassed) {
  TMainform& form = engine_.Start();
  // Only 16 ms pass here, so no tick runs.
  engine_.Tick(16);
  EXPECT_EQ(form.Phase, TMainform::kPhaseScreenSettings) << "16 ms are not enough";
  // One more millisecond makes 17 ms, more than sixteen, so the tick runs and the phase moves on.
  engine_.Tick(1);
  EXPECT_NE(form.Phase, TMainform::kPhaseScreenSettings);
}

TEST_F(MainformTest, ErrorHaltsUntilRestartShowsTheSameBoxAgain) {
  TMainform& form = engine_.Start();
  engine_.Tick();
  ASSERT_EQ(engine_.boxes.shown.size(), 1u);
  engine_.Tick();
  EXPECT_EQ(engine_.boxes.shown.size(), 1u) << "the loop stays stopped";
  // A dialog closing restarts the loop without clearing the error.
  form.Running = true;
  form.LastTick = engine_.clock.Milliseconds();
  engine_.Tick();
  ASSERT_EQ(engine_.boxes.shown.size(), 2u);
  EXPECT_EQ(engine_.boxes.shown[1].text, engine_.boxes.shown[0].text);
  EXPECT_FALSE(form.Running);
}

TEST_F(MainformTest, MissingSystemWaveIsReportedByTheFirstTick) {
  engine_.RemoveProgramFile("system/save.wav");
  TMainform& form = engine_.Start();
  // Start-up records code 1 but shows nothing. The box waits for the first tick.
  EXPECT_EQ(form.ErrorCode, 1) << "pending until the first tick";
  EXPECT_TRUE(engine_.boxes.shown.empty());
  engine_.Tick();
  ASSERT_EQ(engine_.boxes.shown.size(), 1u);
  EXPECT_EQ(LastBox().text, ErrorBoxText(1, "システムファイルが見つかりません.\n\r" +
                                                engine_.Shown("system/save.wav")));
  EXPECT_EQ(form.Phase, TMainform::kPhaseScreenSettings) << "the game does not start";
}

TEST_F(MainformTest, MissingFontMakerEndsTheProgram) {
  engine_.RemoveProgramFile("font/tovanik.bin");
  TMainform& form = engine_.Start();
  ASSERT_EQ(engine_.boxes.shown.size(), 1u);
  EXPECT_EQ(LastBox().text, engine_.Shown("font/tovanik.bin") +
                                "\n\rフォント作成プログラムが見つかりません.\n\r" +
                                "ゲームが正しくインストールされていない可能性があります .");
  EXPECT_EQ(LastBox().icon, BoxIcon::Error);
  // The box also plays the error beep once.
  EXPECT_THAT(engine_.boxes.beeps, ElementsAre(BoxIcon::Error));
  EXPECT_TRUE(form.TerminateRequested());
  // Termination is only requested, so start-up keeps running.
  EXPECT_TRUE(form.Running) << "start-up goes on";
}

TEST_F(MainformTest, MissingFontSheetRunsTheFontMaker) {
  // The sheet is read before it is removed, so the scripted maker can write it back, as a
  // successful run would.
  const std::string sheet = test::ReadFile(engine_.Native("font/font.bmp"));
  engine_.RemoveProgramFile("font/font.bmp");
  engine_.fontMaker = [this, &sheet] {
    engine_.WriteProgramFile("font/font.bmp", sheet);
    return 0;
  };
  const std::uint32_t before = engine_.clock.Milliseconds();
  TMainform& form = engine_.Start();
  EXPECT_THAT(engine_.programsRun, ElementsAre(engine_.Native("font/tovanik.bin") + " /start"));
  // At least 100 ms pass on the harness clock after the maker runs.
  EXPECT_GE(engine_.clock.Milliseconds() - before, 100u) << "sleeps 100 ms after it";
  EXPECT_TRUE(engine_.boxes.shown.empty());
  EXPECT_FALSE(form.TerminateRequested());
}

TEST_F(MainformTest, FontSheetStillMissingEndsTheProgram) {
  engine_.RemoveProgramFile("font/font.bmp");
  TMainform& form = engine_.Start();
  ASSERT_EQ(engine_.boxes.shown.size(), 1u);
  EXPECT_EQ(LastBox().text,
            engine_.Native("font/font.bmp") + "\n\rファイルが見つかりません .\n\r\n\r" +
                "フォントファイルの作成に失敗、または作成をキャンセルされました .\n\r" +
                "ディスクの空き容量等をチェックして、もう一度プログラムを起動してみてください .");
  // The default maker leaves the sheet missing, so start-up warns and asks to end.
  EXPECT_EQ(LastBox().icon, BoxIcon::Warning);
  EXPECT_TRUE(form.TerminateRequested());
}

// The sheet is the font maker's own output: one that cannot be read as a sheet is made again
// as a missing one is, and one the maker leaves unreadable is named as damaged, not missing.
TEST(FontSheetTest, UnreadableSheetIsMadeAgainOrReportedAsDamaged) {
  // The fixed seed makes the noise the same on every run.
  std::mt19937 random(102);
  std::string noise(4096, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  // Builds an 8-bit BMP of the sheet's full width with every pixel set to 1. Only the height
  // varies.
  const auto sheet = [](int height) {
    return Bmp8(TZDR::kFontSheetWidth, height,
                std::string(static_cast<std::size_t>(TZDR::kFontSheetWidth) * height, '\1'));
  };
  const std::string good = sheet(TZDR::kFontSheetHeight);
  // Four damaged sheets: an empty file, half of a good file, random bytes, and one row too few.
  const std::pair<const char*, std::string> damaged[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"random bytes", noise},
      {"one row too few", sheet(TZDR::kFontSheetHeight - 1)},
  };
  for (const auto& [what, bytes] : damaged) {
    // With remade set, the maker writes a good sheet and returns 0. Otherwise it returns 1 and
    // leaves the damage in place.
    for (const bool remade : {true, false}) {
      SCOPED_TRACE(std::string(what) + (remade ? ", made again" : ", left damaged"));
      test::EngineHarness engine;
      engine.WriteProgramFile("font/font.bmp", bytes);
      engine.fontMaker = [&] {
        if (!remade) return 1;
        engine.WriteProgramFile("font/font.bmp", good);
        return 0;
      };
      TMainform& form = engine.Start();
      EXPECT_THAT(engine.programsRun, ElementsAre(engine.Native("font/tovanik.bin") + " /start"));
      if (remade) {
        EXPECT_TRUE(engine.boxes.shown.empty());
        EXPECT_FALSE(form.TerminateRequested());
        EXPECT_EQ(form.ErrorCode, 0) << form.ErrorText;
        // The width proves that the remade sheet, not the damaged one, was loaded.
        EXPECT_EQ(ZDR->FontBitmap.Width(), TZDR::kFontSheetWidth) << "the new sheet is in use";
        continue;
      }
      const std::string expected =
          engine.Shown("font/font.bmp") + "\n\rファイルが壊れています .\n\r\n\r" +
          "フォントファイルの再作成に失敗、または再作成をキャンセルされました .\n\r" +
          "ディスクの空き容量等をチェックして、もう一度プログラムを起動してみてください .";
      std::vector<std::string> texts;
      for (const auto& box : engine.boxes.shown) {
        texts.push_back(box.text);
        // No box may call the file missing. Only the "damaged" wording is allowed.
        EXPECT_EQ(box.text.find("見つかりません"), std::string::npos);
        EXPECT_EQ(box.icon, BoxIcon::Warning);
      }
      EXPECT_THAT(texts, ElementsAre(expected));
      EXPECT_TRUE(form.TerminateRequested());
    }
  }
}

TEST_F(MainformTest, FontMakerThatCannotStartStopsStartUp) {
  engine_.RemoveProgramFile("font/font.bmp");
  // The maker throws a FileError with code 2, which start-up turns into a runtime_error reading
  // "Exec Error 2".
  engine_.fontMaker = []() -> int { throw platform::FileError("cannot start", 2); };
  EXPECT_THROW(
      {
        try {
          engine_.Start();
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "Exec Error 2");
          // Rethrows so that EXPECT_THROW still sees the exception after its text is checked.
          throw;
        }
      },
      std::runtime_error);
  // The form outlives the failed start, and the loop is not running.
  EXPECT_FALSE(engine_.Form().Running);
}

// The font maker cannot start: the window stays, empty, until the player closes it. No engine
// object exists, and no key, click or command may reach one (each of them crashed the program).
TEST(EmptyWindowTest, NoInputReachesTheMissingEngineAndTheWindowClosesWithStatusZero) {
  test::EngineHarness engine;
  engine.RemoveProgramFile("font/font.bmp");
  engine.fontMaker = []() -> int { throw platform::FileError("cannot start", 13); };
  // Create throws, but Form() still returns the window, which the rest of the test sends input to.
  EXPECT_THROW(engine.Create(), std::runtime_error);
  TMainform& form = engine.Form();
  form.show();
  QWidget& frame = *form.centralWidget();
  // Sends a press and then a release of the key to the form.
  const auto key = [&](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, code, modifiers);
      QApplication::sendEvent(&form, &event);
    }
  };
  // Mouse events go to the frame, with the global position mapped from the frame's own
  // coordinates.
  const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button) {
    QMouseEvent event(type, at, frame.mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(&frame, &event);
  };
  const auto click = [&](QPoint at, Qt::MouseButton button) {
    mouse(QEvent::MouseButtonPress, at, button);
    mouse(QEvent::MouseButtonRelease, at, button);
  };
  struct Input {
    const char* name;
    std::function<void()> send;
  };
  std::vector<Input> inputs = {
      {"Alt", [&] { key(Qt::Key_Alt, Qt::AltModifier); }},
      {"Escape", [&] { key(Qt::Key_Escape); }},
      {"Shift", [&] { key(Qt::Key_Shift, Qt::ShiftModifier); }},
      {"Alt+Return", [&] { key(Qt::Key_Return, Qt::AltModifier); }},
      {"Return", [&] { key(Qt::Key_Return); }},
      {"Down", [&] { key(Qt::Key_Down); }},
      {"Z", [&] { key(Qt::Key_Z); }},
      {"left click",
       [&] {
         click({320, 240}, Qt::LeftButton);
       }},
      {"right click",
       [&] {
         click({320, 240}, Qt::RightButton);
       }},
      {"middle click",
       [&] {
         click({320, 240}, Qt::MiddleButton);
       }},
      {"click on the seen mark",
       [&] {
         // The seen mark's 20x20 cell is drawn at (614, 454), so (620, 460) falls inside it.
         click({620, 460}, Qt::LeftButton);
       }},
      {"pointer moves",
       [&] {
         mouse(QEvent::MouseMove, {10, 10}, Qt::NoButton);
         mouse(QEvent::MouseMove, {200, 300}, Qt::NoButton);
       }},
      {"pop-up",
       [&] {
         QContextMenuEvent event(QContextMenuEvent::Mouse, {100, 100},
                                 form.mapToGlobal(QPoint(100, 100)));
         QApplication::sendEvent(&form, &event);
         // The pop-up still opens. It is hidden again so it does not cover the inputs that follow.
         EXPECT_TRUE(form.PopupMenu->isVisible());
         form.PopupMenu->hide();
       }},
  };
  // Every command of the bar, its submenus and the pop-up, as a click or its shortcut sends it;
  // the way out is tried last.
  for (QAction* action : form.findChildren<QAction*>()) {
    // The two exit commands are left out here because each one asks to close the window. They are
    // tested at the end.
    if (action == form.mn_exit.Action() || action == form.pop_gameend.Action()) continue;
    inputs.push_back({"a command", [action] { action->trigger(); }});
  }
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    input.send();
    QCoreApplication::processEvents();
    // The window must survive every input.
    EXPECT_TRUE(form.isVisible());
  }
  EXPECT_TRUE(engine.boxes.shown.empty());
  // The maker ran once during Create, and no input ran it again.
  EXPECT_TRUE(engine.programsRun.size() == 1u) << "the font maker, once";
  EXPECT_TRUE(form.mn_exit.Enabled());
  EXPECT_TRUE(form.pop_gameend.Enabled());
  // The pop-up's way out asks, as the bar's does; No keeps the window.
  engine.boxes.answers = {BoxAnswer::No, BoxAnswer::Yes};
  form.pop_gameend.Click();
  EXPECT_TRUE(form.isVisible());
  // The single shot fires once Run's event loop starts. The click is answered Yes, and Run returns
  // 0.
  QTimer::singleShot(0, &form, [&form] { form.mn_exit.Click(); });
  EXPECT_EQ(form.Run(), 0);
  ASSERT_EQ(engine.boxes.shown.size(), 2u);
  // The second box is the bar's Yes/No question. It shows that both exits asked before closing.
  EXPECT_EQ(engine.boxes.shown[1].buttons, BoxButtons::YesNo);
}

TEST_F(MainformTest, ExceptionInATickShowsTheErrorBoxWithCodeZeroThenTheExceptionBox) {
  engine_.RemoveProgramFile("murek/START.qsn");
  engine_.WriteProgramFile("murek/keep", "");
  // Reading /proc/self/mem from its start fails, so loading START.qsx throws inside the tick.
  ASSERT_EQ(symlink("/proc/self/mem", engine_.Native("murek/START.qsx").c_str()), 0);
  TMainform& form = engine_.Start();
  engine_.Tick();
  EXPECT_FALSE(form.Running);
  ASSERT_EQ(engine_.boxes.shown.size(), 2u);
  // The error box comes first, with code 0 and the no-error text, because no error code was set
  // before the exception.
  EXPECT_EQ(engine_.boxes.shown[0].text, ErrorBoxText(0, kNoError));
  EXPECT_EQ(engine_.boxes.shown[1].icon, BoxIcon::Error);
  EXPECT_THAT(engine_.boxes.shown[1].text, testing::HasSubstr("START.qsx"));
  EXPECT_EQ(engine_.waves.events.back(), "play beep");
}

TEST_F(MainformTest, BoxShownInsideATickStartsNoSecondTick) {
  TMainform& form = engine_.Start();
  int nestedTicks = 0;
  // Acts as the box's own event loop calling the idle handler 100 ms later, with Running forced
  // back on. Any new box counts as a nested tick.
  engine_.boxes.whileShown = [&] {
    // The box's event loop calls the idle handler, with time going on.
    engine_.clock.Advance(100);
    const int shownBefore = static_cast<int>(engine_.boxes.shown.size());
    bool done = true;
    form.Running = true;
    form.AppIdle(done);
    nestedTicks += static_cast<int>(engine_.boxes.shown.size()) - shownBefore;
  };
  engine_.Tick();
  // The tick in progress blocks any nested one, so only the first tick's box exists.
  EXPECT_EQ(nestedTicks, 0);
  EXPECT_EQ(engine_.boxes.shown.size(), 1u);
}

TEST_F(MainformTest, ShutDownWritesTheScreenSettingsOnlyAfterAScenarioRan) {
  TMainform& form = engine_.Start();
  engine_.Tick();
  // After one tick the scenario phase has been reached, which is what makes the settings worth
  // saving.
  ASSERT_EQ(form.Phase, TMainform::kPhaseKelmo);
  // Choosing 24-bit is what makes BITCOUNT24=1 in the written file.
  form.mn_24Bit.Click();
  engine_.Close();
  EXPECT_EQ(test::ReadFile(engine_.Native("murek/save/screen.ini")),
            "[SYSTEM]\r\nBITCOUNT16=0\r\nBITCOUNT24=1\r\nBITCOUNT32=0\r\nSCREEN=0\r\n");

  test::EngineHarness unstarted;
  unstarted.Start();
  // This harness never ticks, so shut-down writes no screen.ini.
  unstarted.Close();
  EXPECT_FALSE(std::filesystem::exists(unstarted.Native("murek/save/screen.ini")));
}

// The shut-down writes the player's files, then names in a box those it could not. A signal
// (kill, Ctrl+C, the session's end) while the box shows withdraws it, says on stderr what it
// said, and the program ends with status 0 as after its OK: the signals are caught until the
// shut-down is over. (They were let go before it, and the signal ended the program.)
TEST(RunTest, ASignalWhileTheUnsavedFilesBoxShowsEndsTheProgramWithStatusZero) {
  // The threadsafe style runs the child as a fresh run of the test binary instead of a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each signal that ends a session is tried in turn.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(
        {
          bool ended = false;
          {
            test::EngineHarness engine;
            // Neither read nor written: the seen flags.
            std::filesystem::create_directories(engine.Native("murek/save"));
            mkfifo(engine.Native("murek/save/mesflag.mfg").c_str(), 0600);
            TMainform& form = engine.Start();
            engine.Tick();  // screen.ini
            engine.Tick();  // the options, the seen flags and the memo
            form.Phase = TMainform::kPhaseTitleReturn;
            engine.boxes.shown.clear();
            engine.boxes.whileShown = [signal] {
              // The signal arrives while the unsaved-files box is open.
              raise(signal);
              // Until the signal's turn in the event loop ends the box's.
              test::RunEventsFor(5000);
            };
            QTimer::singleShot(0, &form, &QWidget::close);
            ended = form.Run() == 0 && engine.boxes.shown.size() == 1;
          }
          _exit(ended ? 0 : 3);
        },
        testing::ExitedWithCode(0),
        testing::HasSubstr(test::Utf8(u8"murek: 次のファイルを保存できませんでした.")));
  }
}

}  // namespace
}  // namespace murek
