#include "media/blend.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "media/clip.h"

namespace murek {
namespace {

// The overlay's weight k/16, k = 1..8, as a signed sum of powers of two: kTerms[k][j] is
// the sign of 2^-j. Each term moves the byte by its own rounded-down shifts, so the result
// is not the rounded weighted mean; levels 9-15 run the same terms from the overlay back.
constexpr int kTerms[9][5] = {
    {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}, {0, 0, 0, 1, 0},  {0, 0, 0, 1, 1}, {0, 0, 1, 0, 0},
    {0, 0, 1, 0, 1}, {0, 0, 1, 1, 0}, {0, 1, 0, 0, -1}, {0, 1, 0, 0, 0},
};

template <int K, int J>
void AddByteTerm(int& result, int from, int to) {
  if constexpr (kTerms[K][J] > 0) result += (to >> J) - (from >> J);
  if constexpr (kTerms[K][J] < 0) result -= (to >> J) - (from >> J);
}

template <int K>
std::uint8_t TowardsByte(int from, int to) {
  int result = from;
  AddByteTerm<K, 1>(result, from, to);
  AddByteTerm<K, 2>(result, from, to);
  AddByteTerm<K, 3>(result, from, to);
  AddByteTerm<K, 4>(result, from, to);
  return static_cast<std::uint8_t>(result);
}

// Eight bytes at once: a shifted word masked per byte holds the eight shifted bytes, and as
// every byte's result lies in 0-255 the wrapping word sums are exact.
template <int K, int J>
void AddWordTerm(std::uint64_t& result, std::uint64_t from, std::uint64_t to) {
  constexpr std::uint64_t kMask = 0x0101010101010101ull * (0xFFu >> J);
  const std::uint64_t step = ((to >> J) & kMask) - ((from >> J) & kMask);
  if constexpr (kTerms[K][J] > 0) result += step;
  if constexpr (kTerms[K][J] < 0) result -= step;
}

template <int K>
std::uint64_t TowardsWord(std::uint64_t from, std::uint64_t to) {
  std::uint64_t result = from;
  AddWordTerm<K, 1>(result, from, to);
  AddWordTerm<K, 2>(result, from, to);
  AddWordTerm<K, 3>(result, from, to);
  AddWordTerm<K, 4>(result, from, to);
  return result;
}

template <int K>
void TowardsRowPortable(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t* out,
                        std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t fromWord, toWord;
    std::memcpy(&fromWord, from + i, 8);
    std::memcpy(&toWord, to + i, 8);
    const std::uint64_t result = TowardsWord<K>(fromWord, toWord);
    std::memcpy(out + i, &result, 8);
  }
  for (; i < count; ++i) out[i] = TowardsByte<K>(from[i], to[i]);
}

#if defined(__SSE2__)
// Each byte shifted right by J. Vector shifts run on few ports, so a halving averages with
// zero instead: a byte whose low bit is cleared halves exactly.
template <int J>
__m128i ShiftBytes(__m128i bytes) {
  if constexpr (J == 1) {
    return _mm_avg_epu8(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xFE))),
                        _mm_setzero_si128());
  } else {
    return _mm_and_si128(_mm_srli_epi16(bytes, J), _mm_set1_epi8(static_cast<char>(0xFF >> J)));
  }
}

template <int K, int J>
void AddVectorTerm(__m128i& result, __m128i from, __m128i to) {
  if constexpr (kTerms[K][J] != 0) {
    const __m128i step = _mm_sub_epi8(ShiftBytes<J>(to), ShiftBytes<J>(from));
    result = kTerms[K][J] > 0 ? _mm_add_epi8(result, step) : _mm_sub_epi8(result, step);
  }
}

template <int K>
__m128i TowardsVector(__m128i from, __m128i to) {
  __m128i result = from;
  if constexpr (kTerms[K][1] > 0) {
    // from - (from >> 1) is from halved rounding up: one average.
    result = _mm_add_epi8(_mm_avg_epu8(from, _mm_setzero_si128()), ShiftBytes<1>(to));
  } else {
    AddVectorTerm<K, 1>(result, from, to);
  }
  AddVectorTerm<K, 2>(result, from, to);
  AddVectorTerm<K, 3>(result, from, to);
  AddVectorTerm<K, 4>(result, from, to);
  return result;
}

