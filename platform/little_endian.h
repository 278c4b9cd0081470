// The byte order of the Windows file formats the system reads and writes.
#pragma once

#include <cstdint>
#include <string>

namespace murek::platform {

// Appends the low `size` bytes of `value`, lowest first.
inline void AppendLittleEndian(std::string& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace murek::platform
