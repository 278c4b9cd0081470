// usermemo.txt, the player's memo: the engine's memo and the configuration tool's memo page
// hold it to the same bounds.
#pragma once

#include <cstddef>

namespace murek {

// The most bytes the memo's text may take in the file, a line break counting two.
inline constexpr std::size_t kMemoLimit = 32767;
// The largest memo file that is loaded: 32 times what typing may fill. The memo still opens it
// at once; a larger file is no memo the player typed, and it is kept as it is, unread.
inline constexpr std::size_t kMaxMemoFileBytes = std::size_t{1} << 20;

}  // namespace murek