template <int K>
void TowardsRowSse2(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t* out,
                    std::size_t count) {
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i fromVector = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i toVector = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), TowardsVector<K>(fromVector, toVector));
  }
  TowardsRowPortable<K>(from + i, to + i, out + i, count - i);
}

// The same terms 32 bytes at a time. These functions alone are built for AVX2, so the
// program still runs where only SSE2 is; they are reached only once the processor has it.
template <int J>
__attribute__((target("avx2"))) __m256i ShiftBytes(__m256i bytes) {
  if constexpr (J == 1) {
    return _mm256_avg_epu8(_mm256_and_si256(bytes, _mm256_set1_epi8(static_cast<char>(0xFE))),
                           _mm256_setzero_si256());
  } else {
    return _mm256_and_si256(_mm256_srli_epi16(bytes, J),
                            _mm256_set1_epi8(static_cast<char>(0xFF >> J)));
  }
}

template <int K, int J>
__attribute__((target("avx2"))) void AddVectorTerm(__m256i& result, __m256i from, __m256i to) {
  if constexpr (kTerms[K][J] != 0) {
    const __m256i step = _mm256_sub_epi8(ShiftBytes<J>(to), ShiftBytes<J>(from));
    result = kTerms[K][J] > 0 ? _mm256_add_epi8(result, step) : _mm256_sub_epi8(result, step);
  }
}

template <int K>
__attribute__((target("avx2"))) __m256i TowardsVector(__m256i from, __m256i to) {
  __m256i result = from;
  if constexpr (kTerms[K][1] > 0) {
    result = _mm256_add_epi8(_mm256_avg_epu8(from, _mm256_setzero_si256()), ShiftBytes<1>(to));
  } else {
    AddVectorTerm<K, 1>(result, from, to);
  }
  AddVectorTerm<K, 2>(result, from, to);
  AddVectorTerm<K, 3>(result, from, to);
  AddVectorTerm<K, 4>(result, from, to);
  return result;
}

template <int K>
__attribute__((target("avx2"))) void TowardsRowAvx2(const std::uint8_t* from,
                                                    const std::uint8_t* to, std::uint8_t* out,
                                                    std::size_t count) {
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i fromVector = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    const __m256i toVector = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        TowardsVector<K>(fromVector, toVector));
  }
  // The tail runs code built for SSE2, which pays for upper halves left dirty. GCC clears
  // them itself from -O2 on; this serves the unoptimized builds, whose tests would otherwise
  // run the tails slowly.
  _mm256_zeroupper();
  TowardsRowSse2<K>(from + i, to + i, out + i, count - i);
}
#endif

// Levels 9-15 are levels 7-1 seen from the overlay.
template <int Level, SimdPath Path>
void BlendRow(const std::uint8_t* base, const std::uint8_t* overlay, std::uint8_t* out,
              std::size_t count) {
  constexpr int kLevel = Level <= 8 ? Level : 16 - Level;
  const std::uint8_t* const from = Level <= 8 ? base : overlay;
  const std::uint8_t* const to = Level <= 8 ? overlay : base;
  if constexpr (kLevel == 0) {
    CopyBytes(out, from, count);
#if defined(__SSE2__)
  } else if constexpr (Path == SimdPath::kAvx2) {
    TowardsRowAvx2<kLevel>(from, to, out, count);
  } else if constexpr (Path == SimdPath::kSse2) {
    TowardsRowSse2<kLevel>(from, to, out, count);
#endif
  } else {
    TowardsRowPortable<kLevel>(from, to, out, count);
  }
}

using BlendRows = std::array<BlendRowFn, 17>;

template <SimdPath Path, std::size_t... Levels>
constexpr BlendRows RowsOf(std::index_sequence<Levels...>) {
  return {&BlendRow<static_cast<int>(Levels), Path>...};
}

template <SimdPath Path>
constexpr BlendRows RowsOf() {
  return RowsOf<Path>(std::make_index_sequence<17>{});
}

