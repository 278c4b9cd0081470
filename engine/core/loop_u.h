// Conditions and the stack of open IF, ELSE and WHILE blocks of the KELMO interpreter.
#pragma once

#include <array>
#include <string>

namespace murek {

// Kinds of an open block.
inline constexpr int blkIf = 1;     // the then-part of an IF runs
inline constexpr int blkWhile = 2;  // the body of a WHILE runs
inline constexpr int blkElse = 3;   // the else-part of an IF runs

class TLOOP {
 public:
  // Empties the block stack.
  void Reset();

  static constexpr int kBlockCount = 101;  // pushes beyond this many must not write

  struct BlockEntry {
    int Kind = -1;
    int Line = -1;  // WHILE: index of its line in the scenario; -1 otherwise and when empty
  };

  std::string ErrorText;  // of the last failed condition, mode word or block skip
  std::array<BlockEntry, kBlockCount + 1> Blocks;  // 1..kBlockCount; index 0 unused
  int Depth = 0;                                   // entries in use; the top is Blocks[Depth]
};

inline TLOOP* LOOP = nullptr;

}  // namespace murek
