// The glyph blend on its three paths, all giving the same bytes.
#include "media/glyph_row.h"

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "media/clip.h"

namespace murek {
namespace {

void GlyphRowPortable(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count,
                      GlyphColour colour) {
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned v = std::min<unsigned>(coverage[i], 15);
    if (v == 0) continue;
    const unsigned a = 16 * v + 15;
    std::uint8_t* p = pixels + 3 * i;
    p[0] = static_cast<std::uint8_t>(((255 - a) * p[0] + a * colour.Blue) >> 8);
    p[1] = static_cast<std::uint8_t>(((255 - a) * p[1] + a * colour.Green) >> 8);
    p[2] = static_cast<std::uint8_t>(((255 - a) * p[2] + a * colour.Red) >> 8);
  }
}

void GlyphRowsPortable(std::uint8_t* pixels, std::size_t stride, const std::uint8_t* coverage,
                       std::size_t coverageStride, std::size_t count, std::size_t rows,
                       GlyphColour colour) {
  for (; rows > 0; --rows, pixels += stride, coverage += coverageStride) {
    GlyphRowPortable(pixels, coverage, count, colour);
  }
}

// One row through the kernel of a whole glyph.
template <GlyphRowsFn Rows>
void OneRow(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t count,
            GlyphColour colour) {
  Rows(pixels, 0, coverage, 0, count, 1, colour);
}

#if defined(__SSE2__)
// Rows shorter than 16 pixels, which only a glyph cut by the screen's edge gives, go byte by
// byte on every path.
constexpr std::size_t kShortRow = 16;

// The colour as its three bytes from the lowest up, as the pixels hold them.
int ColourBits(GlyphColour colour) { return colour.Blue | colour.Green << 8 | colour.Red << 16; }

// The weight a = 16 v + 15 of each coverage byte as a byte, and 0 where the coverage is 0.
// v is at most 15, so shifting it within 16-bit lanes leaves the neighbouring byte alone.
__m128i Weights(__m128i coverage) {
  const __m128i v = _mm_min_epu8(coverage, _mm_set1_epi8(15));
  const __m128i blank = _mm_cmpeq_epi8(v, _mm_setzero_si128());
  return _mm_or_si128(_mm_slli_epi16(v, 4), _mm_andnot_si128(blank, _mm_set1_epi8(15)));
}

// The blend is ((255 - a) b + a c) >> 8 = b + (((c - b) a - b) >> 8), whose sum lies in
// 0-65535: computed modulo 2^16 it loses nothing, and its high byte is that of (c - b) a - b
// plus b, modulo 256. Where a is 0 the b is left out, and the pixel keeps its byte. These are
// the high bytes, in 16-bit lanes of b, c and a.
__m128i BlendWords(__m128i b, __m128i c, __m128i a) {
  const __m128i own = _mm_and_si128(b, _mm_cmpgt_epi16(a, _mm_setzero_si128()));
  return _mm_srli_epi16(_mm_sub_epi16(_mm_mullo_epi16(_mm_sub_epi16(c, b), a), own), 8);
}

__m128i LoadBytes(const std::uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

bool AnyInk(__m128i coverage) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(coverage, _mm_setzero_si128())) != 0xFFFF;
}

// SSE2 blends whole blocks of 16 pixels, 48 bytes, as three vectors. A row ends with those
// vectors of its last 16 pixels that hold bytes past the whole blocks, blended before anything
// is stored, so the pixels both hold come out the same from either: a row of 20 pixels is a
// block and one vector.
constexpr std::size_t kBlockPixels = 16;

// 16 pixel bytes, with the colour bytes and weights of their low and high eight as words.
__m128i BlendBytes(__m128i b, __m128i cLow, __m128i cHigh, __m128i aLow, __m128i aHigh) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = BlendWords(_mm_unpacklo_epi8(b, zero), cLow, aLow);
  const __m128i high = BlendWords(_mm_unpackhi_epi8(b, zero), cHigh, aHigh);
  return _mm_add_epi8(_mm_packus_epi16(low, high), b);
}

