#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "media/bmp8.h"
#include "picture_check.h"

namespace {

using murek::fuzz::Require;

// The sheet reader takes what the decoder gives, when it is at least the size asked for.
void CheckSheetFile(std::string_view bytes, const std::optional<murek::Picture8>& decoded) {
  const std::string path = murek::fuzz::ScratchFolder() + "sheet.bmp";
  murek::fuzz::WriteScratchFile(path, bytes);
  const int width = decoded ? decoded->Width() : 1;
  const int height = decoded ? decoded->Height() : 1;
  const struct {
    int width, height;
    bool fits;
  } sizes[] = {{width, height, true}, {width + 1, height, false}, {width, height + 1, false}};
  for (const auto& size : sizes) {
    std::string error;
    const std::optional<murek::Picture8> sheet =
        murek::ReadSheetFile(path, size.width, size.height, error);
    if (decoded && size.fits) {
      Require(sheet && *sheet == *decoded, "a sheet large enough reads as decoded");
    } else {
      Require(!sheet && !error.empty(),
              "a sheet too small or undecodable is refused with a reason");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<murek::Picture8> sheet = murek::DecodeBmp8(bytes);
  CheckSheetFile(bytes, sheet);
  if (!sheet) return 0;
  Require(sheet->Width() > 0 && sheet->Height() > 0, "a decoded sheet has pixels");
  // Every index comes from the file, so the file holds at least one byte per pixel.
  Require(static_cast<std::size_t>(sheet->Width()) * sheet->Height() <= size,
          "a decoded sheet is no larger than its file");
  return 0;
}
