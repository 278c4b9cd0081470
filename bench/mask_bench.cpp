// The message-window composition on each path beside a plain copy of one 640x480 frame: the
// mask blend of every row into the window screen, then that row copied to the screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/frame_bench.h"
#include "media/mask_row.h"

namespace murek {
namespace {

constexpr int kWidth = kScreenWidth;
constexpr int kHeight = kScreenHeight;
constexpr std::size_t kRowBytes = kWidth * 3;
constexpr std::size_t kGraphicRowBytes = 2 * kRowBytes;  // colour half, then mask half

enum MaskKind { kWindowMask, kRandomMask };
constexpr const char* kMaskNames[] = {"window", "random"};

// A message window as games draw it: a band of rows whose frame is opaque (0) around a
// translucent panel (128); the page shows through unchanged (255) everywhere else.
int WindowMask(int x, int y) {
  constexpr int kTop = 320, kBottom = 470, kLeft = 10, kRight = 630, kFrame = 4;
  if (y < kTop || y >= kBottom || x < kLeft || x >= kRight) return 255;
  const bool frame =
      y < kTop + kFrame || y >= kBottom - kFrame || x < kLeft + kFrame || x >= kRight - kFrame;
  return frame ? 0 : 128;
}

std::vector<std::uint8_t> WindowGraphic(MaskKind kind) {
  std::vector<std::uint8_t> graphic(kGraphicRowBytes * kHeight);
  std::mt19937 random(2102);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = graphic.data() + y * kGraphicRowBytes;
    for (std::size_t i = 0; i < kRowBytes; ++i) row[i] = static_cast<std::uint8_t>(i * 5 + y);
    for (int x = 0; x < kWidth; ++x) {
      const int m = kind == kWindowMask ? WindowMask(x, y) : static_cast<int>(random() & 0xFF);
      std::memset(row + kRowBytes + x * 3, m, 3);
    }
  }
  return graphic;
}

// Arguments: the path and the mask kind. The fastest path on the random mask is the worst
// case of the engine's own composition.
void BM_MaskCompose(benchmark::State& state) {
  const SimdPath path = bench::PathArg(state);
  const auto kind = static_cast<MaskKind>(state.range(1));
  state.SetLabel(std::string(PathName(path)) + " " + kMaskNames[kind]);
  const MaskRowFn mix = MaskRowFor(path);
  std::vector<std::uint8_t> page(bench::kFrameBytes);
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i * 3);
  const std::vector<std::uint8_t> graphic = WindowGraphic(kind);
  std::vector<std::uint8_t> windowScreen(bench::kFrameBytes);
  std::vector<std::uint8_t> screen(bench::kFrameBytes);
  bench::MeasureFrames(state, [&] {
    for (int y = 0; y < kHeight; ++y) {
      const std::uint8_t* colour = graphic.data() + y * kGraphicRowBytes;
      std::uint8_t* composed = windowScreen.data() + y * kRowBytes;
      mix(page.data() + y * kRowBytes, colour, colour + kRowBytes, composed, kWidth);
      std::memcpy(screen.data() + y * kRowBytes, composed, kRowBytes);
    }
  });
}

BENCHMARK(BM_MaskCompose)
    ->ArgsProduct({bench::AvailablePathArgs(), {kWindowMask, kRandomMask}})
    ->ArgNames({"path", "mask"});

}  // namespace
}  // namespace murek
