#include "engine/services/save_record.h"

#include "platform/little_endian.h"
#include "platform/text.h"

namespace murek {
namespace {

constexpr std::uint32_t kMaxField = TSaveRecord::kMaxText + 1;

void AppendText(std::string& out, std::string_view text) {
  const std::string kept = SaveText(text);
  platform::AppendLittleEndian(out, static_cast<std::uint32_t>(kept.size() + 1), 4);
  out += kept;
  out += '\0';
}

// Reads the file field by field; a field that is not whole stops it.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

  bool U32(std::uint32_t& value) {
    if (bytes_.size() - at_ < 4) return false;
    value = 0;
    for (std::size_t i = 4; i-- > 0;)
      value = value << 8 | static_cast<unsigned char>(bytes_[at_ + i]);
    at_ += 4;
    return true;
  }

  bool Text(std::string& text) {
    std::uint32_t length = 0;
    if (!U32(length) || length == 0 || length > kMaxField || bytes_.size() - at_ < length) {
      return false;
    }
    // A field without its NUL gives the text the writer would have kept of it.
    text = SaveText(bytes_.substr(at_, length));
    at_ += length;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::string SaveText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (text.size() <= TSaveRecord::kMaxText) return std::string(text);
  std::size_t end = TSaveRecord::kMaxText;
  if (!platform::IsCharBoundary(text, end)) --end;
  return std::string(text.substr(0, end));
}

std::string EncodeSaveRecord(const TSaveRecord& record) {
  std::string out;
  out.reserve(4096);
  AppendText(out, kSaveHeader);
  for (const std::string* text : {&record.Script, &record.Label, &record.Comment}) {
    AppendText(out, *text);
  }
  for (int n = 1; n <= TSaveRecord::kFlagCount; ++n) {
    platform::AppendLittleEndian(out, static_cast<std::uint32_t>(record.NumberFlags[n]), 4);
  }
  for (int n = 1; n <= TSaveRecord::kFlagCount; ++n) AppendText(out, record.StringFlags[n]);
  return out;
}

std::optional<TSaveRecord> DecodeSaveRecord(std::string_view bytes) {
  FieldReader reader(bytes);
  TSaveRecord record;
  std::string header;
  if (!reader.Text(header) || !reader.Text(record.Script) || !reader.Text(record.Label) ||
      !reader.Text(record.Comment)) {
    return std::nullopt;
  }
  for (int n = 1; n <= TSaveRecord::kFlagCount; ++n) {
    std::uint32_t value = 0;
    if (!reader.U32(value)) return std::nullopt;
    record.NumberFlags[n] = static_cast<std::int32_t>(value);
  }
  for (int n = 1; n <= TSaveRecord::kFlagCount; ++n) {
    if (!reader.Text(record.StringFlags[n])) return std::nullopt;
  }
  return record;
}

}  // namespace murek
