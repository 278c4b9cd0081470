#include "media/scramble.h"

#include <cstring>

namespace murek {

void Scramble(std::string& bytes, std::uint8_t key) {
  // Eight bytes at a time: scripts and pictures run to megabytes.
  const std::uint64_t wide = key * 0x0101010101010101ULL;
  char* data = bytes.data();
  std::size_t pos = 0;
  for (; pos + 8 <= bytes.size(); pos += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + pos, 8);
    word ^= wide;
    std::memcpy(data + pos, &word, 8);
  }
  for (; pos < bytes.size(); ++pos) data[pos] = static_cast<char>(data[pos] ^ key);
}

}  // namespace murek
