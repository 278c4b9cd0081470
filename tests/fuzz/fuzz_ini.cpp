// Ini files: a fuzzed file read, one key written and saved, and the file read again. The
// edit may touch only its own line; every other section reads as before.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/ini_file.h"
#include "require.h"

namespace {

using murek::fuzz::Require;
using murek::platform::IniFile;

struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;
  friend bool operator==(const Section&, const Section&) = default;
};

// Every section but those named `edited` (an ASCII name, so byte-wise folding is the
// file's own), with its keys and values in file order.
std::vector<Section> OtherSections(const IniFile& ini, std::string_view edited) {
  const auto fold = [](std::string_view name) {
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::string();
    name = name.substr(first, name.find_last_not_of(" \t") + 1 - first);
    std::string folded(name);
    for (char& c : folded) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return folded;
  };
  std::vector<Section> sections;
  for (const std::string& name : ini.ReadSections()) {
    if (fold(name) == fold(edited)) continue;
    Section section{name, {}};
    for (const std::string& key : ini.ReadSectionKeys(name)) {
      section.keys.emplace_back(key, ini.ReadString(name, key, "\x01missing"));
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

std::string ReadBack(const std::string& path) {
  std::string bytes;
  Require(murek::platform::ReadWholeFile(path, bytes) == murek::platform::ReadStatus::Ok,
          "the saved file reads");
  return bytes;
}

// An ASCII name of letters and digits, never empty.
std::string Name(FuzzedDataProvider& input) {
  std::string name = input.ConsumeRandomLengthString(6);
  for (char& c : name)
    c = "abcdefghiJKLMNOPQRstuvwxyz0123456789"[static_cast<unsigned char>(c) % 36];
  return name.empty() ? "k" : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string section = Name(input);
  const std::string key = Name(input);
  std::string value = input.ConsumeRandomLengthString(24);
  for (char& c : value)
    c = c == '\r' || c == '\n' || c == '\0' || c == '"' || c == ' ' || c == '\t' ? '_' : c;
  const std::string file = input.ConsumeRemainingBytesAsString();
  const std::string path = murek::fuzz::ScratchFolder() + "game.ini";
  murek::fuzz::WriteScratchFile(path, file);

  std::vector<Section> before;
  {
    IniFile ini(path);
    Require(ini.ReadError().empty(), "the file reads");
    before = OtherSections(ini, section);
    ini.WriteString(section, key, value);
    Require(ini.ReadString(section, key, "\x01missing") == value, "a written key reads back");
    ini.Save();
  }
  const std::string saved = ReadBack(path);
  // What the edit took away from the file lies within one line.
  std::size_t prefix = 0;
  while (prefix < file.size() && prefix < saved.size() && file[prefix] == saved[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < file.size() - prefix && suffix < saved.size() - prefix &&
         file[file.size() - 1 - suffix] == saved[saved.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::string_view removed =
      std::string_view(file).substr(prefix, file.size() - prefix - suffix);
  Require(removed.find('\n') == std::string_view::npos, "an edit replaces at most one line");

  const IniFile again(path);
  Require(again.ReadString(section, key, "\x01missing") == value, "a saved key reads back");
  Require(OtherSections(again, section) == before, "every other section reads as before");
  return 0;
}
