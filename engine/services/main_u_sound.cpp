// Wave music of the main window. Not built yet: there is no fade to step.
#include "engine/core/main_u.h"

namespace murek {

void TMainform::StepBgmFade() {}

}  // namespace murek
