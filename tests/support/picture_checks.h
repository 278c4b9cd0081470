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

// `picture` against the PNG file `name` of the source tree's folder `kept`. When they differ
// (or nothing is kept yet) the picture got goes to `got`/`name`, which the failure names;
// with MUREK_UPDATE_GOLDEN=1 in the environment the kept file is written anew instead.
inline testing::AssertionResult MatchesGolden(const Picture24& picture, const std::string& kept,
                                              const std::string& got, const std::string& name) {
  PngLayout layout;
  layout.width = picture.Width();
  layout.height = picture.Height();
  const auto png = [&] {
    return WritePng(layout,
                    [&](int x, int y, int channel) { return At(picture, x, y, 2 - channel); });
  };
  const std::string keptPath = kept + "/" + name;
  const char* update = std::getenv("MUREK_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    WriteFile(keptPath, png());
    return testing::AssertionSuccess() << "written anew: " << keptPath;
  }
  Picture24 expected;
  std::string reason;
  testing::AssertionResult same = testing::AssertionFailure() << "cannot read " << keptPath;
  if (std::filesystem::exists(keptPath) && DecodePng(ReadFile(keptPath), expected, reason)) {
    same = SamePicture(picture, expected);
  }
  if (same) return same;
  const std::string gotPath = got + "/" + name;
  WriteFile(gotPath, png());
  return same << "; the frame got is " << gotPath
              << " (MUREK_UPDATE_GOLDEN=1 keeps it as the expected one)";
}

}  // namespace murek::test
