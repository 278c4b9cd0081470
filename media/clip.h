// What drawing operations share: a row copy, and the clipping, whose bounds are 64-bit so that
// no sum of coordinates can overflow.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "media/picture.h"

namespace murek {

// `to` may be `from` itself, or lie apart from it.
inline void CopyBytes(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  if (to != from) std::memcpy(to, from, count);
}

// The part of a draw that lies inside both the source and the destination: `width` x
// `height` pixels from (srcX, srcY) to (destX, destY). Empty when nothing is left.
struct ClippedDraw {
  int srcX, srcY, destX, destY, width, height;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// A source rectangle in 64-bit, for rectangles given as position and size.
struct WideRect {
  long long left, top, right, bottom;
};

inline ClippedDraw Clip(long long x, long long y, WideRect src, long long srcWidth,
                        long long srcHeight, long long destWidth, long long destHeight) {
  auto [left, top, right, bottom] = src;
  // A source rectangle partly outside its picture draws only the part inside, shifted.
  if (left < 0) x -= left, left = 0;
  if (top < 0) y -= top, top = 0;
  right = std::min(right, srcWidth);
  bottom = std::min(bottom, srcHeight);
  if (x < 0) left -= x, x = 0;
  if (y < 0) top -= y, y = 0;
  right = std::min(right, left + (destWidth - x));
  bottom = std::min(bottom, top + (destHeight - y));
  if (right <= left || bottom <= top) return {0, 0, 0, 0, 0, 0};
  return {static_cast<int>(left), static_cast<int>(top),          static_cast<int>(x),
          static_cast<int>(y),    static_cast<int>(right - left), static_cast<int>(bottom - top)};
}

inline ClippedDraw Clip(long long x, long long y, const Rect& src, long long srcWidth,
                        long long srcHeight, long long destWidth, long long destHeight) {
  return Clip(x, y, WideRect{src.Left, src.Top, src.Right, src.Bottom}, srcWidth, srcHeight,
              destWidth, destHeight);
}

}  // namespace murek
