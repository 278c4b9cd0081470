// A save slot's comment from game.ini: its parts, and the cut of a comment by bytes. The first
// two bytes are the cut's start and count, the rest the value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_text.h"
#include "platform/text.h"
#include "require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using murek::fuzz::Require;
  if (size < 2) return 0;
  const std::string_view value(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::size_t partBytes = 0;
  bool blank = true;
  for (const char c : value) blank = blank && static_cast<unsigned char>(c) <= 32;
  const auto parts = murek::config::SplitCommentParts(value);
  for (const std::string& part : parts) partBytes += part.size();
  Require(parts.empty() == blank, "a value has parts unless it is blank");
  Require(partBytes <= value.size(), "parts hold only bytes of the value");

  const int requestedStart = data[0] - 8;  // a few starts before the text too
  const int requestedCount = data[1] - 8;
  int start = requestedStart;
  int count = requestedCount;
  const std::string cut = murek::config::MbcsCopy(value, start, count);
  if (cut.empty()) return 0;
  Require(requestedStart >= 1 && requestedCount >= 1, "only a range inside the text cuts");
  Require(count == static_cast<int>(cut.size()) && count <= requestedCount,
          "the count passed back is the cut's, at most the one asked");
  Require(start >= requestedStart, "the start never moves back");
  const auto from = static_cast<std::size_t>(start - 1);
  Require(from + cut.size() <= value.size() && value.substr(from, cut.size()) == cut,
          "the cut is the text's bytes from the start passed back");
  Require(murek::platform::IsCharBoundary(value, from), "the cut begins on a character");
  // A lead byte always begins two bytes, also the text's last one.
  std::size_t at = 0;
  while (at < cut.size())
    at += murek::platform::IsLeadByte(static_cast<unsigned char>(cut[at])) ? 2 : 1;
  Require(at == cut.size(), "the cut ends on a whole character");
  return 0;
}
