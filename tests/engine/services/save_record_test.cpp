/*
 * Pins the save record's bytes: a header, then Script, Label and Comment as fields (a four-byte
 * little-endian length that counts the NUL, then the text, then the NUL), then 256 four-byte
 * numbers and 256 string fields. The tests cover a golden empty record, field offsets with a round
 * trip, SaveText's cut at 255 bytes on a character boundary, and DecodeSaveRecord refusing damaged
 * input while ignoring the header and trailing bytes.
 */
#include "engine/services/save_record.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace murek {
namespace {

// The length counts the NUL, so "ab" gives 03 00 00 00, 'a', 'b', 00.
std::string Field(std::string_view text) {
  std::string bytes;
  const auto length = static_cast<std::uint32_t>(text.size() + 1);
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(length >> (8 * i) & 0xFF);
  return bytes + std::string(text) + std::string(1, '\0');
}

std::string Length(std::uint32_t n) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(n >> (8 * i) & 0xFF);
  return bytes;
}

// String flags are indexed from 1, and each is set to "NASI" because the golden file holds that
// value.
TSaveRecord Unset() {
  TSaveRecord record;
  for (int n = 1; n <= TSaveRecord::kFlagCount; ++n) record.StringFlags[n] = "NASI";
  return record;
}

TEST(SaveRecordTest, AnEmptyRecordIsTheGoldenFile) {
  std::string golden = Field("TANMIL SaveFile Version 3.2.0") + Field("") + Field("") + Field("");
  golden += std::string(1024, '\0');
  for (int n = 0; n < 256; ++n) golden += Field("NASI");
  const std::string written = EncodeSaveRecord(Unset());
  // 34 header bytes, three empty 5-byte fields, 1024 number bytes and 256 fields of 9 bytes: 34 +
  // 15 + 1024 + 2304 = 3377.
  ASSERT_EQ(written.size(), 3377u);
  EXPECT_EQ(written, golden);
  EXPECT_EQ(written.substr(0, 34),
            std::string("\x1E\0\0\0", 4) + "TANMIL SaveFile Version 3.2.0" + std::string(1, '\0'));
  EXPECT_EQ(DecodeSaveRecord(golden), Unset());
}

TEST(SaveRecordTest, FieldsGoInTheirOrderAndComeBack) {
  TSaveRecord record = Unset();
  record.Script = "murek\\START";
  record.Label = "#続き";
  record.Comment = "城の前";
  record.NumberFlags[1] = -2;
  record.NumberFlags[256] = 0x12345678;
  record.StringFlags[1] = "";
  record.StringFlags[256] = std::string(255, 's');  // N of 256, the largest
  const std::string written = EncodeSaveRecord(record);
  // The script field is 4 + 12 = 16 bytes, and the label and comment fields are 10 and 11 bytes
  // with each Japanese character taking two bytes. So the numbers start at 71 and the string flags
  // at 71 + 1024.
  EXPECT_EQ(written.substr(34, 16), Field("murek\\START"));
  EXPECT_EQ(written.substr(50, 10), Field("#続き"));
  EXPECT_EQ(written.substr(60, 11), Field("城の前"));
  EXPECT_EQ(test::U32At(written, 71), 0xFFFFFFFEu);
  EXPECT_EQ(test::U32At(written, 71 + 255 * 4), 0x12345678u);
  EXPECT_EQ(written.substr(71 + 1024, 5), Field(""));
  EXPECT_EQ(written.substr(written.size() - 260), Field(std::string(255, 's')));
  EXPECT_EQ(test::U32At(written, written.size() - 260), 256u);
  EXPECT_EQ(DecodeSaveRecord(written), record);
}

TEST(SaveRecordTest, LongTextsAreCutAtACharacterBoundary) {
  struct Case {
    const char* what;
    std::string text;
    std::string kept;
  };
  const std::string a254(254, 'a');
  // With a254 + "あい", あ takes bytes 254 and 255, past the 255 kept, so it is dropped whole. The ソソ
  // case keeps 253 + 2 = 255 bytes, with the first ソ whole including its trailing 0x5C.
  const Case cases[] = {
      {"255 bytes stay", std::string(255, 'x'), std::string(255, 'x')},
      {"ASCII is cut at 255", std::string(300, 'x'), std::string(255, 'x')},
      {"a character across byte 255 goes whole", a254 + "あい", a254},
      {"a character ending at byte 255 stays", a254 + "a" + "あ", a254 + "a"},
      {"ソ's 0x5C second byte is no boundary", std::string(253, 'a') + "ソソ",
       std::string(253, 'a') + "ソ"},
      {"a NUL ends the text", std::string("ab\0cd", 5), "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The comment and a string flag get the same cut when encoded.
    EXPECT_EQ(SaveText(c.text), c.kept);
    TSaveRecord record = Unset();
    record.Comment = c.text;
    record.StringFlags[7] = c.text;
    const std::optional<TSaveRecord> read = DecodeSaveRecord(EncodeSaveRecord(record));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Comment, c.kept);
    EXPECT_EQ(read->StringFlags[7], c.kept);
  }
}

TEST(SaveRecordTest, DamagedFilesAreRefused) {
  const std::string good = EncodeSaveRecord(Unset());
  struct Case {
    const char* what;
    std::string bytes;
  };
  // A length of 257 exceeds 255 bytes plus the NUL. The label's length sits at 39, after the empty
  // 5-byte script field.
  std::vector<Case> cases = {
      {"empty file", ""},
      {"header length 0", Length(0) + good.substr(4)},
      {"script length 257", good.substr(0, 34) + Length(257) + std::string(300, 'a')},
      {"label length 0xFFFFFFFF", good.substr(0, 39) + Length(0xFFFFFFFF) + good.substr(43)},
      {"last flag length 0", good.substr(0, good.size() - 9) + Length(0) + "NASI"},
  };
  // Cut inside each field: the header, the three texts, the numbers, the first and the last
  // string flag.
  for (const std::size_t cut : {2u, 20u, 36u, 40u, 45u, 49u, 500u, 1094u, 1100u, 3370u, 3376u}) {
    cases.push_back({"cut", good.substr(0, cut)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.bytes.size()));
    EXPECT_FALSE(DecodeSaveRecord(c.bytes));
  }
}

TEST(SaveRecordTest, TheReaderTakesWhatTheFormatAllows) {
  std::string other = Field("ANOTHER HEADER") + EncodeSaveRecord(Unset()).substr(34);
  EXPECT_EQ(DecodeSaveRecord(other), Unset()) << "the header is not looked at";
  EXPECT_EQ(DecodeSaveRecord(EncodeSaveRecord(Unset()) + "tail"), Unset());
  std::string inner = EncodeSaveRecord(Unset());
  // Offset 34 holds the empty 5-byte script field, which is replaced by a length-3 field with a
  // NUL after 'a'.
  inner.replace(34, 5, Length(3) + std::string("a\0b", 3));
  const std::optional<TSaveRecord> read = DecodeSaveRecord(inner);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Script, "a") << "the text ends at its first NUL";
  std::string unended = EncodeSaveRecord(Unset());
  // This field is 256 bytes with no NUL: あ would run past byte 255, so only the 254 'a' are kept.
  unended.replace(34, 5, Length(256) + std::string(254, 'a') + "あ");
  const std::optional<TSaveRecord> cut = DecodeSaveRecord(unended);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->Script, std::string(254, 'a')) << "a field without its NUL is cut as written";
}

}  // namespace
}  // namespace murek
