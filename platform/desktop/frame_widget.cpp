#include "platform/desktop/frame_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVariant>

#include <algorithm>
#include <cstring>

#include "platform/desktop/event_guard.h"

namespace murek::platform {
namespace {

// The frame pixel a child stands at, kept so that it stays there when the scale changes.
constexpr char kFramePlace[] = "murekFramePlace";

}  // namespace

QRect ScaledFrameRect(QSize area, QSize frame) {
  const int factor =
      std::max(1, std::min(area.width() / frame.width(), area.height() / frame.height()));
  const QSize size = frame * factor;
  return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
               size);
}

QPoint FramePointAt(QPoint at, QRect shown, QSize frame) {
  const int factor = shown.width() / frame.width();
  // Floor division: the pixel left of the frame's edge is off it, not on column 0.
  const auto frameCoordinate = [factor](int offset, int size) {
    const int pixel = offset >= 0 ? offset / factor : -((-offset + factor - 1) / factor);
    return std::clamp(pixel, 0, size - 1);
  };
  return {frameCoordinate(at.x() - shown.x(), frame.width()),
          frameCoordinate(at.y() - shown.y(), frame.height())};
}

void QuantiseTo565(std::uint8_t* bgr, std::size_t bytes) {
  for (std::size_t i = 0; i + 2 < bytes; i += 3) {
    const int blue = bgr[i] >> 3;
    const int green = bgr[i + 1] >> 2;
    const int red = bgr[i + 2] >> 3;
    bgr[i] = static_cast<std::uint8_t>(blue << 3 | blue >> 2);
    bgr[i + 1] = static_cast<std::uint8_t>(green << 2 | green >> 4);
    bgr[i + 2] = static_cast<std::uint8_t>(red << 3 | red >> 2);
  }
}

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

QRect FrameWidget::FrameRect() const {
  return scaled_ ? ScaledFrameRect(size(), QSize(width_, height_)) : QRect(0, 0, width_, height_);
}

QPoint FrameWidget::WidgetPoint(QPoint frame) const {
  const QRect shown = FrameRect();
  return shown.topLeft() + frame * (shown.width() / width_);
}

void FrameWidget::Place(QWidget& widget, QPoint at) {
  widget.setProperty(kFramePlace, at);
  widget.move(WidgetPoint(at));
}

void FrameWidget::PlaceChildren() {
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QVariant at = child->property(kFramePlace);
    if (at.isValid()) child->move(WidgetPoint(at.toPoint()));
  }
}

void FrameWidget::SetScaled(bool scaled, int depth) {
  scaled_ = scaled;
  quantised_ = scaled && depth == 16;
  if (scaled) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    setFixedSize(width_, height_);
  }
  if (quantised_) {
    shownAtDepth_ = shown_;
    depthImage_ = QImage(shownAtDepth_.data(), width_, height_, width_ * 3, QImage::Format_BGR888);
    Quantise(0, height_ - 1);
  } else {
    shownAtDepth_.clear();
    depthImage_ = QImage();
  }
  PlaceChildren();
  update();
}

void FrameWidget::Quantise(int first, int last) {
  const std::size_t stride = static_cast<std::size_t>(width_) * 3;
  const std::size_t offset = stride * static_cast<std::size_t>(first);
  const std::size_t bytes = stride * static_cast<std::size_t>(last - first + 1);
  std::memcpy(shownAtDepth_.data() + offset, shown_.data() + offset, bytes);
  QuantiseTo565(shownAtDepth_.data() + offset, bytes);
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
  if (changedFirst < 0) return;
  if (quantised_) Quantise(changedFirst, changedLast);
  const QPoint top = WidgetPoint(QPoint(0, changedFirst));
  const QPoint bottom = WidgetPoint(QPoint(width_, changedLast + 1));
  update(QRect(top, bottom - QPoint(1, 1)));
}

void FrameWidget::paintEvent(QPaintEvent* event) {
  painted_ = true;
  QPainter painter(this);
  if (!scaled_) {
    painter.drawImage(event->rect(), image_, event->rect());
    return;
  }
  const QRect shown = FrameRect();
  const QRegion border = QRegion(event->rect()).subtracted(shown);
  for (const QRect& rect : border) painter.fillRect(rect, Qt::black);
  const QRect target = event->rect().intersected(shown);
  if (target.isEmpty()) return;
  // Whole frame pixels around the target, so that each is drawn as one block.
  const QPoint first = FramePointAt(target.topLeft(), shown, QSize(width_, height_));
  const QPoint last = FramePointAt(target.bottomRight(), shown, QSize(width_, height_));
  const QRect source(first, last);
  painter.drawImage(QRect(WidgetPoint(source.topLeft()),
                          WidgetPoint(source.bottomRight() + QPoint(1, 1)) - QPoint(1, 1)),
                    quantised_ ? depthImage_ : image_, source);
}

QPoint FrameWidget::FramePoint(const QMouseEvent& event) const {
  const QPoint at = event.position().toPoint();
  return scaled_ ? FramePointAt(at, FrameRect(), QSize(width_, height_)) : at;
}

void FrameWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint at = FramePoint(*event);
  if (OnMouseDown) Guarded([&] { OnMouseDown(event->button(), at.x(), at.y()); });
}

void FrameWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = FramePoint(*event);
  if (OnMouseMove) Guarded([&] { OnMouseMove(at.x(), at.y()); });
}

void FrameWidget::resizeEvent(QResizeEvent* event) {
  PlaceChildren();
  QWidget::resizeEvent(event);
}

}  // namespace murek::platform
