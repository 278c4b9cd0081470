// What the fuzz targets share: the check that turns a broken promise into a crash, and a
// scratch folder for the readers that take a file.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace murek::fuzz {

// An abort is a crash to libFuzzer, which then keeps the input.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

// A folder of this process's own (parallel jobs are separate processes), ending in '/' and
// removed at exit. In memory where there is such a file system, as atomic writes sync.
inline const std::string& ScratchFolder() {
  struct Folder {
    Folder() {
      const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
      const std::filesystem::path made = base / ("murek_fuzz_" + std::to_string(::getpid()));
      std::filesystem::create_directories(made);
      path = made.string() + "/";
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  static const Folder folder;
  return folder.path;
}

inline void WriteScratchFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace murek::fuzz
