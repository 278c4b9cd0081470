// Shows a blue-green-red frame (rows of 3 x width bytes) on a widget of the frame's size,
// without conversion. Present() sends the window only the rows that changed since the last
// frame, so what the player sees equals a full repaint at a fraction of its cost.
// Scaled, as full screen shows it, the widget takes any size and shows the frame enlarged by
// the largest whole factor that fits, centred on black, at the colour depth chosen.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace murek::platform {

// Where a frame of `frame` pixels stands in an area of `area` pixels: enlarged by the largest
// whole factor that fits (at least 1) and centred.
QRect ScaledFrameRect(QSize area, QSize frame);
// The frame pixel under the point `at` of that area; points off the frame take the nearest
// edge pixel.
QPoint FramePointAt(QPoint at, QRect shown, QSize frame);
// Blue-green-red bytes as a 16-bit 5-6-5 display shows them: each channel cut to its bits and
// spread back over eight.
void QuantiseTo565(std::uint8_t* bgr, std::size_t bytes);

class FrameWidget : public QWidget {
 public:
  FrameWidget(int width, int height, QWidget* parent = nullptr);

  // Takes the frame `bits` (height rows of 3 x width bytes) as the one to show; only rows
  // `first` to `last` may differ from the frame shown before.
  void Present(const std::uint8_t* bits, int first, int last);
  // The frame the window shows now, before any scaling or depth.
  const QImage& Shown() const { return image_; }
  // Whether the widget has painted itself at least once.
  bool Painted() const { return painted_; }

  // Scaled at `depth` bits (16, 24 or 32), or back to the frame's own size.
  void SetScaled(bool scaled, int depth);
  bool Scaled() const { return scaled_; }
  // Where the frame stands in the widget.
  QRect FrameRect() const;
  // The widget point that shows the frame pixel `frame`.
  QPoint WidgetPoint(QPoint frame) const;
  // Keeps the child `widget` at the frame pixel `at`, scaled or not.
  void Place(QWidget& widget, QPoint at);

  // The pointer's presses and moves, in the frame's pixels. The frame never takes the
  // keyboard focus, so a click leaves it where it was.
  std::function<void(Qt::MouseButton button, int x, int y)> OnMouseDown;
  std::function<void(int x, int y)> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPoint FramePoint(const QMouseEvent& event) const;
  void PlaceChildren();
  void Quantise(int first, int last);

  int width_;
  int height_;
  std::vector<std::uint8_t> shown_;
  QImage image_;  // over shown_
  bool scaled_ = false;
  bool painted_ = false;
  bool quantised_ = false;
  std::vector<std::uint8_t> shownAtDepth_;  // shown_ at 16 bits while quantised
  QImage depthImage_;                       // over shownAtDepth_
};

}  // namespace murek::platform
