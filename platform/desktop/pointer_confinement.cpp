/*
 * Confines the pointer with four XFIXES pointer barriers along the edges of the area, after moving
 * the pointer inside it, and Release destroys them again. Confine releases the previous barriers
 * first, so no more than four exist, and count_ records how many are live. Without an X11 display,
 * with an empty area, or with XFIXES below version 5, Confine leaves the pointer free.
 */
#include "platform/desktop/pointer_confinement.h"

#include <QCursor>
#include <QGuiApplication>
// After Qt's headers: Xlib defines names that they use.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>

namespace murek::platform {
namespace {

Display* X11Display() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->display() : nullptr;
}

// Pointer barriers need XFIXES 5; the event and error bases the query reports are not used here.
bool HasBarriers(Display* display) {
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  return XFixesQueryExtension(display, &event, &error) != 0 &&
         XFixesQueryVersion(display, &major, &minor) != 0 && major >= 5;
}

}  // namespace

void DesktopPointerConfinement::Confine(const QRect& area) {
  Release();
  Display* display = X11Display();
  if (display == nullptr || area.isEmpty() || !HasBarriers(display)) return;
  const Window root = DefaultRootWindow(display);
  Window rootBack = 0;
  Window child = 0;
  int x = 0;
  int y = 0;
  int winX = 0;
  int winY = 0;
  unsigned int mask = 0;
  XQueryPointer(display, root, &rootBack, &child, &x, &y, &winX, &winY, &mask);
  const int left = area.left();
  const int top = area.top();
  const int right = area.left() + area.width();  // the first column outside
  const int bottom = area.top() + area.height();
  // Clamped to the last column and row inside: an area at x 100 and 50 wide gives right 150, so a
  // pointer at x 200 moves to 149.
  XWarpPointer(display, None, root, 0, 0, 0, 0, std::clamp(x, left, right - 1),
               std::clamp(y, top, bottom - 1));
  // Each barrier lets the pointer pass towards the inside only.
  barriers_[0] = XFixesCreatePointerBarrier(display, root, left, top, left, bottom,
                                            BarrierPositiveX, 0, nullptr);
  barriers_[1] = XFixesCreatePointerBarrier(display, root, right, top, right, bottom,
                                            BarrierNegativeX, 0, nullptr);
  barriers_[2] = XFixesCreatePointerBarrier(display, root, left, top, right, top, BarrierPositiveY,
                                            0, nullptr);
  barriers_[3] = XFixesCreatePointerBarrier(display, root, left, bottom, right, bottom,
                                            BarrierNegativeY, 0, nullptr);
  count_ = 4;
  XFlush(display);
}

void DesktopPointerConfinement::Release() {
  // With no barriers there is nothing to destroy, and the display is not asked for.
  if (count_ == 0) return;
  if (Display* display = X11Display()) {
    for (int i = 0; i < count_; ++i) XFixesDestroyPointerBarrier(display, barriers_[i]);
    XFlush(display);
  }
  count_ = 0;
}

void DesktopPointerConfinement::Place(const QPoint& at) { QCursor::setPos(at); }

}  // namespace murek::platform
