#include "platform/desktop/frame_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace murek::platform {

FrameWidget::FrameWidget(int width, int height, QWidget* parent)
    : QWidget(parent),
      width_(width),
      height_(height),
      shown_(static_cast<std::size_t>(width) * height * 3),
      image_(shown_.data(), width, height, width * 3, QImage::Format_BGR888) {
  setFixedSize(width, height);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  // Moves count without a button held.
  setMouseTracking(true);
}

void FrameWidget::Present(const std::uint8_t* bits, int first, int last) {
  const std::size_t stride = static_cast<std::size_t>(width_) * 3;
  int changedFirst = -1;
  int changedLast = -1;
  for (int y = std::max(first, 0); y <= std::min(last, height_ - 1); ++y) {
    const std::size_t offset = stride * static_cast<std::size_t>(y);
    if (std::memcmp(shown_.data() + offset, bits + offset, stride) == 0) continue;
    std::memcpy(shown_.data() + offset, bits + offset, stride);
    if (changedFirst < 0) changedFirst = y;
    changedLast = y;
  }
  if (changedFirst >= 0) update(0, changedFirst, width_, changedLast - changedFirst + 1);
}

void FrameWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), image_, event->rect());
}

void FrameWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (OnMouseDown) OnMouseDown(event->button(), at.x(), at.y());
}

void FrameWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (OnMouseMove) OnMouseMove(at.x(), at.y());
}

}  // namespace murek::platform
