// The message-window composition on each path beside a plain copy of one 640x480 frame: the
// mask blend of every row into the window screen, then that row copied to the screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/display/jfm_u_mask.h"
#include "engine/display/simd_path.h"

namespace murek {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::size_t kRowBytes = kWidth * 3;
constexpr std::size_t kFrameBytes = kRowBytes * kHeight;
constexpr std::size_t kGraphicRowBytes = 2 * kRowBytes;  // colour half, then mask half

constexpr SimdPath kPaths[] = {SimdPath::kAvx2, SimdPath::kSse2, SimdPath::kPortable};
constexpr const char* kPathNames[] = {"avx2", "sse2", "portable"};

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

// Arguments: the path (index into kPaths) and the mask kind.
void BM_MaskCompose(benchmark::State& state) {
  const auto path = static_cast<std::size_t>(state.range(0));
  const auto kind = static_cast<MaskKind>(state.range(1));
  state.SetLabel(std::string(kPathNames[path]) + " " + kMaskNames[kind]);
  const MaskRowFn mix = MaskRowFor(kPaths[path]);
  if (mix == nullptr) {
    state.SkipWithError("path not available here");
    return;
  }
  std::vector<std::uint8_t> page(kFrameBytes);
  for (std::size_t i = 0; i < kFrameBytes; ++i) page[i] = static_cast<std::uint8_t>(i * 3);
  const std::vector<std::uint8_t> graphic = WindowGraphic(kind);
  std::vector<std::uint8_t> windowScreen(kFrameBytes);
  std::vector<std::uint8_t> screen(kFrameBytes);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const std::uint8_t* colour = graphic.data() + y * kGraphicRowBytes;
      std::uint8_t* composed = windowScreen.data() + y * kRowBytes;
      mix(page.data() + y * kRowBytes, colour, colour + kRowBytes, composed, kWidth);
      std::memcpy(screen.data() + y * kRowBytes, composed, kRowBytes);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}

BENCHMARK(BM_MaskCompose)->ArgsProduct({{0, 1, 2}, {kWindowMask, kRandomMask}});

}  // namespace
}  // namespace murek
