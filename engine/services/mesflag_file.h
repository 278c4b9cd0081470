// mesflag_file: mesflag.mfg, the seen-message flags: unsigned 16-bit little-endian run lengths with
// no header, alternating set (first, possibly 0) and clear runs over flags 1, 2, ...
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace murek {

inline constexpr int kMesFlagCount = 10000;
// Flag n at [n]; [0] unused.
using MesFlags = std::array<std::uint8_t, kMesFlagCount + 1>;
// The most of the file that is read: the longest the engine writes (an empty first run, then
// a run for each flag), with room for a trailing byte and stray empty runs. A larger file is
// damaged.
inline constexpr std::size_t kMaxMesFlagFileBytes = 2 * (kMesFlagCount + 1) + 1024;

// The file's bytes for `flags`; the runs add up to exactly 10000.
std::string EncodeMesFlags(const MesFlags& flags);

enum class MesFlagDecode { Ok, TooMany };

// Applies the runs in the file's `bytes` to `flags`; flags no run reaches keep their values
// and a trailing odd byte is ignored. TooMany, with `flags` unchanged, when the runs pass
// flag 10000.
MesFlagDecode DecodeMesFlags(std::string_view bytes, MesFlags& flags);

}  // namespace murek
