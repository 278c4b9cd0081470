// The engine's pictures: 24-bit blue-green-red (the screen and every picture a script
// places) and 8-bit sheets (font sheets, whose values are coverage, not colours). Rows are
// top-down and unpadded: 3 x width bytes for 24 bits (1920 for the 640x480 screen).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "platform/memory.h"

namespace murek {

// Asks for a picture whose pixels are left as they come: for one that is filled whole before
// anything reads it, where clearing megabytes first would only cost time.
struct Uninitialised {};
inline constexpr Uninitialised kUninitialised{};

template <int BytesPerPixel>
class Picture {
 public:
  Picture() = default;
  // Black. calloc hands large blocks over as fresh pages, which are zero already: no pass
  // over megabytes.
  Picture(int width, int height) : Picture(width, height, std::calloc) {}
  Picture(int width, int height, Uninitialised)
      : Picture(width, height,
                [](std::size_t count, std::size_t size) { return std::malloc(count * size); }) {}

  Picture(const Picture& other) : Picture(other.width_, other.height_, kUninitialised) {
    std::copy_n(other.pixels_.get(), size_, pixels_.get());
    touchedFirst_ = other.touchedFirst_;
    touchedLast_ = other.touchedLast_;
  }
  Picture& operator=(const Picture& other) {
    if (this == &other) return *this;
    if (size_ != other.size_) *this = Picture(other.width_, other.height_, kUninitialised);
    width_ = other.width_;
    height_ = other.height_;
    std::copy_n(other.pixels_.get(), size_, pixels_.get());
    touchedFirst_ = other.touchedFirst_;
    touchedLast_ = other.touchedLast_;
    return *this;
  }
  // A picture moved from is empty.
  Picture(Picture&& other) noexcept { Swap(other); }
  Picture& operator=(Picture&& other) noexcept {
    Picture taken;
    taken.Swap(other);
    Swap(taken);
    return *this;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return size_ == 0; }
  std::size_t Stride() const { return static_cast<std::size_t>(width_) * BytesPerPixel; }

  // Writable access marks the rows as touched, so a paint can send only those.
  std::uint8_t* Row(int y) {
    Touch(y, y);
    return pixels_.get() + Stride() * static_cast<std::size_t>(y);
  }
  const std::uint8_t* Row(int y) const {
    return pixels_.get() + Stride() * static_cast<std::size_t>(y);
  }
  std::uint8_t* Bits() {
    Touch(0, height_ - 1);
    return pixels_.get();
  }
  const std::uint8_t* Bits() const { return pixels_.get(); }

  // Rows handed out for writing since the last TakeTouchedRows(), as first and last row;
  // first > last when none.
  std::pair<int, int> TakeTouchedRows() {
    const std::pair<int, int> rows{touchedFirst_, touchedLast_};
    touchedFirst_ = height_;
    touchedLast_ = -1;
    return rows;
  }

  friend bool operator==(const Picture& a, const Picture& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ &&
           std::equal(a.pixels_.get(), a.pixels_.get() + a.size_, b.pixels_.get());
  }

 private:
  void Swap(Picture& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(size_, other.size_);
    std::swap(pixels_, other.pixels_);
    std::swap(touchedFirst_, other.touchedFirst_);
    std::swap(touchedLast_, other.touchedLast_);
  }

  template <typename Allocate>
  Picture(int width, int height, Allocate allocate)
      : width_(width > 0 && height > 0 ? width : 0),
        height_(width > 0 && height > 0 ? height : 0),
        size_(static_cast<std::size_t>(width_) * height_ * BytesPerPixel),
        pixels_(size_ > 0 ? static_cast<std::uint8_t*>(allocate(size_, 1)) : nullptr) {
    if (size_ > 0 && !pixels_) throw std::bad_alloc();
    platform::MakePages(pixels_.get(), size_);
  }

  void Touch(int first, int last) {
    touchedFirst_ = std::min(touchedFirst_, first);
    touchedLast_ = std::max(touchedLast_, last);
  }

  int width_ = 0;
  int height_ = 0;
  std::size_t size_ = 0;
  struct Free {
    void operator()(std::uint8_t* pixels) const { std::free(pixels); }
  };
  // Not a vector: a vector would clear what kUninitialised leaves as it comes.
  std::unique_ptr<std::uint8_t, Free> pixels_;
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
