// The mask blend row kernel on its three paths, all giving the same bytes.
#include "media/mask_row.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "media/clip.h"

namespace murek {
namespace {

std::uint8_t MixByte(unsigned back, unsigned fore, unsigned m) {
  return static_cast<std::uint8_t>((back * (m + 1) + fore * (256 - m)) >> 8);
}

void MaskRowPortable(const std::uint8_t* back, const std::uint8_t* fore, const std::uint8_t* mask,
                     std::uint8_t* out, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels * 3; i += 3) {
    const unsigned m = mask[i];
    out[i] = MixByte(back[i], fore[i], m);
    out[i + 1] = MixByte(back[i + 1], fore[i + 1], m);
    out[i + 2] = MixByte(back[i + 2], fore[i + 2], m);
  }
}

#if defined(__SSE2__)
// The vector paths rewrite the sum as (back - fore) * m + back + 256 * fore. The true sum
// lies in 0-65535, so computing it modulo 2^16 loses nothing, and its high byte is the high
// byte of (back - fore) * m + back plus fore, modulo 256: one multiplication per byte, in
// 16-bit lanes, with every wrap exact.
__m128i MixWords(__m128i back, __m128i fore, __m128i m) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(back, fore), m), back), 8);
}

__m128i MixBytes(__m128i back, __m128i fore, __m128i m) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = MixWords(_mm_unpacklo_epi8(back, zero), _mm_unpacklo_epi8(fore, zero),
                               _mm_unpacklo_epi8(m, zero));
  const __m128i high = MixWords(_mm_unpackhi_epi8(back, zero), _mm_unpackhi_epi8(fore, zero),
                                _mm_unpackhi_epi8(m, zero));
  return _mm_add_epi8(_mm_packus_epi16(low, high), fore);
}

// The weights of 16 output bytes that begin `Phase` bytes past the start of a pixel, read
// from the 16 mask bytes at that pixel's start. SSE2 has no byte shuffle: the blue bytes
// are kept, and as each output byte has exactly one blue byte among its own byte and its
// two neighbours on the side the phase gives, two byte shifts and ors spread them. None of
// the 16 bytes lies outside the pixels that the output bytes belong to.
template <int Phase>
__m128i SpreadBlue(const std::uint8_t* maskPixel) {
  const __m128i kBlue = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
  const __m128i blue =
      _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(maskPixel)), kBlue);
  if constexpr (Phase == 0) {
    return _mm_or_si128(blue, _mm_or_si128(_mm_slli_si128(blue, 1), _mm_slli_si128(blue, 2)));
  } else if constexpr (Phase == 1) {
    return _mm_or_si128(blue, _mm_or_si128(_mm_slli_si128(blue, 1), _mm_srli_si128(blue, 1)));
  } else {
    return _mm_or_si128(blue, _mm_or_si128(_mm_srli_si128(blue, 1), _mm_srli_si128(blue, 2)));
  }
}

template <int Offset>
void MixVectorSse2(const std::uint8_t* back, const std::uint8_t* fore, __m128i m,
                   std::uint8_t* out) {
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(back + Offset));
  const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fore + Offset));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + Offset), MixBytes(b, f, m));
}

bool AllBytesAre(__m128i bytes, std::uint8_t value) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(value)))) ==
         0xFFFF;
}

constexpr std::size_t kSse2Block = 48;  // 16 pixels, three vectors

// The masks the engine draws through are mostly long runs of 255 (back shows) and of 0
// (fore shows); a block inside such a run is a copy, and the other row is not even read.
void MixBlockSse2(const std::uint8_t* back, const std::uint8_t* fore, const std::uint8_t* mask,
                  std::uint8_t* out) {
  const __m128i m0 = SpreadBlue<0>(mask);
  const __m128i m1 = SpreadBlue<1>(mask + 15);
  const __m128i m2 = SpreadBlue<2>(mask + 30);
  if (AllBytesAre(_mm_and_si128(_mm_and_si128(m0, m1), m2), 255)) {
    return CopyBytes(out, back, kSse2Block);
  }
  if (AllBytesAre(_mm_or_si128(_mm_or_si128(m0, m1), m2), 0)) {
    return CopyBytes(out, fore, kSse2Block);
  }
  MixVectorSse2<0>(back, fore, m0, out);
  MixVectorSse2<16>(back, fore, m1, out);
  MixVectorSse2<32>(back, fore, m2, out);
}

void MaskRowSse2(const std::uint8_t* back, const std::uint8_t* fore, const std::uint8_t* mask,
                 std::uint8_t* out, std::size_t pixels) {
  const std::size_t bytes = pixels * 3;
  std::size_t i = 0;
  for (; i + kSse2Block <= bytes; i += kSse2Block) {
    MixBlockSse2(back + i, fore + i, mask + i, out + i);
  }
  MaskRowPortable(back + i, fore + i, mask + i, out + i, (bytes - i) / 3);
}

