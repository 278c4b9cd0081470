#include "platform/desktop/qt_text.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace murek::platform {
namespace {

using test::Utf8;

// Characters where CP932 and plain Shift_JIS part ways, and CP932's own extensions.
struct Cp932Case {
  std::u8string_view utf8;
  std::string_view cp932;
};
constexpr Cp932Case kCp932Cases[] = {
    {u8"\uFF0D", "\x81\x7C"},  // full-width hyphen-minus, not U+2212
    {u8"\uFF5E", "\x81\x60"},  // full-width tilde, not the wave dash
    {u8"\u2225", "\x81\x61"},  // parallel to
    {u8"\uFFE0", "\x81\x91"},  // cent sign
    {u8"\uFFE1", "\x81\x92"},  // pound sign
    {u8"\uFFE2", "\x81\xCA"},  // not sign
    {u8"\\", "\x5C"},          // backslash, not yen
    {u8"~", "\x7E"},           // tilde, not overline
    {u8"\u2460", "\x87\x40"},  // circled one (NEC row 13)
    {u8"\u9AD9", "\xFB\xFC"},  // IBM extension
    {u8"\u30BD", "\x83\x5C"},  // katakana so: its trail byte is 0x5C
    {u8"\uFF76", "\xB6"},      // half-width katakana
};

TEST(TextConversion, Cp932DiffersFromShiftJis) {
  for (const auto& c : kCp932Cases) {
    SCOPED_TRACE(Utf8(c.utf8));
    const Cp932Text cp932 = Utf8ToCp932(Utf8(c.utf8));
    EXPECT_TRUE(cp932.Complete());
    EXPECT_EQ(cp932.bytes, c.cp932);
    EXPECT_EQ(Cp932ToUtf8Strict(c.cp932), Utf8(c.utf8));
    EXPECT_EQ(Cp932ToQString(c.cp932), QString::fromUtf8(Utf8(c.utf8).c_str()));
  }
}

TEST(TextConversion, LiteralsAreCp932) {
  EXPECT_EQ(std::string("ゲーム"), Utf8ToCp932(Utf8(u8"ゲーム")).bytes);
}

TEST(TextConversion, StrictModeReportsWhatCp932CannotHold) {
  const Cp932Text text = Utf8ToCp932(Utf8(u8"a\u1E9Eb\U0001F600c"));
  EXPECT_FALSE(text.Complete());
  EXPECT_EQ(text.bytes, "a?b?c");
  EXPECT_EQ(text.unmappable, (std::vector<char32_t>{U'\u1E9E', U'\U0001F600'}));

  const Cp932Text invalidUtf8 = Utf8ToCp932("x\xFFy");
  EXPECT_EQ(invalidUtf8.bytes, "x?y");
  EXPECT_EQ(invalidUtf8.unmappable, (std::vector<char32_t>{U'\uFFFD'}));

  const Cp932Text fromQString = QStringToCp932(QString::fromUtf8(Utf8(u8"ソ\u00E9").c_str()));
  EXPECT_EQ(fromQString.bytes, "\x83\x5C?");
  EXPECT_EQ(fromQString.unmappable, (std::vector<char32_t>{U'\u00E9'}));
}

TEST(TextConversion, InvalidCp932) {
  for (std::string_view bad : {"\x81", "ab\x81", "\x81\x20", "\xA0", "\xFD"}) {
    SCOPED_TRACE(testing::PrintToString(bad));
    EXPECT_EQ(Cp932ToUtf8Strict(bad), std::nullopt);
  }
  EXPECT_EQ(Cp932ToUtf8("a\x81"), Utf8(u8"a\uFFFD"));
  EXPECT_EQ(Cp932ToUtf8("\xFD\x83\x5C"), Utf8(u8"\uFFFDソ"));
  EXPECT_EQ(Cp932ToUtf8(""), "");
}

// A file's name as the disk spells it, among CP932 texts: what CP932 cannot hold is carried
// through to the player, but nothing that reads as nothing, ends a line or reorders the line.
TEST(TextConversion, ShownTextCarriesWhatCp932CannotHold) {
  const struct {
    std::string utf8;
    std::string_view cp932;
    std::string read;  // as the player reads it
  } cases[] = {
      {Utf8(u8"/caf\u00E9/murek.chm"),
       "/caf\xFF"
       "0000E9/murek.chm",
       Utf8(u8"/caf\u00E9/murek.chm")},
      {Utf8(u8"\u30BD\u1E9E?"),
       "\x83\x5C\xFF"
       "001E9E?",
       Utf8(u8"\u30BD\u1E9E?")},
      {Utf8(u8"\U0001F600"),
       "\xFF"
       "01F600",
       Utf8(u8"\U0001F600")},
      {Utf8(u8"a\u00A0b"),
       "a\xFF"
       "0000A0b",
       Utf8(u8"a\u00A0b")},
      {Utf8(u8"\u30BD"), "\x83\x5C", Utf8(u8"\u30BD")},
      {Utf8(u8"a\u0085b"), "a?b", "a?b"},  // a line end of its own
      {Utf8(u8"a\u2028b"), "a?b", "a?b"},  // so is this
      {Utf8(u8"a\u202Eb"), "a?b", "a?b"},  // turns the line round
      {Utf8(u8"a\u200Db"), "a?b", "a?b"},  // joins what is around it, unseen
      {Utf8(u8"a\uFEFFb"), "a?b", "a?b"},  // unseen
      {Utf8(u8"a\uFFFDb"), "a?b", "a?b"},  // what a byte that is not UTF-8 reads as
      {"x\xFFy", "x?y", "x?y"},            // not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const std::string shown = Utf8ToShownCp932(c.utf8);
    EXPECT_EQ(shown, c.cp932);
    EXPECT_EQ(Cp932ToUtf8(shown), c.read);
    EXPECT_EQ(Cp932ToQString(shown), QString::fromUtf8(c.read.c_str()));
    EXPECT_EQ(Cp932ToTerminal(shown), c.read);
  }
}

// Only what Utf8ToShownCp932 writes reads as a character: anything else after the byte 0xFF
// stays a byte that starts no character, and what follows it is read on its own.
TEST(TextConversion, OnlyACarriedCharacterReadsAsOne) {
  const struct {
    std::string_view cp932;
    std::string read;
  } cases[] = {
      {"\xFF"
       "0000E9",
       Utf8(u8"\u00E9")},
      {"\x81\xFF"
       "0000E9",
       Utf8(u8"\uFFFD\u00E9")},  // no trail byte
      {"\xFF"
       "0000E",
       Utf8(u8"\uFFFD0000E")},  // cut short
      {"\xFF"
       "0000e9",
       Utf8(u8"\uFFFD0000e9")},  // lower case
      {"\xFF"
       "00 0E9",
       Utf8(u8"\uFFFD00 0E9")},
      {"\xFF"
       "00000A",
       Utf8(u8"\uFFFD00000A")},  // a line end
      {"\xFF"
       "00202E",
       Utf8(u8"\uFFFD00202E")},  // turns the line round
      {"\xFF"
       "00D800",
       Utf8(u8"\uFFFD00D800")},  // no character
      {"\xFF"
       "110000",
       Utf8(u8"\uFFFD110000")},  // beyond Unicode
      {"\xFF"
       "\xFF"
       "0000E9",
       Utf8(u8"\uFFFD\u00E9")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.cp932));
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.read);
    EXPECT_EQ(Cp932ToUtf8Strict(c.cp932), std::nullopt) << "no CP932";
  }
}

