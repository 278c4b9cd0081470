#include "engine/services/mesflag_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/files.h"

namespace murek {
namespace {

void PutRun(std::string& bytes, int run) {
  bytes += static_cast<char>(run & 0xFF);
  bytes += static_cast<char>((run >> 8) & 0xFF);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string EncodeMesFlags(const MesFlags& flags) {
  std::string bytes;
  int value = 1;
  int count = 0;
  for (int flag = 1; flag <= kMesFlagCount; ++flag) {
    if (flags[flag] == value) {
      ++count;
      continue;
    }
    PutRun(bytes, count);
    count = 1;
    value = 1 - value;
  }
  PutRun(bytes, count);
  return bytes;
}

MesFlagRead ReadMesFlags(const std::string& path, MesFlags& flags, std::string& error) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
  if (!file) {
    error = platform::CannotOpenText(path, errno);
    return MesFlagRead::Unreadable;
  }
  // Runs go to a copy, so a read error half-way leaves the caller's flags as they were.
  MesFlags read = flags;
  int position = 1;
  std::uint8_t value = 1;
  unsigned char buffer[4096];
  std::size_t carried = 0;  // a low byte whose high byte is in the next block
  for (;;) {
    const std::size_t got = std::fread(buffer + carried, 1, sizeof buffer - carried, file.get());
    if (got == 0) break;
    const std::size_t filled = carried + got;
    std::size_t at = 0;
    for (; at + 2 <= filled; at += 2) {
      const int run = buffer[at] | (buffer[at + 1] << 8);
      if (run > kMesFlagCount + 1 - position) return MesFlagRead::TooMany;
      std::fill_n(read.begin() + position, run, value);
      position += run;
      value = static_cast<std::uint8_t>(1 - value);
    }
    carried = filled - at;
    if (carried == 1) buffer[0] = buffer[at];
  }
  if (std::ferror(file.get())) {
    error = platform::CannotOpenText(path, errno);
    return MesFlagRead::Unreadable;
  }
  flags = read;
  return MesFlagRead::Ok;
}

}  // namespace murek
