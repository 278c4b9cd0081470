// Script files as the tests write them, and the texts their errors are expected to have.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace murek::test {

// Script text: each line followed by CR LF.
std::string Script(std::span<const std::string_view> lines);
inline std::string Script(std::initializer_list<std::string_view> lines) {
  return Script(std::span(lines.begin(), lines.size()));
}

// `text` `times` times over, for lines that fill a text area or a caption.
std::string Repeat(std::string_view text, int times);

// `bytes` as a scrambled file of the game holds them.
std::string Scrambled(std::string bytes);

// How error texts name line `line` of the script `file`: "<file>\n<line> 行\n".
std::string LinePlace(std::string_view file, int line);
// The error text of the command `token` there: the place, the token, an empty line and
// `message`.
std::string CommandError(std::string_view file, int line, std::string_view token,
                         std::string_view message);

}  // namespace murek::test
