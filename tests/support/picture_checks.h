// Pictures for the pixel tests: noise that differs from picture to picture, byte access,
// a comparison that names the first differing byte, and golden frames kept as PNG files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/QmUtG.h"
#include "media/picture.h"
#include "media/picture_files.h"
#include "media/picture_writers.h"
#include "support/test_support.h"

namespace murek::test {

inline Picture24 Noise(int width, int height, std::uint32_t seed) {
  Picture24 picture(width, height);
  std::uint32_t state = seed * 2654435761u + 12345u;
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* row = picture.Row(y);
    for (std::size_t i = 0; i < picture.Stride(); ++i) {
      state = state * 1664525u + 1013904223u;
      row[i] = static_cast<std::uint8_t>(state >> 24);
    }
  }
  return picture;
}

inline std::uint8_t At(const Picture24& picture, int x, int y, int byte) {
  return picture.Row(y)[x * 3 + byte];
}
inline void Set(Picture24& picture, int x, int y, int byte, int value) {
  picture.Row(y)[x * 3 + byte] = static_cast<std::uint8_t>(value);
}
inline void CopyPixel(Picture24& to, int x, int y, const Picture24& from, int fromX, int fromY) {
  for (int c = 0; c < 3; ++c) Set(to, x, y, c, At(from, fromX, fromY, c));
}

inline testing::AssertionResult SamePicture(const Picture24& actual, const Picture24& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
    return testing::AssertionFailure() << actual.Width() << "x" << actual.Height() << ", not "
                                       << expected.Width() << "x" << expected.Height();
  }
  for (int y = 0; y < actual.Height(); ++y) {
    for (int x = 0; x < actual.Width(); ++x) {
      for (int c = 0; c < 3; ++c) {
        if (At(actual, x, y, c) != At(expected, x, y, c)) {
          return testing::AssertionFailure()
                 << "pixel (" << x << ", " << y << ") byte " << c << ": "
                 << int{At(actual, x, y, c)} << ", not " << int{At(expected, x, y, c)};
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

// Compares `picture` with tests/golden/<name>.png. On a mismatch (or a missing file) the
// frame it got goes to golden-got/<name>.png of the build's test folder, named in the
// failure. MUREK_UPDATE_GOLDEN=1 writes the frame into the source tree instead.
inline void ExpectGoldenFrame(const Picture24& picture, const std::string& name) {
  const std::string file = name + ".png";
  const std::string golden = std::string(MUREK_GOLDEN_DIR) + "/" + file;
  if (const char* update = std::getenv("MUREK_UPDATE_GOLDEN");
      update != nullptr && std::string(update) == "1") {
    WriteFile(golden, WritePng(picture));
    return;
  }
  std::string bytes, reason;
  Picture24 expected;
  const bool read = ReadPictureBytes(golden, bytes, reason) && DecodePng(bytes, expected, reason);
  testing::AssertionResult same =
      read ? SamePicture(picture, expected) : testing::AssertionFailure() << reason;
  if (same) return;
  const std::string got = std::string(MUREK_GOLDEN_OUT) + "/" + file;
  WriteFile(got, WritePng(picture));
  ADD_FAILURE() << "golden frame " << golden << ": " << same.message() << "; got " << got;
}

}  // namespace murek::test
