#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

namespace murek::platform {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// One conversion descriptor per direction and thread; iconv_t is not shareable.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much of `in` as it can, appending to `out`; returns the bytes of `in`
  // consumed. Stops early only at a sequence it cannot convert.
  std::size_t Convert(std::string_view in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    return in.size() - srcLeft;
  }

 private:
  iconv_t cd_;
};

Converter& FromCp932() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& ToCp932() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

// No CP932 character starts or ends with this byte, so six ASCII hex digits after it cannot
// join a character of the text around them.
constexpr char kCarryMark = '\xFF';
constexpr std::size_t kCarriedLength = 7;

// Whether a character is one a text shown to the player may carry: none that reads as nothing,
// ends a line or reorders the text around it.
bool Showable(char32_t code) {
  constexpr std::pair<char32_t, char32_t> kHidden[] = {
      {0x0000, 0x009F}, {0x061C, 0x061C}, {0x200B, 0x200F},
      {0x2028, 0x202E}, {0x2060, 0x206F}, {0xD800, 0xDFFF},
      {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFD}, {0x110000, 0xFFFFFFFF},
  };
  for (const auto& [first, last] : kHidden) {
    if (code >= first && code <= last) return false;
  }
  return true;
}

// The character a text shown to the player carries at the start of `text`, if it does.
std::optional<char32_t> CarriedAt(std::string_view text) {
  if (text.size() < kCarriedLength || text[0] != kCarryMark) return std::nullopt;
  char32_t code = 0;
  for (const char digit : text.substr(1, kCarriedLength - 1)) {
    const int value = digit >= '0' && digit <= '9'   ? digit - '0'
                      : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                     : -1;
    if (value < 0) return std::nullopt;
    code = code << 4 | static_cast<char32_t>(value);
  }
  if (!Showable(code)) return std::nullopt;
  return code;
}

void AppendUtf8(std::string& out, char32_t code) {
  const auto byte = [&out](char32_t value) { out += static_cast<char>(value); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | code >> 6);
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | code >> 12);
    byte(0x80 | (code >> 6 & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | code >> 18);
    byte(0x80 | (code >> 12 & 0x3F));
    byte(0x80 | (code >> 6 & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
}

// `utf8` in CP932, each character CP932 cannot hold written by `unmappable`.
template <typename Unmappable>
Cp932Text ToCp932Text(std::string_view utf8, Unmappable unmappable) {
  Cp932Text result;
  while (!utf8.empty()) {
    const std::size_t done = ToCp932().Convert(utf8, result.bytes);
    utf8.remove_prefix(done);
    if (utf8.empty()) break;
    const auto [code, length] = DecodeUtf8(utf8);
    result.unmappable.push_back(code);
    unmappable(result.bytes, code);
    utf8.remove_prefix(length);
  }
  return result;
}

}  // namespace

std::size_t CharLengthAt(std::string_view text, std::size_t pos) {
  return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

bool IsCharBoundary(std::string_view text, std::size_t pos) {
  std::size_t at = 0;
  while (at < pos) at += CharLengthAt(text, at);
  return at == pos;
}

std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view utf8) {
  const auto lead = static_cast<unsigned char>(utf8[0]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || length > utf8.size()) return {U'\uFFFD', 1};
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[i]);
    if ((next & 0xC0) != 0x80) return {U'\uFFFD', 1};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length};
}

std::optional<std::string> Cp932ToUtf8Strict(std::string_view cp932) {
  std::string out;
  if (FromCp932().Convert(cp932, out) != cp932.size()) return std::nullopt;
  return out;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  while (!cp932.empty()) {
    const std::size_t done = FromCp932().Convert(cp932, out);
    cp932.remove_prefix(done);
    if (cp932.empty()) break;
    if (const std::optional<char32_t> carried = CarriedAt(cp932)) {
      AppendUtf8(out, *carried);
      cp932.remove_prefix(kCarriedLength);
      continue;
    }
    out += kReplacementUtf8;
    cp932.remove_prefix(1);
  }
  return out;
}

std::string Cp932ToTerminal(std::string_view cp932) {
  // A UTF-8 sequence holds no byte below 0x80, so each such byte is a character of its own.
  std::string shown;
  for (const char c : Cp932ToUtf8(cp932)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", byte);
    shown += code;
  }
  return shown;
}

Cp932Text Utf8ToCp932(std::string_view utf8) {
  return ToCp932Text(utf8, [](std::string& bytes, char32_t) { bytes += '?'; });
}

std::string Utf8ToShownCp932(std::string_view utf8) {
  return ToCp932Text(utf8,
                     [](std::string& bytes, char32_t code) {
                       if (!Showable(code)) {
                         bytes += '?';
                         return;
                       }
                       bytes += kCarryMark;
                       // A showable character is at most U+10FFFF: six digits.
                       for (int shift = 20; shift >= 0; shift -= 4) {
                         bytes += "0123456789ABCDEF"[code >> shift & 0xF];
                       }
                     })
      .bytes;
}

}  // namespace murek::platform
