// TLoad_dlg (form Load_dlg): the load dialog. It records which slot the player chose, read
// and checked whole; the load command then resumes the game from it.
#pragma once

#include "engine/services/slot_dialog.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace murek {

class TLoad_dlg final : public TSlotDialog {
 public:
  static constexpr int kMinWidth = 240;
  static constexpr int kMinHeight = 200;
  static constexpr int kMaxWidth = 600;
  static constexpr int kMaxHeight = 400;

  // FormCreate.
  explicit TLoad_dlg(TMainform& form);
  // FormDestroy.
  ~TLoad_dlg() override;
  void Withdraw() override;

  QWidget* Panel1;
  QListWidget* Filelist;
  QWidget* Panel2;
  QLineEdit* comment;
  QCheckBox* Chk_Kakunin;
  QPushButton* load;
  QPushButton* cansel;
  QPushButton* owari;

  void FilelistClick();
  void FilelistDblClick();
  void loadClick();
  void canselClick();
  void owariClick();
  void FillFileList();

 private:
  bool FormKeyDown(int key) override;
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;
  void FormResize();
  // Reads and checks the selected slot and makes it the choice; false, refused in the status
  // line, when it is damaged.
  bool Choose();
};

}  // namespace murek
