/*
 * Reads registry values from an ini file found through XDG_CONFIG_HOME, else HOME, opening it
 * afresh on every call. ReadInstallFolder builds on ReadRegistryString and accepts the stored
 * CP932 path only when it decodes and names an existing directory.
 */
#include "platform/registry.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/ini_file.h"
#include "platform/text.h"

namespace murek::platform {
namespace {

std::optional<std::string> RegistryFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config != '\0') return std::string(config) + "/murek/registry.ini";
  const char* home = std::getenv("HOME");
  // With neither variable set there is no file to read, so every lookup yields nothing.
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::string(home) + "/.config/murek/registry.ini";
}

bool IsAbsoluteFolder(const std::string& nativePath) {
  struct stat info {};
  // A relative path is rejected before stat, and stat follows symlinks, so a link to a folder
  // passes.
  return nativePath.starts_with('/') && stat(nativePath.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::string> ReadRegistryString(std::string_view keyPath,
                                              std::string_view valueName) {
  const auto path = RegistryFilePath();
  if (!path) return std::nullopt;
  const IniFile registry(*path);
  // This check keeps a stored empty string apart from a missing value, which the default "" would
  // otherwise hide.
  if (!registry.ValueExists(keyPath, valueName)) return std::nullopt;
  return registry.ReadString(keyPath, valueName, "");
}

std::optional<std::string> ReadInstallFolder(std::string_view keyPath) {
  auto folder = ReadRegistryString(keyPath, "Path");
  if (!folder) return std::nullopt;
  // The decoded text serves only the check; the value returned stays in CP932.
  const auto nativePath = Cp932ToUtf8Strict(*folder);
  if (!nativePath || !IsAbsoluteFolder(*nativePath)) return std::nullopt;
  return folder;
}

}  // namespace murek::platform
