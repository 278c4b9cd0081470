// Message boxes and the beep that goes before them (MessageBoxA and MessageBeep). The
// engine and the tools show every box through this interface, so tests script the answers.
// GUI thread only.
#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace murek::platform {

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A modal box with CP932 `caption` and plain `text`; event loops keep running meanwhile.
  virtual BoxAnswer Show(std::string_view caption, std::string_view text, BoxIcon icon,
                         BoxButtons buttons) = 0;
  // The same box with no owner window: a box of its own on the desktop.
  virtual BoxAnswer ShowUnowned(std::string_view caption, std::string_view text, BoxIcon icon,
                                BoxButtons buttons) = 0;
  // The system sound that belongs to `icon`.
  virtual void Beep(BoxIcon icon) = 0;
};

// Real boxes: QMessageBox over the dialog open, or else over `parent` (may be null).
class QtMessageBoxes final : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  BoxAnswer Show(std::string_view caption, std::string_view text, BoxIcon icon,
                 BoxButtons buttons) override;
  BoxAnswer ShowUnowned(std::string_view caption, std::string_view text, BoxIcon icon,
                        BoxButtons buttons) override;
  void Beep(BoxIcon icon) override;

 private:
  QWidget* parent_;
};

}  // namespace murek::platform
