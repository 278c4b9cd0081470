#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "media/QmUtG.h"
#include "picture_check.h"

namespace {

constexpr std::size_t kSignatureSize = 8;

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// The chunks after the signature, each with the CRC it should have. Mutations seldom keep a
// CRC right and libpng refuses a critical chunk whose CRC is wrong, so without this the
// fuzzer would hardly get past the header.
std::string WithCrcsMended(std::string bytes) {
  constexpr std::size_t kChunkFrame = 12;  // length, type and CRC
  std::size_t at = kSignatureSize;
  while (at <= bytes.size() && bytes.size() - at >= kChunkFrame) {
    const std::uint32_t length = BigEndian32(bytes, at);
    if (length > bytes.size() - at - kChunkFrame) break;
    const auto* typeAndData = reinterpret_cast<const Bytef*>(bytes.data() + at + 4);
    const auto crc = static_cast<std::uint32_t>(crc32(0, typeAndData, length + 4));
    for (std::size_t i = 0; i < 4; ++i) {
      bytes[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
    at += kChunkFrame + length;
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  murek::fuzz::CheckDecoder(murek::DecodePng, bytes);
  const std::string mended = WithCrcsMended(bytes);
  if (mended != bytes) murek::fuzz::CheckDecoder(murek::DecodePng, mended);
  return 0;
}
