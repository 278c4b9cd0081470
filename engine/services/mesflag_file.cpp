#include "engine/services/mesflag_file.h"

#include <algorithm>

#include "platform/little_endian.h"

namespace murek {

std::string EncodeMesFlags(const MesFlags& flags) {
  std::string bytes;
  int value = 1;
  int count = 0;
  for (int flag = 1; flag <= kMesFlagCount; ++flag) {
    if (flags[flag] == value) {
      ++count;
      continue;
    }
    platform::AppendLittleEndian(bytes, static_cast<std::uint32_t>(count), 2);
    count = 1;
    value = 1 - value;
  }
  platform::AppendLittleEndian(bytes, static_cast<std::uint32_t>(count), 2);
  return bytes;
}

MesFlagDecode DecodeMesFlags(std::string_view bytes, MesFlags& flags) {
  // Runs go to a copy, so runs that turn out too many leave the caller's flags as they were.
  MesFlags decoded = flags;
  int position = 1;
  std::uint8_t value = 1;
  for (std::size_t at = 0; at + 2 <= bytes.size(); at += 2) {
    const int run =
        static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
    if (run > kMesFlagCount + 1 - position) return MesFlagDecode::TooMany;
    std::fill_n(decoded.begin() + position, run, value);
    position += run;
    value = static_cast<std::uint8_t>(1 - value);
  }
  flags = decoded;
  return MesFlagDecode::Ok;
}

}  // namespace murek
