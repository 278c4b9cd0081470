// Helpers shared by the tests: temporary folders and whole-file access.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace murek::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's native path with a trailing '/'.
  const std::string& Path() const { return path_; }
  // Native path of `relative` inside the folder.
  std::string operator/(std::string_view relative) const { return path_ + std::string(relative); }

 private:
  std::string path_;
};

// One Qt application for the whole test program, on the offscreen platform.
void EnsureQtApplication();

// The bytes of a UTF-8 literal (plain literals are CP932 in this project).
inline std::string Utf8(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Sets (or, given nullptr, unsets) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const char* value) const;

  const char* name_;
  std::optional<std::string> old_;
};

// Writes `bytes` to `path`, creating missing parent folders.
void WriteFile(const std::string& path, std::string_view bytes);
// The whole file, or throws when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace murek::test
