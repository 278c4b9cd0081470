// TSaveRecord, one save slot's file: the resume point and the flag snapshot. The engine's
// save and load dialogs and the configuration tool's slot page read and write it through
// this pair alone. No Qt: the fuzz target builds it on its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace murek {

struct TSaveRecord {
  static constexpr int kFlagCount = 256;
  // The most bytes a text may hold: its field then counts 256 with the NUL.
  static constexpr std::size_t kMaxText = 255;

  std::string Script;
  std::string Label;
  std::string Comment;
  std::array<std::int32_t, kFlagCount + 1> NumberFlags{};  // [0] unused
  std::array<std::string, kFlagCount + 1> StringFlags;     // [0] unused

  bool operator==(const TSaveRecord&) const = default;
};

inline constexpr std::string_view kSaveHeader = "TANMIL SaveFile Version 3.2.0";

// The most bytes a record takes: the header, the three texts and every string flag at their
// longest (a length and 256 bytes each), and the numeric flags.
inline constexpr std::size_t kMaxSaveRecordBytes =
    (4 + TSaveRecord::kFlagCount) * (4 + TSaveRecord::kMaxText + 1) + 4 * TSaveRecord::kFlagCount;
// The most of a slot file that is read, with room for bytes after the record, which are not
// looked at; a larger file is no save file.
inline constexpr std::size_t kMaxSaveFileBytes = kMaxSaveRecordBytes + 4096;

// `text` up to its first NUL, cut to at most 255 bytes without splitting a character.
std::string SaveText(std::string_view text);

// The file's bytes; every text goes in as SaveText makes it.
std::string EncodeSaveRecord(const TSaveRecord& record);

// The record in `bytes`, or nothing when a field is missing or cut short, or a length is 0
// or above 256. The header's text is not looked at and bytes after the last field are not
// read. A text is the bytes of its field before the first NUL, as SaveText keeps them.
std::optional<TSaveRecord> DecodeSaveRecord(std::string_view bytes);

}  // namespace murek
