// Tabout_dlg (form about_dlg): the about box, with the game's title and copyright line over
// the engine's logo. The main window creates, shows and frees it.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace murek {

class TMainform;

class Tabout_dlg final : public QDialog {
 public:
  // FormCreate: fills the labels.
  explicit Tabout_dlg(TMainform& form);

  QLabel* Image1;
  QLabel* Label1;  // the application's title
  QLabel* Label5;  // the game's copyright line
  QPushButton* Button1;

 protected:
  // FormShow: both labels centred across the box.
  void showEvent(QShowEvent* event) override;
};

}  // namespace murek
