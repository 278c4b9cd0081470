// Shows a blue-green-red frame (rows of 3 x width bytes) on a widget of the frame's size,
// without conversion. Present() sends the window only the rows that changed since the last
// frame, so what the player sees equals a full repaint at a fraction of its cost.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace murek::platform {

class FrameWidget : public QWidget {
 public:
  FrameWidget(int width, int height, QWidget* parent = nullptr);

  // Takes the frame `bits` (height rows of 3 x width bytes) as the one to show; only rows
  // `first` to `last` may differ from the frame shown before.
  void Present(const std::uint8_t* bits, int first, int last);
  // The frame the window shows now.
  const QImage& Shown() const { return image_; }

  // The pointer's presses and moves, in the frame's pixels. The frame never takes the
  // keyboard focus, so a click leaves it where it was.
  std::function<void(Qt::MouseButton button, int x, int y)> OnMouseDown;
  std::function<void(int x, int y)> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> shown_;
  QImage image_;  // over shown_
};

}  // namespace murek::platform
