// TLOOP: conditions and the stack of open IF, ELSE and WHILE blocks of the KELMO interpreter.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/flag_store.h"

namespace murek {

// Kinds of an open block.
inline constexpr int blkIf = 1;     // the then-part of an IF runs
inline constexpr int blkWhile = 2;  // the body of a WHILE runs
inline constexpr int blkElse = 3;   // the else-part of an IF runs

class TLOOP {
 public:
  explicit TLOOP(FlagStore flags) : flags_(flags) {}

  // The condition "left op right" of an IF or WHILE line: 1 true, 0 false, -1 error.
  int Compare(std::string_view left, std::string_view op, std::string_view right);
  // Applies the mode word ("then"/"not" for kind 1, IF; "do"/"not" for kind 2, WHILE) to
  // `result`: 1, 0, or -1 for a word that does not fit the kind.
  int ApplyMode(std::string_view word, int result, int kind);
  // Index of the line after the "}" that closes the block whose body starts at `start`
  // in the scenario's lines, or -1 when the script ends first.
  int SkipBlock(int start);

  // Opens a block above the top; false, with ErrorText set, when every entry is in use.
  bool Push(int kind, int line = -1);
  // Closes the top block; only while Depth is at least 1.
  void Pop();
  // Empties the block stack.
  void Reset();
  // Kind of the top block; -1 when none is open.
  int TopKind() const { return Depth > 0 ? Blocks[static_cast<std::size_t>(Depth)].Kind : -1; }
  // Line of the top block (the WHILE line of a loop); -1 when none is open.
  int TopLine() const { return Depth > 0 ? Blocks[static_cast<std::size_t>(Depth)].Line : -1; }

  static constexpr int kBlockCount = 101;  // pushes beyond this many must not write

  struct BlockEntry {
    int Kind = -1;
    int Line = -1;  // WHILE: index of its line in the scenario; -1 otherwise and when empty
  };

  std::string ErrorText;  // of the last failed condition, mode word or block skip
  std::array<BlockEntry, kBlockCount + 1> Blocks;  // 1..kBlockCount; index 0 unused
  int Depth = 0;                                   // entries in use; the top is Blocks[Depth]

 private:
  int CompareNumbers(int left, std::string_view op, std::string_view right);
  int CompareTexts(const std::string& left, std::string_view op, std::string_view right);
  int Fail(std::string_view message);

  FlagStore flags_;
};

inline TLOOP* LOOP = nullptr;

}  // namespace murek
