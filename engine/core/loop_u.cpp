#include "engine/core/loop_u.h"

namespace murek {

void TLOOP::Reset() {
  Blocks.fill(BlockEntry{});
  Depth = 0;
}

}  // namespace murek
