/*
 * Tests the main window's menus and the keyboard handling around them, through an engine harness
 * that starts the game in its folder, answers message boxes from a queue and reports each dialog
 * shown. The MenuTest fixture checks the captions of the bar and the pop-up, the items' starting
 * states, how pop-up items forward to their targets, the leave-game question, the error box for a
 * throwing handler and the owner of each dialog. TitleReturnTest adds a mid-game state for the
 * return to the title. The MenuKeyboardTest cases build a fresh harness per case and drive a
 * Player that sends keys and clicks as the window system would, then check where the keyboard ends
 * up and what the game saw.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/sely_u.h"
#include "engine/services/about_unit.h"
#include "engine/services/load_unit.h"
#include "engine/services/save_record.h"
#include "engine/services/save_unit.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxIcon;
using testing::ElementsAre;
using testing::IsEmpty;

// The captions of a menu's entries, "-" for a separator, "[...]" around a hidden entry.
std::vector<std::string> Captions(const QMenu& menu) {
  std::vector<std::string> captions;
  for (const QAction* action : menu.actions()) {
    // Separators become "-"; other captions are converted to CP932 bytes so they compare with the
    // byte literals of the tests.
    std::string caption = action->isSeparator() ? "-" : test::Cp932Bytes(action->text());
    captions.push_back(action->isVisible() ? caption : "[" + caption + "]");
  }
  return captions;
}

class MenuTest : public testing::Test {
 protected:
  // Startup sounds are dropped, so the tests count only the ones they cause.
  MenuTest() : form_(engine_.StartInGameFolder()) { engine_.waves.events.clear(); }

  // Returns the QMenu that the item's action carries; meant for items that open a submenu.
  QMenu& SubmenuOf(const platform::MenuItem& item) { return *item.Action()->menu<QMenu*>(); }

  test::EngineHarness engine_;
  TMainform& form_;
};

TEST_F(MenuTest, TheBarAndItsMenusHoldTheItemsInOrder) {
  std::vector<std::string> bar;
  // The bar's own actions give the top-level titles, in order.
  for (const QAction* action : form_.MainMenu->actions())
    bar.push_back(test::Cp932Bytes(action->text()));
  EXPECT_THAT(
      bar, ElementsAre("ゲーム(&G)", "編集(&E)", "表示(&V)", "次の選択肢まで進む", "ヘルプ(&H)"));
  EXPECT_THAT(Captions(SubmenuOf(form_.G1)),
              ElementsAre("セーブ(&S)...", "ロード(&L)...", "ゲームタイトル(&T)", "-",
                          "MIDI 再生(&M)", "-", "終了(&X)"));
  EXPECT_THAT(Captions(SubmenuOf(form_.Edit1)),
              ElementsAre("スマートレスポンス(&R)...", "メモを開く(&O)...", "メモを閉じる(&C)...",
                          "メモの位置移動(&M)", "-", "レスポンスで IME を ON にする(&I)"));
  // The last two entries of 表示 are hidden, so they show in brackets.
  EXPECT_THAT(Captions(SubmenuOf(form_.Show1)),
              ElementsAre("一度見た場面は速く表示(&V)", "描写演出(&E)", "-", "解像度きりかえ(&D)",
                          "-", "フルスクリーンの色数(&F)", "-", "キーボード操作(&K)",
                          "マウスホバーで自動選択(&H)", "選択時マウス固定(&M)", "-", "フォント(&F)",
                          "[-]", "[ソース(&S)]"));
  EXPECT_THAT(Captions(SubmenuOf(form_.Help1)),
              ElementsAre("murek説明書(&N)...", "ゲーム説明書(&H)...", "-", "about(&A)..."));
  EXPECT_THAT(Captions(SubmenuOf(form_.M1)), ElementsAre("上(&U)", "下(&D)"));
  EXPECT_THAT(Captions(SubmenuOf(form_.N6)), ElementsAre("32 Bit(&3)", "24 Bit(&2)", "16 Bit(&1)"));
  EXPECT_THAT(Captions(SubmenuOf(form_.mn_source_view)),
              ElementsAre("スクリプトファイルを開く(&O)", "タグファイルを出力して開く(&T)"));
  EXPECT_THAT(
      Captions(*form_.PopupMenu),
      ElementsAre("セーブ", "ロード", "ゲームタイトル", "-", "スマートレスポンス", "メモ編集",
                  "メモ位置移動", "-", "一度見た場面は速く表示", "次の選択肢まで進む", "-",
                  "メインメニュー呼び出し", "-", "解像度きりかえ ALT+ENTER", "-", "ゲーム終了"));
}

// Save starts disabled and the memo starts in the lower place; the later tests that open the save
// dialog enable it first.
TEST_F(MenuTest, ItemsStartCheckedAndEnabledAsTheGameExpects) {
  const struct {
    const char* name;
    platform::MenuItem& item;
    bool checked;
    bool enabled;
  } cases[] = {{"mn_Save", form_.mn_Save, false, false},
               {"mn_load", form_.mn_load, false, true},
               {"nm_Memo_Up", form_.nm_Memo_Up, false, true},
               {"nm_Memo_Doun", form_.nm_Memo_Doun, true, true},
               {"nm_resIMEON", form_.nm_resIMEON, true, true},
               {"nm_fast", form_.nm_fast, false, true},
               {"nmtugisentaku", form_.nmtugisentaku, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.item.Checked(), c.checked);
    EXPECT_EQ(c.item.Enabled(), c.enabled);
  }
}

TEST_F(MenuTest, PopupItemsForwardOnlyToEnabledTargetsAndHaveTheirShortcuts) {
  const struct {
    const char* name;
    platform::MenuItem& item;
    platform::MenuItem& target;
    QKeySequence keys;
  } cases[] = {
      {"pop_Save", form_.pop_Save, form_.mn_Save, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
      {"pop_load", form_.pop_load, form_.mn_load, QKeySequence(Qt::CTRL | Qt::Key_L)},
      {"pop_title", form_.pop_title, form_.mn_title, QKeySequence(Qt::CTRL | Qt::Key_T)},
      {"pop_seenfast", form_.pop_seenfast, form_.nm_fast, QKeySequence(Qt::CTRL | Qt::Key_W)},
      {"pop_tugisenntaku", form_.pop_tugisenntaku, form_.nmtugisentaku,
       QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"pop_kaizoudo", form_.pop_kaizoudo, form_.MN_KAIZOUDO, QKeySequence()},
      {"pop_gameend", form_.pop_gameend, form_.mn_exit, QKeySequence(Qt::CTRL | Qt::Key_Delete)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The target's handler is replaced by a counter, so the pop-up item's forwarding is seen
    // without running the real command.
    int clicks = 0;
    c.target.OnClick = [&clicks] { ++clicks; };
    // One click with the target disabled and one with it enabled: a count of one means the
    // disabled target was skipped.
    for (const bool enabled : {false, true}) {
      c.target.SetEnabled(enabled);
      c.item.Click();
    }
    EXPECT_EQ(clicks, 1);
    // pop_kaizoudo is the one case with an empty sequence, and so the one action the window does
    // not hold.
    EXPECT_EQ(c.item.Action()->shortcut(), c.keys);
    // Shortcuts act while the menu is closed only when the window holds them too.
    EXPECT_EQ(form_.actions().contains(c.item.Action()), !c.keys.isEmpty());
  }
}

TEST_F(MenuTest, ThePopupsKeysComeBeforeTheBoxesOwn) {
  const struct {
    QKeyCombination keys;
    bool box;  // the box keeps the key
  } cases[] = {{Qt::CTRL | Qt::Key_A, false},
               {Qt::CTRL | Qt::Key_Insert, false},
               {Qt::CTRL | Qt::Key_Delete, false},
               {Qt::CTRL | Qt::Key_C, true},
               {Qt::CTRL | Qt::Key_Z, true}};
  // The history list is read-only, so the editing keys Ctrl+C and Ctrl+Z are tried only on the two
  // editable boxes.
  const struct {
    QWidget* box;
    bool editable;  // keeps keys of its own
  } boxes[] = {{form_.UMEMO, true}, {form_.histlist, false}, {form_.trueinp, true}};
  for (const auto& [box, editable] : boxes) {
    for (const auto& c : cases) {
      if (c.box && !editable) continue;
      SCOPED_TRACE(QKeySequence(c.keys).toString().toStdString() + " in " +
                   box->metaObject()->className());
      // Qt sends ShortcutOverride before a shortcut fires; a widget that accepts it takes the key
      // instead of the shortcut.
      QKeyEvent event(QEvent::ShortcutOverride, c.keys.key(), c.keys.keyboardModifiers());
      // A new QEvent starts accepted, so it is ignored first; acceptance afterwards can then come
      // only from the box.
      event.ignore();
      QApplication::sendEvent(box, &event);
      EXPECT_EQ(event.isAccepted(), c.box);
    }
  }
}

TEST_F(MenuTest, TheRightButtonOpensThePopupMenu) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                          form_.mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(&form_, &event);
  EXPECT_TRUE(form_.PopupMenu->isVisible());
  // Closed again, so the pop-up does not stay open after the test.
  form_.PopupMenu->hide();
}

TEST_F(MenuTest, TogglesBeepInvertAndTheSeenItemMirrorsIntoThePopup) {
  for (const bool before : {false, true}) {
    form_.nm_fast.SetChecked(before);
    form_.pop_seenfast.SetChecked(before);
    // Clicking the pop-up copy flips the bar's item as well, from either starting state.
    form_.pop_seenfast.Click();
    EXPECT_EQ(form_.nm_fast.Checked(), !before);
    EXPECT_EQ(form_.pop_seenfast.Checked(), !before);
    form_.nm_resIMEON.SetChecked(before);
    form_.nm_resIMEON.Click();
    EXPECT_EQ(form_.nm_resIMEON.Checked(), !before);
  }
  // One beep per toggle: two clicks in each of two rounds.
  EXPECT_THAT(engine_.waves.events,
              ElementsAre("play beep", "play beep", "play beep", "play beep"));
}

TEST_F(MenuTest, LeavingTheGameAsksAndClosesOnlyOnYes) {
  for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
    // One answer is queued per click, No first. The window stays shown after No and is closed
    // after Yes.
    engine_.boxes.answers.push_back(answer);
    form_.pop_gameend.Click();
    EXPECT_EQ(form_.isVisible(), answer == BoxAnswer::No);
  }
  ASSERT_EQ(engine_.boxes.shown.size(), 2u);
  EXPECT_EQ(engine_.boxes.shown[0].text, "[ ゲームを終了 ] します.\n\nよいでしょうか ?");
  EXPECT_EQ(engine_.boxes.shown[0].buttons, BoxButtons::YesNo);
  EXPECT_EQ(engine_.boxes.shown[0].icon, BoxIcon::Question);
  EXPECT_THAT(engine_.waves.events, ElementsAre("play beep", "play beep"));
}

// Qt's event loop cannot unwind: what a handler throws is shown in the class library's error
// box, and the game goes on.
TEST_F(MenuTest, AnExceptionFromAHandlerIsShownAndTheGameGoesOn) {
  form_.Running = true;
  form_.about1.OnClick = [] { throw std::runtime_error("the handler failed"); };
  // Captures stderr, so the logged message can be compared.
  testing::internal::CaptureStderr();
  // Triggers the QAction itself, as a real menu pick does, so the throw passes through Qt's signal
  // dispatch.
  form_.about1.Action()->trigger();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "murek: the handler failed\n");
  ASSERT_EQ(engine_.boxes.shown.size(), 1u);
  EXPECT_EQ(engine_.boxes.shown[0].text, "the handler failed");
  EXPECT_EQ(engine_.boxes.shown[0].icon, BoxIcon::Error);
  EXPECT_EQ(engine_.boxes.shown[0].buttons, BoxButtons::Ok);
  // The game loop is left running and the window open after the error box.
  EXPECT_TRUE(form_.Running);
  EXPECT_TRUE(form_.isVisible());
}

// A player in front of the window: keys and clicks as the window system delivers them.
class Player {
 public:
  explicit Player(TMainform& form) : form_(form) {}

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    test::SystemKey(form_, key, modifiers);
  }
  void TapAlt() { test::TapAlt(form_); }
  // On the menu bar's title of `item`.
  void ClickBar(const platform::MenuItem& item) {
    // Clicks the centre of the item's title in the bar, so the real menu bar handles the press.
    test::SystemClick(*form_.MainMenu, form_.MainMenu->actionGeometry(item.Action()).center());
  }
  // On `item` in the menu open.
  void ClickItem(const platform::MenuItem& item) {
    // The menu open is whatever popup Qt reports as active; without one, the assertion ends the
    // click.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    test::SystemClick(*menu, menu->actionGeometry(item.Action()).center());
  }
  // On the frame's pixel (x, y).
  void Click(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    test::SystemClick(*form_.centralWidget(), QPoint(x, y), button);
  }
  // The pointer at the frame's row y, where full screen brings or takes the bar.
  void PointAt(int y) { form_.FormMouseMove(300 + y, y); }

 private:
  TMainform& form_;
};

// Whatever way the player goes into the menus and out, the keyboard comes back to the window:
// Escape opens the pop-up and Alt+Enter switches the display. Keyboard ways once left it on the
// menu bar (even one hidden by full screen) or on the closed menu, and the window's keys died.
TEST(MenuKeyboardTest, EveryWayIntoTheMenusAndOutGivesTheWindowItsKeysBack) {
  using P = Player;
  using F = TMainform;
  // Where a way starts: the normal window, full screen, a choice waiting, or a choice waiting in
  // full screen.
  enum Start { kWindow, kFullScreen, kChoice, kChoiceInFullScreen };
  struct Way {
    const char* name;
    Start start;  // with a choice waiting, the keyboard's place is its entry box
    std::function<void(P&, F&)> play;
    // What the way did, to show it went where it says; none for a way out with nothing chosen.
    std::function<bool(F&)> went;
    int asked = 0;  // boxes and dialogs it showed
  };
  // Predicates that read the checked state a way toggles, to show the way reached its item.
  const auto fast = [](F& form) { return form.nm_fast.Checked(); };
  const auto simple = [](F& form) { return form.mn_DrawDot.Checked(); };
  const auto device = [](F& form) { return form.MidiItems.front().Item->Checked(); };
  // Each way is a sequence of keys and clicks. Its predicate, when given, must hold afterwards,
  // and asked is the number of boxes and dialogs it must show.
  const Way ways[] = {
      {"Alt+V V", kWindow,
       [](P& p, F&) {
         p.Key(Qt::Key_V, Qt::AltModifier);
         p.Key(Qt::Key_V);
       },
       fast},
      {"Alt+E I", kWindow,
       [](P& p, F&) {
         p.Key(Qt::Key_E, Qt::AltModifier);
         p.Key(Qt::Key_I);
       },
       [](F& form) { return !form.nm_resIMEON.Checked(); }},
      {"Alt+G Escape Escape", kWindow,
       [](P& p, F&) {
         p.Key(Qt::Key_G, Qt::AltModifier);
         p.Key(Qt::Key_Escape);
         p.Key(Qt::Key_Escape);
       },
       nullptr},
      {"Alt tapped twice", kWindow,
       [](P& p, F&) {
         p.TapAlt();
         p.TapAlt();
       },
       nullptr},
      {"Alt tapped, Escape", kWindow,
       [](P& p, F&) {
         p.TapAlt();
         p.Key(Qt::Key_Escape);
       },
       nullptr},
      {"Alt+V D: full screen from the bar", kWindow,
       [](P& p, F&) {
         p.Key(Qt::Key_V, Qt::AltModifier);
         p.Key(Qt::Key_D);
       },
       [](F& form) { return form.isFullScreen(); }},
      {"Alt+V E S: an item of a submenu", kWindow,
       [](P& p, F&) {
         p.Key(Qt::Key_V, Qt::AltModifier);
         p.Key(Qt::Key_E);
         p.Key(Qt::Key_S);
       },
       simple},
      {"Alt+G M Down Return: the MIDI submenu", kWindow,
       [](P& p, F&) {
         p.Key(Qt::Key_G, Qt::AltModifier);
         p.Key(Qt::Key_M);
         p.Key(Qt::Key_Down);
         p.Key(Qt::Key_Return);
       },
       device},
      {"Alt+V Up Right Return: the font submenu", kWindow,
       [](P& p, F& form) {
         p.Key(Qt::Key_V, Qt::AltModifier);
         // Up moves to フォント, the last visible entry, the two after it being hidden. Right then
         // opens its submenu, which the next line checks.
         p.Key(Qt::Key_Up);
         p.Key(Qt::Key_Right);
         EXPECT_EQ(QApplication::activePopupWidget(), form.mn_Font.Action()->menu<QMenu*>());
         p.Key(Qt::Key_Return);
       },
       [](F& form) { return form.mn_fontnomal.Checked(); }},
      {"Alt+G X: the question box, answered No", kWindow,
       [](P& p, F&) {
         p.Key(Qt::Key_G, Qt::AltModifier);
         // X is the accelerator of 終了. Its question box is answered No, so the game stays and one
         // box is counted.
         p.Key(Qt::Key_X);
       },
       nullptr, 1},
      {"the pop-up by Escape, Escape", kWindow,
       [](P& p, F&) {
         p.Key(Qt::Key_Escape);
         p.Key(Qt::Key_Escape);
       },
       nullptr},
      {"the pop-up by Escape, Down Escape", kWindow,
       [](P& p, F&) {
         p.Key(Qt::Key_Escape);
         p.Key(Qt::Key_Down);
         p.Key(Qt::Key_Escape);
       },
       nullptr},
      {"the pop-up by Escape, Down Down Return: the load dialog", kWindow,
       [](P& p, F&) {
         p.Key(Qt::Key_Escape);
         p.Key(Qt::Key_Down);
         p.Key(Qt::Key_Down);
         p.Key(Qt::Key_Return);
       },
       nullptr, 1},
      {"the pop-up by Escape, Up Return: the question box, answered No", kWindow,
       [](P& p, F&) {
         p.Key(Qt::Key_Escape);
         p.Key(Qt::Key_Up);
         p.Key(Qt::Key_Return);
       },
       nullptr, 1},
      {"click the bar, click an item", kWindow,
       [](P& p, F& form) {
         p.ClickBar(form.Show1);
         p.ClickItem(form.nm_fast);
       },
       fast},
      {"click the bar, click into a submenu", kWindow,
       [](P& p, F& form) {
         p.ClickBar(form.Show1);
         p.ClickItem(form.N12);
         p.ClickItem(form.mn_DrawDot);
       },
       simple},
      {"click the bar, click into the MIDI submenu", kWindow,
       [](P& p, F& form) {
         p.ClickBar(form.G1);
         p.ClickItem(form.mnMIDI);
         p.ClickItem(*form.MidiItems.front().Item);
       },
       device},
      {"the pop-up by the right button, click an item", kWindow,
       [](P& p, F& form) {
         p.Click(300, 200, Qt::RightButton);
         p.ClickItem(form.pop_seenfast);
       },
       fast},
      {"the pop-up by the right button, click beside it", kWindow,
       [](P& p, F&) {
         p.Click(300, 200, Qt::RightButton);
         p.Click(20, 20);
       },
       nullptr},
      {"full screen: the pop-up by Escape, Down Escape", kFullScreen,
       [](P& p, F&) {
         p.Key(Qt::Key_Escape);
         p.Key(Qt::Key_Down);
         p.Key(Qt::Key_Escape);
       },
       nullptr},
      {"full screen: the bar at the top, Alt+V V, the pointer down", kFullScreen,
       [](P& p, F&) {
         // In full screen, pointing at the top row shows the bar; pointing at row 200 takes it
         // away again.
         p.PointAt(10);
         p.Key(Qt::Key_V, Qt::AltModifier);
         p.Key(Qt::Key_V);
         p.PointAt(200);
       },
       fast},
      {"full screen: the bar at the top, Alt tapped, the pointer down", kFullScreen,
       [](P& p, F&) {
         p.PointAt(10);
         p.TapAlt();
         p.PointAt(200);
       },
       nullptr},
      {"full screen: the bar at the top, click an item", kFullScreen,
       [](P& p, F& form) {
         p.PointAt(10);
         p.ClickBar(form.Show1);
         p.ClickItem(form.nm_fast);
         p.PointAt(200);
       },
       fast},
      {"full screen: the pop-up by the right button, click the display switch", kFullScreen,
       [](P& p, F& form) {
         p.Click(300, 200, Qt::RightButton);
         p.ClickItem(form.pop_kaizoudo);
       },
       [](F& form) { return !form.isFullScreen(); }},
      {"a choice waits: Alt+V V", kChoice,
       [](P& p, F&) {
         p.Key(Qt::Key_V, Qt::AltModifier);
         p.Key(Qt::Key_V);
       },
       fast},
      {"a choice waits: Alt+G Escape Escape", kChoice,
       [](P& p, F&) {
         p.Key(Qt::Key_G, Qt::AltModifier);
         p.Key(Qt::Key_Escape);
         p.Key(Qt::Key_Escape);
       },
       nullptr},
      {"a choice waits: the pop-up by the right button, Down Escape", kChoice,
       [](P& p, F&) {
         p.Click(300, 200, Qt::RightButton);
         p.Key(Qt::Key_Down);
         p.Key(Qt::Key_Escape);
       },
       nullptr},
      {"a choice waits: click the bar, click an item", kChoice,
       [](P& p, F& form) {
         p.ClickBar(form.Show1);
         p.ClickItem(form.nm_fast);
       },
       fast},
      {"a choice waits in full screen: the bar at the top, Alt tapped, the pointer down",
       kChoiceInFullScreen,
       [](P& p, F&) {
         p.PointAt(10);
         p.TapAlt();
         p.PointAt(200);
       },
       nullptr},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // A fresh harness and window for each way, so focus, display mode and menu state do not carry
    // over.
    test::EngineHarness engine;
    F& form = engine.StartInGameFolder();
    form.Phase = F::kPhaseKelmo;
    int asked = 0;
    // Answered No; the box has the keyboard while it shows, as a real one has.
    engine.boxes.answers.push_back(BoxAnswer::No);
    engine.boxes.whileShown = [&asked] {
      ++asked;
      // A real dialog is shown and made active, so the main window loses activation while the box
      // is up, as it does with a real box.
      QDialog box;
      box.show();
      box.activateWindow();
      test::WaitFor([&box] { return box.isActiveWindow(); });
    };
    engine.whileDialogShown = [&asked](QDialog&) { ++asked; };
    // Re-activates the window if needed and waits until it is active; the result is false if it
    // never becomes so.
    const auto active = [&form] {
      // As the window manager does when a box or a dialog closes.
      if (!form.isActiveWindow()) form.activateWindow();
      return test::WaitFor([&form] { return form.isActiveWindow(); });
    };
    ASSERT_TRUE(active());
    // Clicking MN_KAIZOUDO enters full screen before the way starts.
    if (way.start == kFullScreen || way.start == kChoiceInFullScreen) form.MN_KAIZOUDO.Click();
    const bool choice = way.start == kChoice || way.start == kChoiceInFullScreen;
    Player player(form);
    if (choice) {
      form.OpenChoiceInput(false);
      SELECTY->State = TSELECTY::kStateWaiting;
      // Types 1 into the entry box, so the text "1" afterwards shows that no key of the way went
      // into it.
      player.Key(Qt::Key_1);
    }
    way.play(player, form);
    // A menu still open would keep the keyboard, and the checks below need it closed.
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu is still open";
    if (way.went) {
      EXPECT_TRUE(way.went(form)) << "the way did not go where it says";
    }
    EXPECT_EQ(asked, way.asked);
    ASSERT_TRUE(active());
    const bool fullScreen = form.isFullScreen();
    if (choice) {
      // With a choice waiting, the keyboard belongs to the entry box and its text is unchanged.
      EXPECT_EQ(QApplication::focusWidget(), form.trueinp);
      EXPECT_EQ(form.trueinp->text(), "1");
    } else {
      EXPECT_EQ(QApplication::focusWidget(), &form);
      player.Key(Qt::Key_Escape);
      EXPECT_TRUE(form.PopupMenu->isVisible()) << "Escape opens the pop-up";
      player.Key(Qt::Key_Escape);
      EXPECT_FALSE(form.PopupMenu->isVisible()) << "and closes it";
    }
    // Alt+Enter twice, from whatever mode the way left: the first press switches the display and
    // the second switches it back.
    for (const bool expected : {!fullScreen, fullScreen}) {
      player.Key(Qt::Key_Return, Qt::AltModifier);
      EXPECT_EQ(form.isFullScreen(), expected) << "Alt+Enter switches the display";
    }
    if (choice) {
      EXPECT_EQ(SELECTY->State, TSELECTY::kStateWaiting);
      // Restores the idle choice state for the next way.
      SELECTY->State = TSELECTY::kStateIdle;
    }
  }
}

// A key that moves between menus or picks an item is the menu's, one typed into the memo the
// memo's: the game sees neither its press nor its release, while the menu or the memo is open or
// after it closed. Arrows in a bar menu once reached the menu bar and from there the game: Alt+H
// Left Escape Escape hid the message window.
TEST(MenuKeyboardTest, KeysUsedInAMenuOrTheMemoNeverReachTheGame) {
  using P = Player;
  using F = TMainform;
  using platform::InputState;
  struct Kind {
    const char* name;
    std::function<void(P&, F&)> open;
    // The keyboard is where the kind puts it.
    std::function<bool(F&)> holds;
    bool game;  // the key is the game's
    // As the player leaves it; none: Escape until no menu has the keyboard.
    std::function<void(F&)> close;
  };
  // A menu kind holds the keyboard when platform::MenuHasKeyboard() says so.
  const auto menu = [](F&) { return platform::MenuHasKeyboard(); };
  const Kind kinds[] = {
      {"no menu", [](P&, F&) {}, [](F& form) { return QApplication::focusWidget() == &form; }, true,
       nullptr},
      {"a bar menu", [](P& p, F&) { p.Key(Qt::Key_H, Qt::AltModifier); }, menu, false, nullptr},
      {"a submenu",
       [](P& p, F&) {
         p.Key(Qt::Key_V, Qt::AltModifier);
         p.Key(Qt::Key_E);
       },
       menu, false, nullptr},
      {"the pop-up", [](P& p, F&) { p.Key(Qt::Key_Escape); }, menu, false, nullptr},
      {"the bar's keyboard mode", [](P& p, F&) { p.TapAlt(); }, menu, false, nullptr},
      {"the memo", [](P&, F& form) { form.mn_memoopen.Click(); },
       [](F& form) { return QApplication::focusWidget() == form.UMEMO; }, false,
       [](F& form) { form.mn_memoclose.Click(); }},
  };
  const struct {
    Qt::Key key;
    // The bit the game reads for the key; Escape maps to none of the game's states.
    platform::InputStateBits game;  // what the key is to the game
  } keys[] = {{Qt::Key_Left, BitOf(InputState::Left)},
              {Qt::Key_Right, BitOf(InputState::Right)},
              {Qt::Key_Up, BitOf(InputState::Up)},
              {Qt::Key_Down, BitOf(InputState::Down)},
              {Qt::Key_Return, BitOf(InputState::Button2)},
              {Qt::Key_Escape, 0},
              {Qt::Key_H, BitOf(InputState::Left)},
              {Qt::Key_J, BitOf(InputState::Down)},
              {Qt::Key_K, BitOf(InputState::Up)},
              {Qt::Key_L, BitOf(InputState::Right)},
              {Qt::Key_Z, BitOf(InputState::Button1)},
              {Qt::Key_X, BitOf(InputState::Button2)},
              {Qt::Key_Space, BitOf(InputState::Button1)},
              // The hide request of the first key layout.
              {Qt::Key_Shift, BitOf(InputState::Left)}};
  test::EngineHarness engine;
  F& form = engine.StartInGameFolder();
  form.Phase = F::kPhaseKelmo;
  engine.whileDialogShown = [](QDialog&) {};
  Player player(form);
  // What a poll of the game finds in the state set; each is taken out.
  const auto polled = [&form] {
    form.DXInput.Update();
    platform::InputStateBits bits = 0;
    // The six InputState values 0 to 5 are consumed in turn, and each one found sets its bit.
    for (int state = 0; state < 6; ++state) {
      if (form.DXInput.Consume(static_cast<InputState>(state))) {
        bits |= BitOf(static_cast<InputState>(state));
      }
    }
    return bits;
  };
  for (const Kind& kind : kinds) {
    for (const auto& [key, game] : keys) {
      SCOPED_TRACE(std::string(kind.name) + ", key " + QKeySequence(key).toString().toStdString());
      if (!form.isActiveWindow()) form.activateWindow();
      ASSERT_TRUE(test::WaitFor([&form] { return form.isActiveWindow(); }));
      // Drains whatever the previous round left before the kind is opened.
      polled();
      kind.open(player, form);
      ASSERT_TRUE(kind.holds(form)) << "the keyboard is not where the kind puts it";
      player.Key(key);
      // What the game finds while the menu or the memo still has the keyboard.
      const platform::InputStateBits meanwhile = polled();
      if (kind.close) kind.close(form);
      // Up to four presses of Escape, stopping as soon as no menu has the keyboard.
      for (int escapes = 0; escapes < 4 && platform::MenuHasKeyboard(); ++escapes) {
        player.Key(Qt::Key_Escape);
      }
      ASSERT_FALSE(platform::MenuHasKeyboard());
      // Two polls ORed, so a state the key left for the game is seen whichever poll finds it.
      const platform::InputStateBits after = polled() | polled();
      if (kind.game) {
        // With no menu the key is the game's, so its bits must show up either while the kind was
        // open or after it closed.
        EXPECT_EQ(meanwhile | after, game);
      } else {
        EXPECT_EQ(meanwhile, 0) << "while it is open";
        EXPECT_EQ(after, 0) << "after it closed";
      }
    }
  }
}

// Alt alone, or a bar menu closed by one Escape, leaves the bar in its keyboard mode, where it has
// the keys: Alt+Enter there opened ゲーム instead of switching the display, and the bar showed no
// menu as chosen.
TEST(MenuKeyboardTest, TheBarsKeyboardModeShowsItsMenuAndLeavesAltEnterToTheDisplay) {
  using P = Player;
  using F = TMainform;
  const struct {
    const char* name;
    std::function<void(P&, F&)> play;
    platform::MenuItem F::*chosen;
  } ways[] = {
      {"Alt tapped", [](P& p, F&) { p.TapAlt(); }, &F::G1},
      {"Alt+G Escape",
       [](P& p, F&) {
         p.Key(Qt::Key_G, Qt::AltModifier);
         p.Key(Qt::Key_Escape);
       },
       &F::G1},
      {"a click on 表示, Escape",
       [](P& p, F& form) {
         p.ClickBar(form.Show1);
         p.Key(Qt::Key_Escape);
       },
       &F::Show1},
  };
  test::EngineHarness engine;
  F& form = engine.StartInGameFolder();
  form.Phase = F::kPhaseKelmo;
  Player player(form);
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    if (!form.isActiveWindow()) form.activateWindow();
    ASSERT_TRUE(test::WaitFor([&form] { return form.isActiveWindow(); }));
    const QRect chosen = form.MainMenu->actionGeometry((form.*way.chosen).Action());
    // The chosen title's area in the bar before the way, kept to compare with the same area
    // afterwards; a difference shows the title is marked.
    const QImage unchosen = form.MainMenu->grab().toImage().copy(chosen);
    way.play(player, form);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), form.MainMenu) << "the bar is in its keyboard mode";
    EXPECT_NE(form.MainMenu->grab().toImage().copy(chosen), unchosen)
        << "the chosen menu is marked";
    // In the bar's keyboard mode, Alt+Enter must switch to full screen and back, with no menu
    // opening either time.
    for (const bool fullScreen : {true, false}) {
      player.Key(Qt::Key_Return, Qt::AltModifier);
      EXPECT_EQ(form.isFullScreen(), fullScreen) << "Alt+Enter switches the display";
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "and opens no menu";
    }
    EXPECT_EQ(QApplication::focusWidget(), &form) << "the keyboard is the window's again";
  }
}

// Alt+Enter with a menu open switches the display as well: the menu closes and picks nothing. It
// picked the item chosen, ロード in ゲーム opened by Alt+G.
TEST(MenuKeyboardTest, AltEnterInAnOpenMenuClosesItAndSwitchesTheDisplay) {
  using P = Player;
  const struct {
    const char* name;
    std::function<void(P&)> open;
  } ways[] = {{"ゲーム by Alt+G, ロード chosen", [](P& p) { p.Key(Qt::Key_G, Qt::AltModifier); }},
              {"a submenu",
               [](P& p) {
                 p.Key(Qt::Key_V, Qt::AltModifier);
                 p.Key(Qt::Key_E);
               }},
              {"the pop-up, ロード chosen", [](P& p) {
                 p.Key(Qt::Key_Escape);
                 p.Key(Qt::Key_Down);
                 p.Key(Qt::Key_Down);
               }}};
  test::EngineHarness engine;
  TMainform& form = engine.StartInGameFolder();
  form.Phase = TMainform::kPhaseKelmo;
  int dialogs = 0;
  // A dialog shown would mean an item was picked, since ロード opens the load dialog.
  engine.whileDialogShown = [&dialogs](QDialog&) { ++dialogs; };
  Player player(form);
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    if (!form.isActiveWindow()) form.activateWindow();
    ASSERT_TRUE(test::WaitFor([&form] { return form.isActiveWindow(); }));
    way.open(player);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    for (const bool fullScreen : {true, false}) {
      player.Key(Qt::Key_Return, Qt::AltModifier);
      EXPECT_EQ(form.isFullScreen(), fullScreen) << "Alt+Enter switches the display";
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed";
    }
    // Leaves whatever keyboard mode the bar is in before the next way.
    for (int escapes = 0; escapes < 2 && platform::MenuHasKeyboard(); ++escapes) {
      player.Key(Qt::Key_Escape);
    }
    EXPECT_EQ(dialogs, 0) << "no item was picked";
  }
}

// Leaving the window ends the menu bar's keyboard mode, as it ends on Windows, and the next key is
// the game's, or the choice's: the bar once kept the keyboard when the window came back, showing
// no menu chosen, and Z or the typing went nowhere.
TEST(MenuKeyboardTest, LeavingTheWindowEndsTheBarsKeyboardMode) {
  using P = Player;
  using F = TMainform;
  using platform::InputState;
  const struct {
    const char* name;
    std::function<void(P&, F&)> before;  // up to the bar, which Alt then chooses
    std::function<void(P&, F&)> leave;
  } ways[] = {
      {"minimised and restored", [](P&, F&) {},
       [](P&, F& form) {
         form.showMinimized();
         ASSERT_TRUE(form.isMinimized());
         form.showNormal();
       }},
      {"another window activated, then this one", [](P&, F&) {},
       [](P&, F& form) {
         QWidget other;
         other.show();
         other.activateWindow();
         ASSERT_TRUE(test::WaitFor([&] { return other.isActiveWindow(); }));
         EXPECT_FALSE(form.isActiveWindow());
       }},
      {"full screen with the bar, then back",
       [](P& p, F& form) {
         // Full screen first, then Ctrl+M brings the bar into view so that Alt can choose it
         // there.
         p.Key(Qt::Key_Return, Qt::AltModifier);
         ASSERT_TRUE(form.isFullScreen());
         p.Key(Qt::Key_M, Qt::ControlModifier);
         ASSERT_TRUE(form.MainMenu->isVisible());
       },
       [](P& p, F& form) {
         p.Key(Qt::Key_Return, Qt::AltModifier);
         EXPECT_FALSE(form.isFullScreen());
       }},
  };
  for (const bool choice : {false, true}) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(way.name) + (choice ? ", a choice waits" : ", a wait"));
      test::EngineHarness engine;
      F& form = engine.StartInGameFolder();
      form.Phase = F::kPhaseKelmo;
      Player player(form);
      ASSERT_TRUE(test::WaitFor([&form] { return form.isActiveWindow(); }));
      if (choice) {
        form.OpenChoiceInput(false);
        SELECTY->State = TSELECTY::kStateWaiting;
        player.Key(Qt::Key_A);
      }
      way.before(player, form);
      player.TapAlt();
      ASSERT_EQ(QApplication::focusWidget(), form.MainMenu) << "the bar is in its keyboard mode";
      // Tapping Alt chooses the first title, ゲーム.
      ASSERT_EQ(form.MainMenu->activeAction(), form.G1.Action());
      way.leave(player, form);
      // As the window manager does when the player comes back.
      if (!form.isActiveWindow()) form.activateWindow();
      ASSERT_TRUE(test::WaitFor([&form] { return form.isActiveWindow(); }));
      EXPECT_FALSE(platform::MenuHasKeyboard()) << "the bar still has the keyboard";
      EXPECT_EQ(form.MainMenu->activeAction(), nullptr) << "a menu is still chosen";
      // Drains Button1, so only the Z typed below can set it.
      form.DXInput.Update();
      form.DXInput.Consume(InputState::Button1);
      if (choice) {
        // Typed after "a", so "ab" shows that both keys reached the entry box; the game check that
        // follows is skipped for choices.
        player.Key(Qt::Key_B);
        EXPECT_EQ(QApplication::focusWidget(), form.trueinp);
        EXPECT_EQ(form.trueinp->text(), "ab");
        continue;
      }
      EXPECT_EQ(QApplication::focusWidget(), &form);
      player.Key(Qt::Key_Z);
      form.DXInput.Update();
      EXPECT_TRUE(form.DXInput.Consume(InputState::Button1)) << "Z is the game's";
    }
  }
}

// At a choice, what was typed stays as typed, the cursor at its end, whatever the display key and
// the bar do meanwhile: after Alt and Alt+Enter twice the text was selected, and the next
// character took its place.
TEST(MenuKeyboardTest, TheChoicesTextStaysAsTypedThroughTheBarAndTheDisplayKey) {
  using P = Player;
  using F = TMainform;
  const struct {
    const char* name;
    std::function<void(P&, F&)> play;
  } ways[] = {
      {"Alt tapped, Alt+Enter twice",
       [](P& p, F&) {
         p.TapAlt();
         p.Key(Qt::Key_Return, Qt::AltModifier);
         p.Key(Qt::Key_Return, Qt::AltModifier);
       }},
      {"Alt+G Escape, Alt+Enter twice",
       [](P& p, F&) {
         p.Key(Qt::Key_G, Qt::AltModifier);
         p.Key(Qt::Key_Escape);
         p.Key(Qt::Key_Return, Qt::AltModifier);
         p.Key(Qt::Key_Return, Qt::AltModifier);
       }},
      {"full screen: the bar at the top, Alt tapped, the pointer down, back",
       [](P& p, F&) {
         p.Key(Qt::Key_Return, Qt::AltModifier);
         p.PointAt(10);
         p.TapAlt();
         p.PointAt(200);
         p.Key(Qt::Key_Return, Qt::AltModifier);
       }},
      {"Alt+Enter twice",
       [](P& p, F&) {
         p.Key(Qt::Key_Return, Qt::AltModifier);
         p.Key(Qt::Key_Return, Qt::AltModifier);
       }},
      {"the memo opened and closed",
       [](P& p, F& form) {
         // Ctrl+S opens the memo and closes it again; in the next way, Ctrl+A does the same for
         // the smart response.
         p.Key(Qt::Key_S, Qt::ControlModifier);
         EXPECT_TRUE(form.UMEMO->isVisible());
         p.Key(Qt::Key_S, Qt::ControlModifier);
       }},
      {"the smart response opened and closed",
       [](P& p, F& form) {
         p.Key(Qt::Key_A, Qt::ControlModifier);
         EXPECT_TRUE(form.UMEMO->isVisible());
         p.Key(Qt::Key_A, Qt::ControlModifier);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    test::EngineHarness engine;
    F& form = engine.StartInGameFolder();
    form.Phase = F::kPhaseKelmo;
    Player player(form);
    ASSERT_TRUE(test::WaitFor([&form] { return form.isActiveWindow(); }));
    form.OpenChoiceInput(false);
    SELECTY->State = TSELECTY::kStateWaiting;
    player.Key(Qt::Key_A);
    player.Key(Qt::Key_B);
    way.play(player, form);
    EXPECT_FALSE(form.isFullScreen());
    EXPECT_EQ(QApplication::focusWidget(), form.trueinp);
    EXPECT_EQ(form.trueinp->text(), "ab");
    EXPECT_FALSE(form.trueinp->hasSelectedText()) << "the text typed is selected";
    // The cursor stays at the end of the two characters typed.
    EXPECT_EQ(form.trueinp->cursorPosition(), 2);
    player.Key(Qt::Key_C);
    EXPECT_EQ(form.trueinp->text(), "abc");
    EXPECT_EQ(SELECTY->State, TSELECTY::kStateWaiting);
  }
}

// Every dialog has the main window as its owner, so that the window manager keeps it above that
// window, also while a box of its own shows: the save and load dialogs once had none.
TEST_F(MenuTest, EveryDialogBelongsToTheMainWindow) {
  form_.Phase = TMainform::kPhaseKelmo;
  // Save starts disabled, so it is enabled for its dialog to open.
  form_.mn_Save.SetEnabled(true);
  const struct {
    const char* name;
    platform::MenuItem& command;
  } dialogs[] = {{"save", form_.mn_Save}, {"load", form_.mn_load}, {"about", form_.about1}};
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.name);
    const QWidget* owner = nullptr;
    int shown = 0;
    engine_.whileDialogShown = [&](QDialog& shownDialog) {
      // Counts the dialogs shown and records the owner of the last one.
      ++shown;
      owner = shownDialog.parentWidget();
    };
    dialog.command.Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(owner, &form_);
  }
}

// Alt+Enter is the display key, never Enter: in a dialog it presses no button, moves no focus and
// closes nothing. In the save dialog it moved the focus to 新規保存 and made a save at the second
// press; it chose the slot in the load dialog and closed the about box.
TEST_F(MenuTest, AltEnterInADialogIsNoEnter) {
  form_.Phase = TMainform::kPhaseKelmo;
  form_.mn_Save.SetEnabled(true);
  // One slot file, so the load dialog's list has a row to select and the saves check has a known
  // starting content.
  TSaveRecord slot;
  slot.Script = "START";
  slot.Label = "#START";
  slot.StringFlags.fill("NASI");
  engine_.WriteProgramFile("murek/save/001.sav", EncodeSaveRecord(slot));
  const auto save = [](QDialog& dialog) -> Tsave_dlg& { return dynamic_cast<Tsave_dlg&>(dialog); };
  const auto load = [](QDialog& dialog) -> TLoad_dlg& {
    auto& shown = dynamic_cast<TLoad_dlg&>(dialog);
    // Selects a row, so an Enter reaching the dialog would have a slot to load.
    shown.Filelist->setCurrentRow(0);
    return shown;
  };
  const struct {
    const char* name;
    platform::MenuItem& command;
    std::function<QWidget*(QDialog&)> focus;
  } cases[] = {
      {"save, the comment", form_.mn_Save, [&](QDialog& d) { return save(d).comment; }},
      {"save, 新規保存", form_.mn_Save, [&](QDialog& d) { return save(d).sinki; }},
      {"save, 上書き", form_.mn_Save, [&](QDialog& d) { return save(d).uwakaki; }},
      {"save, 完了", form_.mn_Save, [&](QDialog& d) { return save(d).kanryou; }},
      {"load, the list", form_.mn_load, [&](QDialog& d) { return load(d).Filelist; }},
      {"load, ロード", form_.mn_load, [&](QDialog& d) { return load(d).load; }},
      {"about, OK", form_.about1, [](QDialog& d) { return dynamic_cast<Tabout_dlg&>(d).Button1; }},
  };
  // game.ini is written as the save dialog closes.
  const auto saves = [this] {
    std::vector<std::string> names = test::Entries(engine_.Native("murek/save"));
    std::erase(names, "game.ini");
    return names;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form_.LoadRequested = 0;
    engine_.boxes.shown.clear();
    bool shown = false;
    bool open = false;
    const QWidget* focused = nullptr;
    const QWidget* focusedAfter = nullptr;
    std::size_t boxes = 0;
    engine_.whileDialogShown = [&](QDialog& dialog) {
      shown = true;
      c.focus(dialog)->setFocus();
      focused = dialog.focusWidget();
      // Return twice, then keypad Enter, each with Alt.
      for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Return, Qt::Key_Enter}) {
        test::SystemKey(dialog, key, Qt::AltModifier);
      }
      // Read inside the callback, while the dialog is still shown.
      open = dialog.isVisible();
      focusedAfter = dialog.focusWidget();
      boxes = engine_.boxes.shown.size();
    };
    c.command.Click();
    ASSERT_TRUE(shown);
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(open) << "the dialog closed";
    EXPECT_EQ(focusedAfter, focused) << "the focus moved";
    EXPECT_EQ(boxes, 0u) << "a box showed";
    // Only the slot written beforehand; a new save file would be listed too.
    EXPECT_THAT(saves(), ElementsAre("001.sav")) << "a save was made";
    // Reset before each case, so a non-zero value can only come from this case's dialog.
    EXPECT_EQ(form_.LoadRequested, 0) << "a slot was chosen";
    EXPECT_FALSE(form_.isFullScreen());
  }
}

class TitleReturnTest : public MenuTest {
 protected:
  // A game in progress, so the reset shows on each part: phase, save item and mark, error code,
  // history, scenario position and clock.
  TitleReturnTest() {
    form_.StartScript = engine_.System("murek\\START");
    form_.Phase = TMainform::kPhaseKelmo;
    form_.mn_Save.SetEnabled(true);
    form_.SaveMarkVisible = true;
    form_.ErrorCode = 3;
    form_.HistoryLines[1] = "said";
    QSN->FileName = engine_.System("murek\\CHAPTER2");
    QSN->LabelName = "#MIDDLE";
    engine_.clock.Set(7000);
  }
};

TEST_F(TitleReturnTest, BeforeAScenarioRunsNothingIsAsked) {
  form_.Phase = TMainform::kPhaseSetup;
  form_.mn_title.Click();
  EXPECT_THAT(engine_.boxes.shown, IsEmpty());
  EXPECT_EQ(form_.Phase, TMainform::kPhaseSetup);
}

TEST_F(TitleReturnTest, NoLeavesTheGameWhereItWas) {
  // Queues No, so the question box is answered No.
  engine_.boxes.answers.push_back(BoxAnswer::No);
  form_.mn_title.Click();
  ASSERT_EQ(engine_.boxes.shown.size(), 1u);
  EXPECT_EQ(engine_.boxes.shown[0].text,
            "ゲーム内容をリセットし、 「 タイトル画面 」 にもどります.\n\n"
            "準備はよろしいでしょうか ?");
  EXPECT_EQ(engine_.boxes.shown[0].buttons, BoxButtons::YesNo);
  EXPECT_EQ(form_.Phase, TMainform::kPhaseKelmo);
  EXPECT_EQ(QSN->LabelName, "#MIDDLE");
  EXPECT_TRUE(form_.mn_Save.Enabled());
  EXPECT_EQ(form_.HistoryLines[1], "said");
  EXPECT_FALSE(std::filesystem::exists(engine_.Native("murek/save/game.ini")));
}

TEST_F(TitleReturnTest, YesResetsTheGameAndRestartsFromTheStartLabel) {
  bool runningWhileAsked = false;
  // Records whether the game loop was running while the box showed.
  engine_.boxes.whileShown = [&] { runningWhileAsked = form_.Running; };
  form_.pop_title.Click();
  EXPECT_TRUE(runningWhileAsked);
  EXPECT_EQ(form_.Phase, TMainform::kPhaseLoadScenario);
  EXPECT_EQ(QSN->FileName, form_.StartScript);
  EXPECT_EQ(QSN->LabelName, "#START");
  EXPECT_EQ(form_.ErrorCode, 0);
  EXPECT_FALSE(form_.mn_Save.Enabled());
  EXPECT_FALSE(form_.SaveMarkVisible);
  EXPECT_EQ(form_.HistoryLines[1], "");
  EXPECT_TRUE(form_.Running);
  // 150 ms of the wait, then a fresh tick clock.
  EXPECT_EQ(form_.LastTick, 7150u);
  // game.ini is written by the reset, unlike after No.
  EXPECT_TRUE(std::filesystem::exists(engine_.Native("murek/save/game.ini")));
  // The beep comes first, and stopping the music is among the sounds that follow it.
  EXPECT_EQ(engine_.waves.events.front(), "play beep");
  EXPECT_NE(std::find(engine_.waves.events.begin(), engine_.waves.events.end(), "stop bgm"),
            engine_.waves.events.end());
}

}  // namespace
}  // namespace murek
