// The engine's pictures: 24-bit blue-green-red (the screen and every picture a script
// places) and 8-bit sheets (font sheets, whose values are coverage, not colours). Rows are
// top-down and unpadded: 3 x width bytes for 24 bits (1920 for the 640x480 screen).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace murek {

// Asks for a picture whose pixels are left as they come: for one that is filled whole before
// anything reads it, where clearing megabytes first would only cost time.
struct Uninitialised {};
inline constexpr Uninitialised kUninitialised{};

namespace detail {

// Leaves bytes added without a value uninitialised instead of zeroing them.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <typename U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
};

}  // namespace detail

template <int BytesPerPixel>
class Picture {
 public:
  Picture() = default;
  // Black.
  Picture(int width, int height) : Picture(width, height, kUninitialised) {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  }
  Picture(int width, int height, Uninitialised)
      : width_(width > 0 && height > 0 ? width : 0),
        height_(width > 0 && height > 0 ? height : 0),
        pixels_(static_cast<std::size_t>(width_) * height_ * BytesPerPixel) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return pixels_.empty(); }
  std::size_t Stride() const { return static_cast<std::size_t>(width_) * BytesPerPixel; }

  // Writable access marks the rows as touched, so a paint can send only those.
  std::uint8_t* Row(int y) {
    Touch(y, y);
    return pixels_.data() + Stride() * static_cast<std::size_t>(y);
  }
  const std::uint8_t* Row(int y) const {
    return pixels_.data() + Stride() * static_cast<std::size_t>(y);
  }
  std::uint8_t* Bits() {
    Touch(0, height_ - 1);
    return pixels_.data();
  }
  const std::uint8_t* Bits() const { return pixels_.data(); }

  // Rows handed out for writing since the last TakeTouchedRows(), as first and last row;
  // first > last when none.
  std::pair<int, int> TakeTouchedRows() {
    const std::pair<int, int> rows{touchedFirst_, touchedLast_};
    touchedFirst_ = height_;
    touchedLast_ = -1;
    return rows;
  }

  friend bool operator==(const Picture& a, const Picture& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ && a.pixels_ == b.pixels_;
  }

 private:
  void Touch(int first, int last) {
    touchedFirst_ = std::min(touchedFirst_, first);
    touchedLast_ = std::max(touchedLast_, last);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t, detail::DefaultInitAllocator<std::uint8_t>> pixels_;
  int touchedFirst_ = 0;
  int touchedLast_ = height_ - 1;
};

using Picture24 = Picture<3>;
using Picture8 = Picture<1>;

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

}  // namespace murek

namespace murek {

// Left, top, right, bottom; right and bottom exclusive.
struct Rect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

}  // namespace murek
