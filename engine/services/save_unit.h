// Tsave_dlg (form save_dlg): the save dialog. It saves the resume point and the flag
// snapshot into a new slot or over a chosen one, with the comment in game.ini.
#pragma once

#include <string>

#include "engine/services/slot_dialog.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace murek {

class Tsave_dlg final : public TSlotDialog {
 public:
  static constexpr std::size_t kCommentLimit = 64;  // CP932 bytes the player may type

  // FormCreate.
  explicit Tsave_dlg(TMainform& form);
  // FormDestroy.
  ~Tsave_dlg() override;

  QListWidget* filelist;
  QPushButton* sinki;
  QPushButton* uwakaki;
  QCheckBox* kakunin;
  QPushButton* kanryou;
  QLabel* Label1;
  QLineEdit* comment;
  QLineEdit* oldcomment;
  QGroupBox* enterradio;

  // The chosen item of `enterradio`: 0 新規保存, 1 上書き, 2 保存なし.
  int EnterItem() const { return enterItem_; }
  void SetEnterItem(int item);

  void filelistClick();
  void filelistDblClick();
  void sinkiClick();
  void uwakakiClick();
  void kanryouClick();
  void FillFileList();
  // False, with the slot and game.ini as they were, when either could not be written.
  bool SaveToSlot(const std::string& Path);

  int Saved = 0;
  int EnteredByKey = 0;

 private:
  bool FormKeyDown(int key) override;
  bool FormCloseQuery() override;
  void FormShow() override;
  void Overwrite(bool fromList);
  // The comment box's text in CP932, line breaks as blanks.
  std::string CommentText() const;

  QButtonGroup* enterButtons_;
  int enterItem_ = 0;
};

}  // namespace murek