#if defined(__SSE2__)
constexpr BlendRows kAvx2Rows = RowsOf<SimdPath::kAvx2>();
constexpr BlendRows kSse2Rows = RowsOf<SimdPath::kSse2>();
#else
constexpr BlendRows kAvx2Rows{};
constexpr BlendRows kSse2Rows{};
#endif
constexpr BlendRows kPortableRows = RowsOf<SimdPath::kPortable>();

std::size_t Bytes(int pixels) { return static_cast<std::size_t>(pixels) * 3; }

// A screen-sized target bounds a draw at 640x480, or less if it is smaller.
int BoundWidth(const Picture24& target) { return std::min(kScreenWidth, target.Width()); }
int BoundHeight(const Picture24& target) { return std::min(kScreenHeight, target.Height()); }

// Each band row of dest is refreshed from base over the overlay's width, starting at column
// 0; then the clipped pixels are blended over dest itself.
void BlendRectOver(Picture24& dest, const Picture24& base, const ClippedDraw& clip,
                   const Picture24& overlay, BlendRowFn blend) {
  const std::size_t refresh = Bytes(std::min({overlay.Width(), base.Width(), dest.Width()}));
  const std::size_t offset = Bytes(clip.destX);
  for (int row = 0; row < clip.height; ++row) {
    const int y = clip.destY + row;
    std::uint8_t* to = dest.Row(y);
    if (y < base.Height()) CopyBytes(to, base.Row(y), refresh);
    blend(to + offset, overlay.Row(clip.srcY + row) + Bytes(clip.srcX), to + offset,
          Bytes(clip.width));
  }
}

// The rectangle (X, Y, X + W, Y + H) of base and overlay, each read at the same place.
ClippedDraw RegionClip(int X, int Y, int W, int H, const Picture24& base, const Picture24& overlay,
                       int destWidth, int destHeight) {
  const WideRect region{X, Y, static_cast<long long>(X) + W, static_cast<long long>(Y) + H};
  return Clip(X, Y, region, std::min(base.Width(), overlay.Width()),
              std::min(base.Height(), overlay.Height()), destWidth, destHeight);
}

void BlendRegion(Picture24& dest, const Picture24& base, const Picture24& overlay,
                 const ClippedDraw& clip, BlendRowFn blend) {
  const std::size_t offset = Bytes(clip.destX);
  for (int y = clip.destY; y < clip.destY + clip.height; ++y) {
    blend(base.Row(y) + offset, overlay.Row(y) + offset, dest.Row(y) + offset, Bytes(clip.width));
  }
}

// Gives picture the size width x height, keeping the pixels both sizes share; new pixels
// are black.
void Resize(Picture24& picture, int width, int height) {
  if (picture.Width() == width && picture.Height() == height) return;
  Picture24 resized(width, height);
  const std::size_t bytes = Bytes(std::min(width, picture.Width()));
  const int rows = std::min(height, picture.Height());
  for (int y = 0; y < rows; ++y) std::memcpy(resized.Row(y), std::as_const(picture).Row(y), bytes);
  picture = std::move(resized);
}

// Row and column in its 4x4 block of the pixel that each dissolve phase 1-16 copies.
constexpr int kPhaseRow[16] = {0, 0, 2, 2, 1, 3, 1, 3, 0, 2, 0, 2, 1, 3, 1, 3};
constexpr int kPhaseColumn[16] = {0, 2, 2, 0, 3, 1, 1, 3, 1, 3, 3, 1, 0, 2, 2, 0};

constexpr int kCellWidth = 128;
constexpr int kCellHeight = 96;
constexpr int kSheetColumns = 5;
constexpr int kCells = 25;
constexpr int kZoom = 5;

// Each of the first `pixels` target pixels of a row takes source pixel x div 5.
void EnlargePixels(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels) {
  for (std::size_t copy = 0, x = 0; x < pixels; ++x, to += 3) {
    std::memcpy(to, from, 3);
    if (++copy == kZoom) copy = 0, from += 3;
  }
}

// rows[1, rowCount) become copies of the first `pixels` pixels of rows[0].
void CopyFirstRow(std::uint8_t* const* rows, int rowCount, std::size_t pixels) {
  for (int row = 1; row < rowCount; ++row) std::memcpy(rows[row], rows[0], pixels * 3);
}

