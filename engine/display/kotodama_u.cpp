#include "engine/display/kotodama_u.h"

#include "engine/core/main_u.h"

namespace murek {

// The message text renderer is not built yet: a message block ends at once.
void TKOTO::Reset() { WaitState = 0; }
void TKOTO::HomeCursor() {}
void TKOTO::Step() { Mainform->Phase = 310; }
void TKOTO::AnimateWaitIcon() {}
void TKOTO::EraseWaitIcon() {}

}  // namespace murek
