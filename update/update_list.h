// The update's description beside the tool: the list of the files it brings
// (data\update.lst) and its title, version, registry key and note (data\update.ini). Plain
// data, read once at start; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"

namespace murek::update {

// The lines of update.lst in file order, each as it stands: a line ends at CR LF, at LF or at
// a lone CR, and a line end at the very end adds no empty line. Nothing else is changed, so a
// blank line stays a line and names no file.
std::vector<std::string> SplitListLines(std::string_view bytes);

// The four values of the section UPDATE, each "***" when missing.
struct UpdateSettings {
  std::string UpdateTitle;
  std::string UpdateVersion;
  std::string UpdateRegKey;
  std::string UpdateScript;
};
UpdateSettings ReadUpdateSettings(const platform::IniFile& ini);

}  // namespace murek::update