// phase[k]: the colour bytes, as words, of eight pixel bytes that begin k bytes past a
// pixel's start. A block's six runs of eight begin at phases 0, 2, 1, 0, 2, 1.
struct ColourSse2 {
  explicit ColourSse2(GlyphColour colour) {
    const __m128i bgr =
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(ColourBits(colour)), _mm_setzero_si128());
    const __m128i twice = _mm_shuffle_epi32(bgr, _MM_SHUFFLE(1, 0, 1, 0));
    phase[0] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(twice, _MM_SHUFFLE(0, 2, 1, 0)),
                                   _MM_SHUFFLE(1, 0, 2, 1));
    phase[1] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(twice, _MM_SHUFFLE(1, 0, 2, 1)),
                                   _MM_SHUFFLE(2, 1, 0, 2));
    phase[2] = _mm_shufflehi_epi16(_mm_shufflelo_epi16(twice, _MM_SHUFFLE(2, 1, 0, 2)),
                                   _MM_SHUFFLE(0, 2, 1, 0));
  }
  __m128i phase[3];
};

// The weights of eight pixels, given as words, spread over their 24 bytes as three vectors
// of words. SSE2 shuffles only words, and only within 64-bit halves: each vector first
// brings the words it needs into both halves.
struct Spread {
  __m128i words[3];
};

Spread SpreadWeights(__m128i weights) {
  const __m128i first = _mm_shuffle_epi32(weights, _MM_SHUFFLE(1, 0, 1, 0));
  const __m128i last = _mm_shuffle_epi32(weights, _MM_SHUFFLE(3, 2, 3, 2));
  return {_mm_shufflehi_epi16(_mm_shufflelo_epi16(first, _MM_SHUFFLE(1, 0, 0, 0)),
                              _MM_SHUFFLE(2, 2, 1, 1)),
          _mm_shufflehi_epi16(_mm_shufflelo_epi16(weights, _MM_SHUFFLE(3, 3, 3, 2)),
                              _MM_SHUFFLE(1, 0, 0, 0)),
          _mm_shufflehi_epi16(_mm_shufflelo_epi16(last, _MM_SHUFFLE(2, 2, 1, 1)),
                              _MM_SHUFFLE(3, 3, 3, 2))};
}

// Read from byte r, the last r of the 16 bytes are set.
constexpr std::uint8_t kEndOwn[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct BlockSse2 {
  __m128i bytes[3];
};

// The block's vectors from `from` on; those before it are left unset. Inline, so that the
// block stays in registers.
inline BlockSse2 BlendBlockSse2(const std::uint8_t* pixels, __m128i coverage,
                                const ColourSse2& colour, int from) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights = Weights(coverage);
  const Spread high = SpreadWeights(_mm_unpackhi_epi8(weights, zero));
  const __m128i* c = colour.phase;
  BlockSse2 block{};
  block.bytes[2] = BlendBytes(LoadBytes(pixels + 32), c[2], c[1], high.words[1], high.words[2]);
  if (from < 2) {
    const Spread low = SpreadWeights(_mm_unpacklo_epi8(weights, zero));
    block.bytes[1] = BlendBytes(LoadBytes(pixels + 16), c[1], c[0], low.words[2], high.words[0]);
    if (from < 1) {
      block.bytes[0] = BlendBytes(LoadBytes(pixels), c[0], c[2], low.words[0], low.words[1]);
    }
  }
  return block;
}

void StoreBlock(std::uint8_t* pixels, const BlockSse2& block, int from) {
  for (int i = from; i < 3; ++i) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 16 * i), block.bytes[i]);
  }
}

