#include "engine/core/sely_u.h"

namespace murek {

void TSELECTY::Reset() { State = 0; }

int TSELECTY::Step() {
  // Choices are not built yet: a choice closes at once.
  State = 0;
  return 1;
}

}  // namespace murek