void EnlargeRowsPortable(const std::uint8_t* from, std::uint8_t* const* rows, int rowCount,
                         std::size_t pixels) {
  EnlargePixels(from, rows[0], pixels);
  CopyFirstRow(rows, rowCount, pixels);
}

#if defined(__SSE2__)
// A source pixel's five copies are 15 bytes, laid side by side by byte shifts. While another
// target pixel follows, the source pixel has a next one, and a 16th byte written is written
// again after. Storing them to the first row only and copying it runs faster than storing
// each to every row.
void EnlargeRowsSse2(const std::uint8_t* from, std::uint8_t* const* rows, int rowCount,
                     std::size_t pixels) {
  const __m128i pixelBytes = _mm_cvtsi32_si128(0xFFFFFF);
  std::uint8_t* to = rows[0];
  std::size_t x = 0;
  for (; x + kZoom < pixels; x += kZoom, from += 3, to += kZoom * 3) {
    std::int32_t word;
    std::memcpy(&word, from, 4);
    const __m128i one = _mm_and_si128(_mm_cvtsi32_si128(word), pixelBytes);
    const __m128i two = _mm_or_si128(one, _mm_slli_si128(one, 3));
    const __m128i four = _mm_or_si128(two, _mm_slli_si128(two, 6));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_or_si128(four, _mm_slli_si128(one, 12)));
  }
  EnlargePixels(from, to, pixels - x);
  CopyFirstRow(rows, rowCount, pixels);
}

// The rows from target pixel x on, for the kernel that takes them over.
std::array<std::uint8_t*, kZoom> RowsFrom(std::uint8_t* const* rows, int rowCount, std::size_t x) {
  std::array<std::uint8_t*, kZoom> from{};
  for (int row = 0; row < rowCount; ++row) from[row] = rows[row] + x * 3;
  return from;
}

// A run of 32 source pixels, 96 bytes, enlarges to thirty lanes of 16 bytes. The bytes of a
// lane come from two neighbouring pixels at most, so from one 16-byte window of the run, and
// a byte shuffle builds the lane from its window.
constexpr std::size_t kRunPixels = 32;
constexpr std::size_t kRunLanes = kRunPixels * kZoom * 3 / 16;

struct RunShuffle {
  std::size_t window[kRunLanes];                // where each lane's window starts in the run
  alignas(32) std::int8_t pick[kRunLanes][16];  // the window byte each target byte takes
};

constexpr RunShuffle MakeRunShuffle() {
  RunShuffle shuffle{};
  for (std::size_t lane = 0; lane < kRunLanes; ++lane) {
    const std::size_t first = 16 * lane;
    const std::size_t window = std::min(first / 15 * 3, kRunPixels * 3 - 16);
    shuffle.window[lane] = window;
    for (std::size_t i = 0; i < 16; ++i) {
      const std::size_t target = first + i;
      shuffle.pick[lane][i] = static_cast<std::int8_t>(target / 15 * 3 + target % 3 - window);
    }
  }
  return shuffle;
}

constexpr RunShuffle kRunShuffle = MakeRunShuffle();

// Bytes [32 * v, 32 * v + 32) of the run's enlargement: lanes 2v and 2v + 1.
__attribute__((target("avx2"))) __m256i EnlargedVector(const std::uint8_t* run, std::size_t v) {
  const auto window = [run](std::size_t lane) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + kRunShuffle.window[lane]));
  };
  const __m256i windows =
      _mm256_inserti128_si256(_mm256_castsi128_si256(window(2 * v)), window(2 * v + 1), 1);
  return _mm256_shuffle_epi8(
      windows, _mm256_load_si256(reinterpret_cast<const __m256i*>(kRunShuffle.pick[2 * v])));
}