void GlyphRowsSse2(std::uint8_t* pixels, std::size_t stride, const std::uint8_t* coverage,
                   std::size_t coverageStride, std::size_t count, std::size_t rows,
                   GlyphColour colour) {
  if (count < kShortRow) {
    return GlyphRowsPortable(pixels, stride, coverage, coverageStride, count, rows, colour);
  }
  const ColourSse2 c(colour);
  const std::size_t whole = count - count % kBlockPixels;
  const std::size_t end = count - kBlockPixels;
  // The end's first vector; 3 when the whole blocks leave nothing.
  const int endFrom = 3 - static_cast<int>((3 * (count - whole) + 15) / 16);
  // The end is skipped when the pixels past the whole blocks are blank, as the whole blocks
  // blend those it shares with them; when there are none, it always is.
  const __m128i endOwn = LoadBytes(kEndOwn + (count - whole));
  for (; rows > 0; --rows, pixels += stride, coverage += coverageStride) {
    const __m128i endCoverage = LoadBytes(coverage + end);
    const bool endInked = AnyInk(_mm_and_si128(endCoverage, endOwn));
    BlockSse2 endBlock{};
    if (endInked) endBlock = BlendBlockSse2(pixels + 3 * end, endCoverage, c, endFrom);
    for (std::size_t i = 0; i < whole; i += kBlockPixels) {
      const __m128i blockCoverage = LoadBytes(coverage + i);
      if (AnyInk(blockCoverage)) {
        StoreBlock(pixels + 3 * i, BlendBlockSse2(pixels + 3 * i, blockCoverage, c, 0), 0);
      }
    }
    if (endInked) StoreBlock(pixels + 3 * end, endBlock, endFrom);
  }
}

#define MUREK_AVX2 __attribute__((target("avx2")))

// AVX2 blends a row 32 bytes at a time, as chunks 30 bytes apart: each blends its ten whole
// pixels and stores the first two bytes of the next one as it found them. The row's last 32
// bytes, read before any chunk is stored, end it, blending all they hold; a glyph's row of 20
// pixels is one chunk and that end. Each reads the 16 coverage bytes that hold its pixels and
// lie in the row: the first chunk those of pixels 0-15, the others those from five pixels
// before their own first, the end the row's last 16.
constexpr std::size_t kChunkBytes = 32;
constexpr std::size_t kChunkStep = 30;
constexpr std::size_t kChunkLead = 5;

enum ChunkKind { kFirstChunk, kNextChunk, kEnd };

// A chunk is blended as two runs of words: the even bytes, masked, and the odd bytes, shifted
// down. Both stay in place, so no unpacking or packing is needed. The chunk byte in word w
// of run `run` is 2 w + run.
//
// The vpshufb controls that bring each word of a run its weight, from the weights of its
// coverage bytes, and its colour byte, from the colour's three bytes, both held in each half.
// The high byte of every word is cleared, and so is the weight of the bytes a chunk leaves.
// `own` marks the coverage bytes of the ten whole pixels each chunk stands for. Every pixel of
// a row is some chunk's own, and a chunk whose own are all blank is skipped, whatever else it
// would blend: the end's first pixel, of which it holds two bytes, is whole in the chunk
// before it.
struct ChunkPicks {
  alignas(32) std::int8_t weight[3][2][32];  // [ChunkKind][run]
  alignas(32) std::int8_t colour[2][2][32];  // [chunk or end][run]
  alignas(32) std::int8_t own[3][32];        // [ChunkKind]
};

constexpr ChunkPicks MakeChunkPicks() {
  ChunkPicks picks{};
  const int lead = static_cast<int>(kChunkLead);
  for (int run = 0; run < 2; ++run) {
    for (int word = 0; word < 16; ++word) {
      const int byte = 2 * word + run;
      const bool whole = byte < static_cast<int>(kChunkStep);
      picks.weight[kFirstChunk][run][2 * word] = static_cast<std::int8_t>(whole ? byte / 3 : -128);
      picks.weight[kNextChunk][run][2 * word] =
          static_cast<std::int8_t>(whole ? lead + byte / 3 : -128);
      // The end begins one byte into a pixel, as 3 x count - 32 always does.
      picks.weight[kEnd][run][2 * word] = static_cast<std::int8_t>(lead + (byte + 1) / 3);
      picks.colour[0][run][2 * word] = static_cast<std::int8_t>(byte % 3);
      picks.colour[1][run][2 * word] = static_cast<std::int8_t>((byte + 1) % 3);
      for (auto* words : {picks.weight[0][run], picks.weight[1][run], picks.weight[2][run],
                          picks.colour[0][run], picks.colour[1][run]}) {
        words[2 * word + 1] = -128;
      }
    }
  }
  const int ownPixels = static_cast<int>(kChunkStep) / 3;
  for (int byte = 0; byte < 16; ++byte) {
    picks.own[kFirstChunk][byte] = byte < ownPixels ? -1 : 0;
    picks.own[kNextChunk][byte] = byte >= lead && byte < lead + ownPixels ? -1 : 0;
    picks.own[kEnd][byte] = byte > lead ? -1 : 0;
  }
  return picks;
}

