// The window's command surface: the menu bar, the pop-up menu with its shortcuts, and the
// commands that leave the game or return to the title.
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>

#include "engine/core/main_u.h"
#include "engine/core/qsn_u.h"
#include "engine/core/zdr_u.h"

namespace murek {
namespace {

// An item of a menu with its caption; no item stands for a plain separator.
struct MenuEntry {
  platform::MenuItem* item;
  std::string_view caption;
};

void Fill(QMenu& menu, std::initializer_list<MenuEntry> entries) {
  for (const MenuEntry& entry : entries) {
    if (entry.item == nullptr) {
      menu.addSeparator();
      continue;
    }
    entry.item->SetCaption(entry.caption);
    menu.addAction(entry.item->Action());
  }
}

}  // namespace

// Runs while the form is constructed, before the start-up adds the font and MIDI items.
void TMainform::SetUpMenus() {
  // In the window above the frame, never in a desktop's global menu: full screen hides it.
  // Said before the bar is made, which otherwise asks the session bus for a global menu.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  MainMenu = menuBar();
  platform::ShowKeyboardChoice(*MainMenu);
  // In its keyboard mode the bar has the keys, the display key among them.
  MainMenu->installEventFilter(this);
  const auto submenu = [this](platform::MenuItem& item) -> QMenu& {
    auto* menu = new QMenu(this);
    item.Action()->setMenu(menu);
    return *menu;
  };
  Source_HR.Action()->setSeparator(true);
  const std::initializer_list<MenuEntry> bar = {{&G1, "ゲーム(&G)"},
                                                {&Edit1, "編集(&E)"},
                                                {&Show1, "表示(&V)"},
                                                {&nmtugisentaku, "次の選択肢まで進む"},
                                                {&Help1, "ヘルプ(&H)"}};
  for (const MenuEntry& entry : bar) {
    if (entry.item != &nmtugisentaku) submenu(*entry.item);
    entry.item->SetCaption(entry.caption);
    MainMenu->addAction(entry.item->Action());
  }
  Fill(submenu(mnMIDI), {{&nmmidiNone, "なし"}});
  Fill(*G1.Action()->menu<QMenu*>(), {{&mn_Save, "セーブ(&S)..."},
                                      {&mn_load, "ロード(&L)..."},
                                      {&mn_title, "ゲームタイトル(&T)"},
                                      {nullptr, {}},
                                      {&mnMIDI, "MIDI 再生(&M)"},
                                      {nullptr, {}},
                                      {&mn_exit, "終了(&X)"}});
  Fill(submenu(M1), {{&nm_Memo_Up, "上(&U)"}, {&nm_Memo_Doun, "下(&D)"}});
  Fill(*Edit1.Action()->menu<QMenu*>(), {{&mn_smart, "スマートレスポンス(&R)..."},
                                         {&mn_memoopen, "メモを開く(&O)..."},
                                         {&mn_memoclose, "メモを閉じる(&C)..."},
                                         {&M1, "メモの位置移動(&M)"},
                                         {nullptr, {}},
                                         {&nm_resIMEON, "レスポンスで IME を ON にする(&I)"}});
  Fill(submenu(N12), {{&mn_DrawNomal, "標準(&N)"}, {&mn_DrawDot, "簡易(&S)"}});
  Fill(submenu(N6),
       {{&mn_32Bit, "32 Bit(&3)"}, {&mn_24Bit, "24 Bit(&2)"}, {&mn_16Bit, "16 Bit(&1)"}});
  Fill(submenu(K1), {{&mn_keymurek, "murek 標準(&N)"}, {&mn_keyMIRSK, "DOS 標準(&D)"}});
  Fill(submenu(mn_Font), {{&mn_fontnomal, "標準"}});
  Fill(submenu(mn_source_view), {{&MN_SOURCE, "スクリプトファイルを開く(&O)"},
                                 {&MN_TAGJUMP, "タグファイルを出力して開く(&T)"}});
  Fill(*Show1.Action()->menu<QMenu*>(), {{&nm_fast, "一度見た場面は速く表示(&V)"},
                                         {&N12, "描写演出(&E)"},
                                         {nullptr, {}},
                                         {&MN_KAIZOUDO, "解像度きりかえ(&D)"},
                                         {nullptr, {}},
                                         {&N6, "フルスクリーンの色数(&F)"},
                                         {nullptr, {}},
                                         {&K1, "キーボード操作(&K)"},
                                         {&mn_Mousehover, "マウスホバーで自動選択(&H)"},
                                         {&mn_MouseLook, "選択時マウス固定(&M)"},
                                         {nullptr, {}},
                                         {&mn_Font, "フォント(&F)"},
                                         {&Source_HR, {}},
                                         {&mn_source_view, "ソース(&S)"}});
  Fill(*Help1.Action()->menu<QMenu*>(), {{&murek1, "murek説明書(&N)..."},
                                         {&murekN1, "ゲーム説明書(&H)..."},
                                         {nullptr, {}},
                                         {&about1, "about(&A)..."}});
  Source_HR.SetVisible(false);
  mn_source_view.SetVisible(false);
  mn_Save.SetEnabled(false);
  nm_Memo_Doun.SetChecked(true);
  // Until the display reports its modes.
  for (platform::MenuItem* depth : {&mn_32Bit, &mn_24Bit, &mn_16Bit}) depth->SetEnabled(false);

  Fill(*PopupMenu, {{&pop_Save, "セーブ"},
                    {&pop_load, "ロード"},
                    {&pop_title, "ゲームタイトル"},
                    {nullptr, {}},
                    {&pop_smart, "スマートレスポンス"},
                    {&pop_memo, "メモ編集"},
                    {&pop_Memomove, "メモ位置移動"},
                    {nullptr, {}},
                    {&pop_seenfast, "一度見た場面は速く表示"},
                    {&pop_tugisenntaku, "次の選択肢まで進む"},
                    {nullptr, {}},
                    {&pop_mainmenu, "メインメニュー呼び出し"},
                    {nullptr, {}},
                    {&pop_kaizoudo, "解像度きりかえ ALT+ENTER"},
                    {nullptr, {}},
                    {&pop_gameend, "ゲーム終了"}});
  const std::initializer_list<std::pair<platform::MenuItem*, QKeySequence>> shortcuts = {
      {&pop_Save, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
      {&pop_load, QKeySequence(Qt::CTRL | Qt::Key_L)},
      {&pop_title, QKeySequence(Qt::CTRL | Qt::Key_T)},
      {&pop_smart, QKeySequence(Qt::CTRL | Qt::Key_A)},
      {&pop_memo, QKeySequence(Qt::CTRL | Qt::Key_S)},
      {&pop_Memomove, QKeySequence(Qt::CTRL | Qt::Key_D)},
      {&pop_seenfast, QKeySequence(Qt::CTRL | Qt::Key_W)},
      {&pop_tugisenntaku, QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {&pop_mainmenu, QKeySequence(Qt::CTRL | Qt::Key_M)},
      {&pop_gameend, QKeySequence(Qt::CTRL | Qt::Key_Delete)}};
  for (const auto& [item, keys] : shortcuts) {
    item->Action()->setShortcut(keys);
    // On the window too, so that they act while the menu is closed, over the boxes as well.
    addAction(item->Action());
  }

  ConnectClicks({{&mn_Save, &TMainform::mn_SaveClick},
                 {&mn_title, &TMainform::mn_titleClick},
                 {&mn_exit, &TMainform::mn_exitClick},
                 {&nm_fast, &TMainform::nm_fastClick},
                 {&nm_resIMEON, &TMainform::nm_resIMEONClick},
                 {&mn_smart, &TMainform::mn_smartClick},
                 {&mn_memoopen, &TMainform::mn_memoopenClick},
                 {&mn_memoclose, &TMainform::mn_memocloseClick},
                 {&nm_Memo_Up, &TMainform::nm_Memo_UpClick},
                 {&nm_Memo_Doun, &TMainform::nm_Memo_DounClick},
                 {&murek1, &TMainform::murek1Click},
                 {&murekN1, &TMainform::murekN1Click},
                 {&MN_SOURCE, &TMainform::MN_SOURCEClick},
                 {&MN_TAGJUMP, &TMainform::MN_TAGJUMPClick},
                 {&about1, &TMainform::about1Click},
                 {&MN_KAIZOUDO, &TMainform::MN_KAIZOUDOClick},
                 {&pop_mainmenu, &TMainform::pop_mainmenuClick}});
  mn_load.OnClick = [this] { mn_loadClick(); };
  // The pop-up's items forward to the bar's; a disabled target ignores the click.
  const std::initializer_list<std::pair<platform::MenuItem*, platform::MenuItem*>> forwards = {
      {&pop_Save, &mn_Save},
      {&pop_load, &mn_load},
      {&pop_title, &mn_title},
      {&pop_seenfast, &nm_fast},
      {&pop_tugisenntaku, &nmtugisentaku},
      {&pop_kaizoudo, &MN_KAIZOUDO},
      {&pop_gameend, &mn_exit}};
  for (const auto& [item, target] : forwards) {
    item->OnClick = [target = target] { target->Click(); };
  }
  // An open memo closes, whichever of the two was asked for.
  pop_smart.OnClick = [this] { (MemoShown() ? mn_memoclose : mn_smart).Click(); };
  pop_memo.OnClick = [this] { (MemoShown() ? mn_memoclose : mn_memoopen).Click(); };
  pop_Memomove.OnClick = [this] { (nm_Memo_Up.Checked() ? nm_Memo_Doun : nm_Memo_Up).Click(); };
  // However a menu closes, by a key or a click, the keyboard goes back where it was. Queued: the
  // menu bar leaves its keyboard mode only once its menu has closed.
  for (QMenu* menu : findChildren<QMenu*>()) {
    connect(menu, &QMenu::aboutToHide, this, &TMainform::GiveKeyboardBack, Qt::QueuedConnection);
    // An open menu has the keys, the display key among them.
    menu->installEventFilter(this);
  }
}

bool TMainform::IsMenuShortcut(const QKeyEvent& key) const {
  const QKeySequence pressed(key.keyCombination());
  for (const QAction* action : actions()) {
    if (action->shortcut() == pressed) return true;
  }
  return false;
}

void TMainform::contextMenuEvent(QContextMenuEvent* event) { PopupMenu->popup(event->globalPos()); }

void TMainform::nm_fastClick(platform::MenuItem&) {
  PlaySound("beep");
  nm_fast.SetChecked(!nm_fast.Checked());
  pop_seenfast.SetChecked(nm_fast.Checked());
}

void TMainform::nm_resIMEONClick(platform::MenuItem&) {
  PlaySound("beep");
  nm_resIMEON.SetChecked(!nm_resIMEON.Checked());
}

void TMainform::mn_exitClick(platform::MenuItem&) {
  mn_memoclose.Click();
  PlaySound("beep");
  // The loop runs on while the question is open.
  if (platform_.Boxes.Show(applicationTitle_, "[ ゲームを終了 ] します.\n\nよいでしょうか ?",
                           platform::BoxIcon::Question,
                           platform::BoxButtons::YesNo) == platform::BoxAnswer::Yes) {
    close();
  }
}

void TMainform::mn_titleClick(platform::MenuItem&) {
  mn_memoclose.Click();
  if (Phase < kPhaseLoadScenario) return;
  PlaySound("beep");
  if (platform_.Boxes.Show(applicationTitle_,
                           "ゲーム内容をリセットし、 「 タイトル画面 」 にもどります.\n\n"
                           "準備はよろしいでしょうか ?",
                           platform::BoxIcon::Question,
                           platform::BoxButtons::YesNo) != platform::BoxAnswer::Yes) {
    return;
  }
  FormPaint();
  Running = false;
  platform_.Sleep(150);
  Phase = kPhaseTitleReturn;
  platform_.Waves.Stop("bgm");
  SaveSettings();
  mn_Save.SetEnabled(false);
  SaveMarkVisible = false;
  ResetGame();
  ZDR->ReloadSystemPictures();
  ErrorCode = 0;
  Phase = kPhaseLoadScenario;
  QSN->FileName = StartScript;
  QSN->LabelName = "#START";
  LoadSettings();
  FormPaint();
  LastTick = platform_.Clock.Milliseconds();
  Running = true;
}

}  // namespace murek
