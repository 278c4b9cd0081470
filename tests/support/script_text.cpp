/*
 * Builds the texts the script tests use: script lines ended by CR LF, game files scrambled with
 * the game's key, repeated text, and the error texts that name a script line and its command.
 */
#include "support/script_text.h"

#include <cstdint>

#include "media/scramble.h"

namespace murek::test {

std::string Script(std::span<const std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) text.append(line).append("\r\n");
  return text;
}

std::string Scrambled(std::string bytes) {
  // The key is passed narrowed to one byte.
  Scramble(bytes, static_cast<std::uint8_t>(kGameScrambleKey));
  return bytes;
}

std::string LinePlace(std::string_view file, int line) {
  return std::string(file) + "\n" + std::to_string(line) + " 行\n";
}

std::string CommandError(std::string_view file, int line, std::string_view token,
                         std::string_view message) {
  return LinePlace(file, line) + std::string(token) + "\n\n" + std::string(message);
}

std::string Repeat(std::string_view text, int times) {
  std::string repeated;
  // A `times` of zero or less gives an empty string.
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

}  // namespace murek::test
