// The one-byte key of every scrambled script, keyword list and picture of the game.
// Scrambling combines each byte with the key by exclusive or, so it also unscrambles.
#pragma once

#include <cstdint>
#include <string>

namespace murek {

inline constexpr int kGameScrambleKey = 0xC5;

void Scramble(std::string& bytes, std::uint8_t key);

}  // namespace murek
