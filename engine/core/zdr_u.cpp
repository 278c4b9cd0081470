#include "engine/core/zdr_u.h"

#include "engine/core/main_u.h"

namespace murek {

void TZDR::Reset() {}

void TZDR::FindLabel() {
  FindScriptLabel(Lines, LabelName, FileName, ScriptLanguage::Pelor, LineIndex, Mainform->Errors());
}

void TZDR::ExecuteLine() {
  // PELOR commands are not built yet: the section hands back to the scenario at once.
  Mainform->Phase = 210;
}

}  // namespace murek