constexpr ChunkPicks kChunkPicks = MakeChunkPicks();

// The weight a = 16 v + 15 of each coverage value v of 1-15, and 0 for 0, held in each half.
constexpr std::uint8_t kWeightOf[32] = {0,   31,  47,  63,  79,  95,  111, 127, 143, 159, 175,
                                        191, 207, 223, 239, 255, 0,   31,  47,  63,  79,  95,
                                        111, 127, 143, 159, 175, 191, 207, 223, 239, 255};

MUREK_AVX2 __m256i Pick(__m256i bytes, const void* picks) {
  return _mm256_shuffle_epi8(bytes, _mm256_loadu_si256(static_cast<const __m256i*>(picks)));
}

// The colour words of each run, for the chunks and for the end.
struct ColourAvx2 {
  __m256i run[2][2];
};

MUREK_AVX2 ColourAvx2 ColourRuns(GlyphColour colour) {
  const __m256i bgr = _mm256_broadcastsi128_si256(_mm_cvtsi32_si128(ColourBits(colour)));
  ColourAvx2 runs;
  for (int kind = 0; kind < 2; ++kind) {
    for (int run = 0; run < 2; ++run) {
      runs.run[kind][run] = Pick(bgr, kChunkPicks.colour[kind][run]);
    }
  }
  return runs;
}

MUREK_AVX2 __m256i LoadChunk(const std::uint8_t* pixels) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
}

MUREK_AVX2 void StoreChunk(std::uint8_t* pixels, __m256i bytes) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), bytes);
}

// 16 coverage bytes in each half: a load that needs no shuffle.
MUREK_AVX2 __m256i LoadCoverage(const std::uint8_t* coverage) {
  return _mm256_broadcastsi128_si256(LoadBytes(coverage));
}

MUREK_AVX2 bool AnyInk(__m256i coverage, ChunkKind kind) {
  return !_mm256_testz_si256(
      coverage, _mm256_load_si256(reinterpret_cast<const __m256i*>(kChunkPicks.own[kind])));
}

// As the SSE2 BlendWords, before the shift: the result is the high byte of each word.
MUREK_AVX2 __m256i BlendHigh(__m256i b, __m256i c, __m256i a) {
  const __m256i own = _mm256_and_si256(b, _mm256_cmpgt_epi16(a, _mm256_setzero_si256()));
  return _mm256_sub_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c, b), a), own);
}

MUREK_AVX2 __m256i BlendChunk(__m256i bytes, __m256i coverage, ChunkKind kind,
                              const __m256i (&colour)[2]) {
  const __m256i low = _mm256_set1_epi16(0xFF);
  const __m256i weights =
      _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kWeightOf)),
                          _mm256_min_epu8(coverage, _mm256_set1_epi8(15)));
  const __m256i even = BlendHigh(_mm256_and_si256(bytes, low), colour[0],
                                 Pick(weights, kChunkPicks.weight[kind][0]));
  const __m256i odd =
      BlendHigh(_mm256_srli_epi16(bytes, 8), colour[1], Pick(weights, kChunkPicks.weight[kind][1]));
  return _mm256_add_epi8(_mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_andnot_si256(low, odd)),
                         bytes);
}

// The chunk at `pixels`, whose coverage bytes begin at `coverage`, unless they are all blank.
MUREK_AVX2 void BlendInkedChunk(std::uint8_t* pixels, const std::uint8_t* coverage, ChunkKind kind,
                                const __m256i (&colour)[2]) {
  const __m256i chunkCoverage = LoadCoverage(coverage);
  if (AnyInk(chunkCoverage, kind)) {
    StoreChunk(pixels, BlendChunk(LoadChunk(pixels), chunkCoverage, kind, colour));
  }
}

