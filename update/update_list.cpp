/*
 * Splits the update list into lines and reads the UPDATE section of the ini file into
 * UpdateSettings; the two functions share no state.
 */
#include "update/update_list.h"

#include <algorithm>

namespace murek::update {

std::vector<std::string> SplitListLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    // With no line end left, find_first_of gives npos, so min clamps it and the last line is taken
    // whole.
    const std::size_t end = std::min(bytes.find_first_of("\r\n", start), bytes.size());
    lines.emplace_back(bytes.substr(start, end - start));
    start = end;
    if (start < bytes.size() && bytes[start] == '\r') ++start;
    // A CR then LF is skipped as one end, so "a\r\nb" gives "a" and "b".
    if (start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

UpdateSettings ReadUpdateSettings(const platform::IniFile& ini) {
  constexpr std::string_view kSection = "UPDATE";
  constexpr std::string_view kUnset = "***";
  // Braces fill the fields in declaration order.
  return {ini.ReadString(kSection, "TITLE", kUnset), ini.ReadString(kSection, "VERSION", kUnset),
          ini.ReadString(kSection, "REG", kUnset), ini.ReadString(kSection, "SCRIPT", kUnset)};
}

}  // namespace murek::update
