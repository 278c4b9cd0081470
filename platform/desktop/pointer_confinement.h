// Keeping the mouse pointer inside a rectangle of the screen, in place of ClipCursor, and
// placing it, in place of SetCursorPos.
#pragma once

#include <QRect>

namespace murek::platform {

class PointerConfinement {
 public:
  virtual ~PointerConfinement() = default;
  // Keeps the pointer inside `area` (screen pixels), moving it there first.
  virtual void Confine(const QRect& area) = 0;
  virtual void Release() = 0;
  // Moves the pointer to the screen point `at`.
  virtual void Place(const QPoint& at) = 0;
};

// Pointer barriers of the X server's XFIXES extension around the area. Elsewhere (another
// window system, no XFIXES) the pointer stays free: a desktop may not let a program hold it.
class DesktopPointerConfinement final : public PointerConfinement {
 public:
  DesktopPointerConfinement() = default;
  ~DesktopPointerConfinement() override { Release(); }
  DesktopPointerConfinement(const DesktopPointerConfinement&) = delete;
  DesktopPointerConfinement& operator=(const DesktopPointerConfinement&) = delete;

  void Confine(const QRect& area) override;
  void Release() override;
  void Place(const QPoint& at) override;

 private:
  unsigned long barriers_[4] = {};
  int count_ = 0;
};

}  // namespace murek::platform
