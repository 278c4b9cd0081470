// mesflag.mfg, the seen-message flags: unsigned 16-bit little-endian run lengths with no
// header, alternating set (first, possibly 0) and clear runs over flags 1, 2, ...
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace murek {

inline constexpr int kMesFlagCount = 10000;
// Flag n at [n]; [0] unused.
using MesFlags = std::array<std::uint8_t, kMesFlagCount + 1>;

// The file's bytes for `flags`; the runs add up to exactly 10000.
std::string EncodeMesFlags(const MesFlags& flags);

enum class MesFlagRead { Ok, TooMany, Unreadable };

// Applies the runs of the file at the native `path` to `flags`, run by run from the open
// file; flags no run reaches keep their values and a trailing odd byte is ignored. TooMany
// when the runs pass flag 10000; Unreadable (with `error` set) when the file cannot be
// opened or read, and then `flags` is unchanged. A missing file is Unreadable too: callers
// test for it first.
MesFlagRead ReadMesFlags(const std::string& path, MesFlags& flags, std::string& error);

}  // namespace murek
