// The layout of a font sheet, which the font maker writes and the engine draws from: one
// 20x20 cell for every double-byte CP932 character.
#pragma once

namespace murek::fontmaker {

inline constexpr int kCellSize = 20;
// Trail bytes 0x40 to 0xFC across, lead bytes 0x81-0x9F and 0xE0-0xFC down.
inline constexpr int kSheetWidth = 189 * kCellSize;
inline constexpr int kSheetHeight = 60 * kCellSize;

}  // namespace murek::fontmaker
