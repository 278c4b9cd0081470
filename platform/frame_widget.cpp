#include "platform/frame_widget.h"

#include <QPaintEvent>
#include <QPainter>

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
}

void FrameWidget::Present(const std::uint8_t* bits) {
  const std::size_t stride = static_cast<std::size_t>(width_) * 3;
  int first = -1;
  int last = -1;
  for (int y = 0; y < height_; ++y) {
    const std::size_t offset = stride * static_cast<std::size_t>(y);
    if (std::memcmp(shown_.data() + offset, bits + offset, stride) == 0) continue;
    std::memcpy(shown_.data() + offset, bits + offset, stride);
    if (first < 0) first = y;
    last = y;
  }
  if (first >= 0) update(0, first, width_, last - first + 1);
}

void FrameWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), image_, event->rect());
}

}  // namespace murek::platform