// Five vectors at a time are built, then stored to each row in turn, so that every row is
// written in order. Copying a built row to the others instead reads back what was just
// stored, and measured slower.
__attribute__((target("avx2"))) void EnlargeRowsAvx2(const std::uint8_t* from,
                                                     std::uint8_t* const* rows, int rowCount,
                                                     std::size_t pixels) {
  constexpr std::size_t kRunTarget = kRunPixels * kZoom;
  constexpr std::size_t kVectors = kRunLanes / 2;
  constexpr std::size_t kGroup = 5;
  std::size_t x = 0;
  for (; x + kRunTarget <= pixels; x += kRunTarget, from += kRunPixels * 3) {
    for (std::size_t first = 0; first < kVectors; first += kGroup) {
      __m256i vectors[kGroup];
      for (std::size_t v = 0; v < kGroup; ++v) vectors[v] = EnlargedVector(from, first + v);
      for (int row = 0; row < rowCount; ++row) {
        auto* to = reinterpret_cast<__m256i*>(rows[row] + x * 3) + first;
        for (std::size_t v = 0; v < kGroup; ++v) _mm256_storeu_si256(to + v, vectors[v]);
      }
    }
  }
  // The tail runs SSE2 code: as in the blend kernels, clear upper halves for the unoptimized
  // builds.
  _mm256_zeroupper();
  EnlargeRowsSse2(from, RowsFrom(rows, rowCount, x).data(), rowCount, pixels - x);
}

constexpr EnlargeRowsFn kAvx2Enlarge = &EnlargeRowsAvx2;
constexpr EnlargeRowsFn kSse2Enlarge = &EnlargeRowsSse2;
#else
constexpr EnlargeRowsFn kAvx2Enlarge = nullptr;
constexpr EnlargeRowsFn kSse2Enlarge = nullptr;
#endif

// Cell `cell` of sheet enlarged five times into target, as far as the cell lies inside the
// sheet and the enlargement inside target and 640x480. Returns the size written.
std::pair<int, int> EnlargeCell(const Picture24& sheet, int cell, Picture24& target) {
  if (cell < 0 || cell >= kCells) return {0, 0};
  const int cellX = cell % kSheetColumns * kCellWidth;
  const int cellY = cell / kSheetColumns * kCellHeight;
  const int cellWidth = std::clamp(sheet.Width() - cellX, 0, kCellWidth);
  const int cellHeight = std::clamp(sheet.Height() - cellY, 0, kCellHeight);
  const int width = std::min({target.Width(), kScreenWidth, cellWidth * kZoom});
  const int height = std::min({target.Height(), kScreenHeight, cellHeight * kZoom});
  if (width <= 0 || height <= 0) return {0, 0};
  const EnlargeRowsFn enlarge = EnlargeRowsFor();
  for (int y = 0; y < height; y += kZoom) {
    std::array<std::uint8_t*, kZoom> rows{};
    const int rowCount = std::min(kZoom, height - y);
    for (int row = 0; row < rowCount; ++row) rows[row] = target.Row(y + row);
    enlarge(sheet.Row(cellY + y / kZoom) + Bytes(cellX), rows.data(), rowCount,
            static_cast<std::size_t>(width));
  }
  return {width, height};
}

}  // namespace

EnlargeRowsFn EnlargeRowsFor(SimdPath path) {
  return KernelOf<EnlargeRowsFn>(path, kAvx2Enlarge, kSse2Enlarge, &EnlargeRowsPortable);
}

BlendRowFn BlendRowFor(int Level, SimdPath path) {
  if (Level < 0 || Level > 16) return nullptr;
  return KernelOf(path, kAvx2Rows[Level], kSse2Rows[Level], kPortableRows[Level]);
}

void BlendWhole(Picture24& screen, BlendBase Base, int X, int Y, BlendOverlay Overlay, int Level) {
  const Picture24& base = Base.picture;
  const Picture24& overlay = Overlay.picture;
  const int width = std::min(base.Width(), screen.Width());
  const int height = std::min(base.Height(), screen.Height());
  const ClippedDraw clip = Clip(X, Y, Rect{0, 0, overlay.Width(), overlay.Height()},
                                overlay.Width(), overlay.Height(), width, height);
  if (base.Empty() || overlay.Empty() || clip.Empty()) return;
  const BlendRowFn blend = BlendRowFor(Level);
  const std::size_t left = Bytes(clip.destX);
  const std::size_t middle = Bytes(clip.width);
  const std::size_t right = Bytes(width) - left - middle;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = base.Row(y);
    const bool inBand = y >= clip.destY && y < clip.destY + clip.height;
    if (!inBand) {
      CopyBytes(screen.Row(y), from, Bytes(width));
      continue;
    }
    if (blend == nullptr) continue;
    std::uint8_t* to = screen.Row(y);
    CopyBytes(to, from, left);
    blend(from + left, overlay.Row(clip.srcY + y - clip.destY) + Bytes(clip.srcX), to + left,
          middle);
    CopyBytes(to + left + middle, from + left + middle, right);
  }
}

