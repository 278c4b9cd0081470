// The update's list and description: the lines of a fuzzed update.lst and the file each
// names once folded, or why it names none, and the four values read from the same bytes as
// update.ini.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "require.h"
#include "update/update_list.h"

namespace {

using murek::fuzz::Require;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The bytes with every line end (CR LF, LF or CR) made one LF and a last one dropped.
std::string OneLineEnd(std::string_view bytes) {
  std::string out;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    out += bytes[at] == '\r' ? '\n' : bytes[at];
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void CheckLines(std::string_view bytes) {
  const std::vector<std::string> lines = murek::update::SplitListLines(bytes);
  std::string joined;
  for (const std::string& line : lines) {
    Require(line.find_first_of("\r\n") == std::string::npos, "a line holds no line end");
    if (&line != &lines.front()) joined += '\n';
    joined += line;
    const auto fault = murek::platform::PathResolver::FileNameFault(line);
    if (fault) {
      Require(!fault->empty(), "a refusal says why");
      continue;
    }
    Require(!line.empty() && !IsSeparator(line.front()), "a name of a file is relative");
    Require(line.find(':') == std::string::npos && line.find('\0') == std::string::npos,
            "a name of a file holds no drive and no NUL");
    const auto folded = murek::platform::PathResolver::FoldInside("root\\", line);
    Require(folded.has_value(), "a name of a file stays inside");
    const std::string_view inside = std::string_view(*folded).substr(5);
    Require(!inside.empty() && !inside.ends_with('/'), "a name of a file names no folder");
    Require(inside.find("//") == std::string::npos && !inside.starts_with("./") &&
                !inside.starts_with("../") && inside.find("/./") == std::string::npos &&
                inside.find("/../") == std::string::npos && !inside.ends_with("/.") &&
                !inside.ends_with("/..") && inside != "." && inside != "..",
            "a name of a file is folded and climbs nowhere");
  }
  Require(joined == OneLineEnd(bytes), "the lines are the file as it stands");
}

void CheckSettings(std::string_view bytes) {
  const std::string path = murek::fuzz::ScratchFolder() + "update.ini";
  murek::fuzz::WriteScratchFile(path, bytes);
  const murek::update::UpdateSettings settings =
      murek::update::ReadUpdateSettings(murek::platform::IniFile(path));
  for (const std::string* value : {&settings.UpdateTitle, &settings.UpdateVersion,
                                   &settings.UpdateRegKey, &settings.UpdateScript}) {
    Require(value->size() <= 2047, "a value is at most 2047 bytes");
    // A lone CR ends no ini line.
    Require(value->find('\n') == std::string::npos, "a value is one line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckLines(bytes);
  CheckSettings(bytes);
  return 0;
}
