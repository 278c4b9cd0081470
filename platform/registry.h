// The few registry values the programs read, below HKEY_CURRENT_USER. They live in the
// ini file "$XDG_CONFIG_HOME/murek/registry.ini" ("$HOME/.config/murek/registry.ini" when
// XDG_CONFIG_HOME is unset or empty): the section is the key path ("Software\Maker\Game"),
// the entry the value name. A game's installer writes that file; nothing here does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace murek::platform {

// The value's CP932 bytes, or nothing when the file, the key or the value is missing.
std::optional<std::string> ReadRegistryString(std::string_view keyPath, std::string_view valueName);

// The value `Path` of the key as stored (CP932), only when it names an absolute folder that
// exists; anything else means the game is not installed.
std::optional<std::string> ReadInstallFolder(std::string_view keyPath);

}  // namespace murek::platform
