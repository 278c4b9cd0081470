#include "engine/services/about_unit.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "engine/core/main_u.h"
#include "platform/desktop/qt_text.h"

namespace murek {
namespace {

constexpr int kWidth = 320;
constexpr int kLogoWidth = 200;
constexpr int kLogoHeight = 110;

// Any picture of the logo's size will do; this one is drawn, so no file can be missing.
QPixmap Logo() {
  QPixmap logo(kLogoWidth, kLogoHeight);
  logo.fill(QColor(0x10, 0x10, 0x60));
  QPainter painter(&logo);
  painter.setPen(QColor(0xF0, 0xF0, 0xE8));
  QFont font = painter.font();
  font.setPixelSize(40);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(logo.rect(), Qt::AlignCenter, "murek");
  return logo;
}

// The text is given in CP932 bytes and converted for Qt, and adjustSize sets the width that
// showEvent centres on.
QLabel* TextLabel(const std::string& cp932, int y, QWidget* parent) {
  auto* label = new QLabel(platform::Cp932ToQString(cp932), parent);
  label->move(0, y);
  label->adjustSize();
  return label;
}

}  // namespace

Tabout_dlg::Tabout_dlg(TMainform& form) : QDialog(&form) {
  setWindowTitle("about");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  Image1 = new QLabel(this);
  Image1->setPixmap(Logo());
  // The logo is centred across the box: (320 - 200) / 2 = 60.
  Image1->setGeometry((kWidth - kLogoWidth) / 2, 12, kLogoWidth, kLogoHeight);
  Label1 = TextLabel(form.ApplicationTitle(), 136, this);
  Label5 = TextLabel(form.CopyrightText, 160, this);
  Button1 = new QPushButton("OK", this);
  // The button is centred the same way: (320 - 88) / 2 = 116. Its bottom at 218 fits within the
  // box's 232 height.
  Button1->setGeometry((kWidth - 88) / 2, 192, 88, 26);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(kWidth, 232);
}

void Tabout_dlg::showEvent(QShowEvent* event) {
  for (QLabel* label : {Label1, Label5}) {
    // Each label keeps its height and is centred by width: a 180-pixel label in the 320-pixel box
    // goes to x 70.
    label->move(width() / 2 - label->width() / 2, label->y());
  }
  QDialog::showEvent(event);
}

}  // namespace murek
