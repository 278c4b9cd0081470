/*
 * Fuzzes the BMP decoder by passing each input's raw bytes with DecodeBmp to the shared
 * CheckDecoder harness.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "media/picture_files.h"
#include "picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  murek::fuzz::CheckDecoder(murek::DecodeBmp,
                            std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
