// The choice cursor and the choice input of the main window. Not built yet: choices close
// at once, so nothing waits for them.
#include "engine/core/main_u.h"

namespace murek {

void TMainform::DrawChoiceCursor() {}
void TMainform::PollChoiceInput() {}

}  // namespace murek
