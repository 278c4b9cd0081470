// The save record reader: a fuzzed slot file is refused only where a field is short or its
// length is out of range, and a record it reads is written and read back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/save_record.h"
#include "require.h"

namespace {

constexpr int kTexts = 4 + murek::TSaveRecord::kFlagCount;

std::uint32_t U32At(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Walks the fields as the format lays them out: where the record ends, or nothing when a
// field is not whole; `canonical` tells whether each text's one NUL is its last byte.
std::optional<std::size_t> RecordEnd(std::string_view bytes, bool& canonical) {
  std::size_t at = 0;
  canonical = true;
  const auto text = [&]() -> bool {
    if (bytes.size() - at < 4) return false;
    const std::uint32_t length = U32At(bytes, at);
    at += 4;
    if (length < 1 || length > 256 || bytes.size() - at < length) return false;
    canonical = canonical && bytes.substr(at, length).find('\0') == length - 1;
    at += length;
    return true;
  };
  for (int field = 0; field < 4; ++field) {
    if (!text()) return std::nullopt;
  }
  if (bytes.size() - at < 4 * murek::TSaveRecord::kFlagCount) return std::nullopt;
  at += 4 * murek::TSaveRecord::kFlagCount;
  for (int field = 4; field < kTexts; ++field) {
    if (!text()) return std::nullopt;
  }
  return at;
}

// The 34 bytes every record the engine writes begins with.
const std::string& Header() {
  static const std::string header =
      std::string("\x1E\0\0\0", 4) + std::string(murek::kSaveHeader) + std::string(1, '\0');
  return header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using murek::fuzz::Require;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  bool canonical = false;
  const std::optional<std::size_t> end = RecordEnd(bytes, canonical);
  const std::optional<murek::TSaveRecord> record = murek::DecodeSaveRecord(bytes);
  Require(record.has_value() == end.has_value(), "refused exactly when a field is not whole");
  if (!record) return 0;
  for (const std::string* text : {&record->Script, &record->Label, &record->Comment}) {
    Require(text->size() <= 255 && text->find('\0') == std::string::npos, "texts as stored");
  }

  const std::string written = murek::EncodeSaveRecord(*record);
  if (canonical && bytes.starts_with(Header())) {
    Require(written == bytes.substr(0, *end), "a record as the engine writes it comes back whole");
  }
  const std::optional<murek::TSaveRecord> reread = murek::DecodeSaveRecord(written);
  Require(reread.has_value() && *reread == *record, "a written record reads back");
  Require(murek::EncodeSaveRecord(*reread) == written, "and is written again byte for byte");
  return 0;
}