void BlendRect(Picture24& screen, BlendBase Base, int X, int Y, const Rect& SrcRect,
               BlendOverlay Overlay, int Level) {
  const Picture24& base = Base.picture;
  const Picture24& overlay = Overlay.picture;
  const ClippedDraw clip = Clip(X, Y, SrcRect, overlay.Width(), overlay.Height(),
                                BoundWidth(screen), BoundHeight(screen));
  if (base.Empty() || overlay.Empty() || clip.Empty()) return;
  const BlendRowFn blend = BlendRowFor(Level);
  if (blend != nullptr) BlendRectOver(screen, base, clip, overlay, blend);
}

void BlendRectInto(Picture24& Dest, BlendBase Base, int X, int Y, const Rect& SrcRect,
                   BlendOverlay Overlay, int Level) {
  const Picture24& base = Base.picture;
  const Picture24& overlay = Overlay.picture;
  // Dest takes Base's size, so Base's size bounds it.
  const ClippedDraw clip =
      Clip(X, Y, SrcRect, overlay.Width(), overlay.Height(), std::min(kScreenWidth, base.Width()),
           std::min(kScreenHeight, base.Height()));
  if (base.Empty() || overlay.Empty() || clip.Empty()) return;
  Resize(Dest, base.Width(), base.Height());
  const BlendRowFn blend = BlendRowFor(Level);
  if (blend != nullptr) BlendRectOver(Dest, base, clip, overlay, blend);
}

void BlendRegion(Picture24& Dest, BlendOverlay Overlay, BlendBase Base, int X, int Y, int W, int H,
                 int Level) {
  const Picture24& base = Base.picture;
  const Picture24& overlay = Overlay.picture;
  const ClippedDraw clip =
      RegionClip(X, Y, W, H, base, overlay, BoundWidth(Dest), BoundHeight(Dest));
  const BlendRowFn blend = BlendRowFor(Level);
  if (clip.Empty() || blend == nullptr) return;
  BlendRegion(Dest, base, overlay, clip, blend);
}

void Dissolve(Picture24& screen, int X, int Y, const Rect& SrcRect, const Picture24& Src,
              int Phase) {
  if (Phase < 1 || Phase > 16) return;
  const ClippedDraw clip =
      Clip(X, Y, SrcRect, Src.Width(), Src.Height(), BoundWidth(screen), BoundHeight(screen));
  if (clip.Empty()) return;
  // The blocks start at the clipped corner.
  for (int y = kPhaseRow[Phase - 1]; y < clip.height; y += 4) {
    const std::uint8_t* from = Src.Row(clip.srcY + y) + Bytes(clip.srcX);
    std::uint8_t* to = screen.Row(clip.destY + y) + Bytes(clip.destX);
    for (int x = kPhaseColumn[Phase - 1]; x < clip.width; x += 4) {
      std::memcpy(to + Bytes(x), from + Bytes(x), 3);
    }
  }
}

void ShowFlipCell(Picture24& screen, const Picture24& Sheet, int Cell) {
  EnlargeCell(Sheet, Cell, screen);
}

void FlipCellOver(Picture24& Sheet, int Cell, Picture24& work) {
  const auto [width, height] = EnlargeCell(Sheet, Cell, work);
  // Only what was just drawn: the rest of the work picture is stale.
  const int rows = std::min(height, Sheet.Height());
  const std::size_t bytes = Bytes(std::min(width, Sheet.Width()));
  for (int y = 0; y < rows; ++y) std::memcpy(Sheet.Row(y), std::as_const(work).Row(y), bytes);
}

}  // namespace murek
