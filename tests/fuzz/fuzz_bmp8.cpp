#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "media/bmp8.h"
#include "picture_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<murek::Picture8> sheet = murek::DecodeBmp8(bytes);
  if (!sheet) return 0;
  murek::fuzz::Require(sheet->Width() > 0 && sheet->Height() > 0, "a decoded sheet has pixels");
  // Every index comes from the file, so the file holds at least one byte per pixel.
  murek::fuzz::Require(static_cast<std::size_t>(sheet->Width()) * sheet->Height() <= size,
                       "a decoded sheet is no larger than its file");
  return 0;
}