TEST(TextConversion, DecodesOneUtf8Character) {
  struct Case {
    std::string text;
    char32_t code;
    std::size_t length;
  };
  const Case cases[] = {
      {"a", U'a', 1},
      {Utf8(u8"\u00E9x"), U'\u00E9', 2},
      {Utf8(u8"ソx"), U'\u30BD', 3},
      {Utf8(u8"\U0001F600"), U'\U0001F600', 4},
      {"\x80", U'\uFFFD', 1},          // a continuation byte first
      {"\xFF", U'\uFFFD', 1},          // no UTF-8 byte at all
      {"\xE3\x82", U'\uFFFD', 1},      // cut short
      {"\xE3\x41\x41", U'\uFFFD', 1},  // no continuation byte after the lead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(DecodeUtf8(c.text), std::make_pair(c.code, c.length));
  }
}

TEST(TextBytes, LeadBytesAndCharacterBoundaries) {
  EXPECT_FALSE(IsLeadByte(0x80));
  EXPECT_TRUE(IsLeadByte(0x81));
  EXPECT_TRUE(IsLeadByte(0x9F));
  EXPECT_FALSE(IsLeadByte(0xA0));
  EXPECT_FALSE(IsLeadByte(0xDF));
  EXPECT_TRUE(IsLeadByte(0xE0));
  EXPECT_TRUE(IsLeadByte(0xFC));
  EXPECT_FALSE(IsLeadByte(0xFD));

  const std::string_view text = "a\x83\x5C\\\xB6\x81";  // a, ソ, backslash, ｶ, lone lead byte
  EXPECT_EQ(CharLengthAt(text, 0), 1u);
  EXPECT_EQ(CharLengthAt(text, 1), 2u);
  EXPECT_EQ(CharLengthAt(text, 3), 1u);
  EXPECT_EQ(CharLengthAt(text, 4), 1u);
  EXPECT_EQ(CharLengthAt(text, 5), 1u);
  const bool boundaries[] = {true, true, false, true, true, true, true};
  for (std::size_t pos = 0; pos <= text.size(); ++pos) {
    EXPECT_EQ(IsCharBoundary(text, pos), boundaries[pos]) << pos;
  }
}

}  // namespace
}  // namespace murek::platform