#define MUREK_AVX2 __attribute__((target("avx2")))

MUREK_AVX2 __m256i MixWords(__m256i back, __m256i fore, __m256i m) {
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(back, fore), m), back), 8);
}

// Unpacking and packing both work within 128-bit halves, so the bytes come back in place.
MUREK_AVX2 __m256i MixBytes(__m256i back, __m256i fore, __m256i m) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = MixWords(_mm256_unpacklo_epi8(back, zero), _mm256_unpacklo_epi8(fore, zero),
                               _mm256_unpacklo_epi8(m, zero));
  const __m256i high = MixWords(_mm256_unpackhi_epi8(back, zero), _mm256_unpackhi_epi8(fore, zero),
                                _mm256_unpackhi_epi8(m, zero));
  return _mm256_add_epi8(_mm256_packus_epi16(low, high), fore);
}

// kSpread[phase][j]: for 16 output bytes that begin `phase` bytes past the start of a pixel,
// the byte of the 16 mask bytes read from that start which holds output byte j's blue.
constexpr std::uint8_t kSpread[3][16] = {
    {0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15},
    {0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15},
    {0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15},
};

MUREK_AVX2 __m128i LoadHalf(const std::uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// A vpshufb cannot cross the 128-bit halves, so each half reads its own 16 mask bytes.
template <int Offset>
MUREK_AVX2 __m256i SpreadBlueAvx2(const std::uint8_t* mask) {
  constexpr int kLowPhase = Offset % 3;
  constexpr int kHighPhase = (Offset + 16) % 3;
  const __m256i bytes =
      _mm256_inserti128_si256(_mm256_castsi128_si256(LoadHalf(mask + Offset - kLowPhase)),
                              LoadHalf(mask + Offset + 16 - kHighPhase), 1);
  const __m256i spread = _mm256_inserti128_si256(
      _mm256_castsi128_si256(LoadHalf(kSpread[kLowPhase])), LoadHalf(kSpread[kHighPhase]), 1);
  return _mm256_shuffle_epi8(bytes, spread);
}

template <int Offset>
MUREK_AVX2 void MixVectorAvx2(const std::uint8_t* back, const std::uint8_t* fore, __m256i m,
                              std::uint8_t* out) {
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(back + Offset));
  const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fore + Offset));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + Offset), MixBytes(b, f, m));
}

constexpr std::size_t kAvx2Block = 96;  // 32 pixels, three vectors

MUREK_AVX2 void MixBlockAvx2(const std::uint8_t* back, const std::uint8_t* fore,
                             const std::uint8_t* mask, std::uint8_t* out) {
  const __m256i m0 = SpreadBlueAvx2<0>(mask);
  const __m256i m1 = SpreadBlueAvx2<32>(mask);
  const __m256i m2 = SpreadBlueAvx2<64>(mask);
  const __m256i all = _mm256_and_si256(_mm256_and_si256(m0, m1), m2);
  if (_mm256_testc_si256(all, _mm256_set1_epi8(-1))) return CopyBytes(out, back, kAvx2Block);
  const __m256i any = _mm256_or_si256(_mm256_or_si256(m0, m1), m2);
  if (_mm256_testz_si256(any, any)) return CopyBytes(out, fore, kAvx2Block);
  MixVectorAvx2<0>(back, fore, m0, out);
  MixVectorAvx2<32>(back, fore, m1, out);
  MixVectorAvx2<64>(back, fore, m2, out);
}

// What is left of a row after its 32-pixel blocks goes to the SSE2 kernel.
MUREK_AVX2 void MaskRowAvx2(const std::uint8_t* back, const std::uint8_t* fore,
                            const std::uint8_t* mask, std::uint8_t* out, std::size_t pixels) {
  const std::size_t bytes = pixels * 3;
  std::size_t i = 0;
  for (; i + kAvx2Block <= bytes; i += kAvx2Block) {
    MixBlockAvx2(back + i, fore + i, mask + i, out + i);
  }
  // SSE code that runs with the upper halves dirty, here and in the caller, is slowed on
  // every instruction. GCC clears them itself from -O2 on; this serves the unoptimized
  // builds, whose tests would otherwise run the tails slowly.
  _mm256_zeroupper();
  MaskRowSse2(back + i, fore + i, mask + i, out + i, (bytes - i) / 3);
}

#undef MUREK_AVX2

constexpr MaskRowFn kAvx2Row = &MaskRowAvx2;
constexpr MaskRowFn kSse2Row = &MaskRowSse2;
#else
constexpr MaskRowFn kAvx2Row = nullptr;
constexpr MaskRowFn kSse2Row = nullptr;
#endif

}  // namespace

MaskRowFn MaskRowFor(SimdPath path) {
  return KernelOf<MaskRowFn>(path, kAvx2Row, kSse2Row, &MaskRowPortable);
}

}  // namespace murek