MUREK_AVX2 void GlyphRowsAvx2(std::uint8_t* pixels, std::size_t stride,
                              const std::uint8_t* coverage, std::size_t coverageStride,
                              std::size_t count, std::size_t rows, GlyphColour colour) {
  if (count < kShortRow) {
    return GlyphRowsPortable(pixels, stride, coverage, coverageStride, count, rows, colour);
  }
  const ColourAvx2 c = ColourRuns(colour);
  const std::size_t end = 3 * count - kChunkBytes;
  for (; rows > 0; --rows, pixels += stride, coverage += coverageStride) {
    const __m256i endCoverage = LoadCoverage(coverage + count - 16);
    const bool endInked = AnyInk(endCoverage, kEnd);
    const __m256i endBytes = endInked ? LoadChunk(pixels + end) : _mm256_setzero_si256();
    BlendInkedChunk(pixels, coverage, kFirstChunk, c.run[0]);
    for (std::size_t at = kChunkStep; at <= end; at += kChunkStep) {
      BlendInkedChunk(pixels + at, coverage + at / 3 - kChunkLead, kNextChunk, c.run[0]);
    }
    if (endInked) StoreChunk(pixels + end, BlendChunk(endBytes, endCoverage, kEnd, c.run[1]));
  }
  // The caller's SSE code pays for upper halves left dirty. GCC clears them itself from -O2
  // on; this serves the unoptimized builds.
  _mm256_zeroupper();
}

#undef MUREK_AVX2

constexpr GlyphRowsFn kAvx2Rows = &GlyphRowsAvx2;
constexpr GlyphRowsFn kSse2Rows = &GlyphRowsSse2;
constexpr GlyphRowFn kAvx2Row = &OneRow<kAvx2Rows>;
constexpr GlyphRowFn kSse2Row = &OneRow<kSse2Rows>;
#else
constexpr GlyphRowsFn kAvx2Rows = nullptr;
constexpr GlyphRowsFn kSse2Rows = nullptr;
constexpr GlyphRowFn kAvx2Row = nullptr;
constexpr GlyphRowFn kSse2Row = nullptr;
#endif

}  // namespace

GlyphRowFn GlyphRowFor(SimdPath path) {
  return KernelOf<GlyphRowFn>(path, kAvx2Row, kSse2Row, &GlyphRowPortable);
}

GlyphRowsFn GlyphRowsFor(SimdPath path) {
  return KernelOf<GlyphRowsFn>(path, kAvx2Rows, kSse2Rows, &GlyphRowsPortable);
}

void BlendGlyph(Picture24& picture, long long x, long long y, const Picture8& sheet,
                long long cellX, long long cellY, GlyphColour colour) {
  static const GlyphRowsFn rows = GlyphRowsFor();
  BlendGlyph(rows, picture, x, y, sheet, cellX, cellY, colour);
}

void BlendGlyph(GlyphRowsFn rows, Picture24& picture, long long x, long long y,
                const Picture8& sheet, long long cellX, long long cellY, GlyphColour colour) {
  // Both tests are written so that no coordinate, however far off, overflows a sum; past
  // them every value is within a picture's size of the picture.
  if (cellX < 0 || cellY < 0 || cellX > sheet.Width() - kGlyphSize ||
      cellY > sheet.Height() - kGlyphSize) {
    return;
  }
  if (x <= -kGlyphSize || y <= -kGlyphSize || x >= picture.Width() || y >= picture.Height()) {
    return;
  }
  const ClippedDraw d = Clip(x, y, WideRect{cellX, cellY, cellX + kGlyphSize, cellY + kGlyphSize},
                             sheet.Width(), sheet.Height(), picture.Width(), picture.Height());
  if (d.Empty()) return;
  // Marking the first and the last row as touched marks those between.
  picture.Row(d.destY + d.height - 1);
  rows(picture.Row(d.destY) + 3 * static_cast<std::size_t>(d.destX), picture.Stride(),
       sheet.Row(d.srcY) + d.srcX, sheet.Stride(), static_cast<std::size_t>(d.width),
       static_cast<std::size_t>(d.height), colour);
}

}  // namespace murek
