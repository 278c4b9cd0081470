// The parts of the layer that live in a module beside the program, loaded when first used.
#pragma once

#include <string>

namespace murek::platform {

// The function `symbol` of the module at `path`, loaded now if it is not yet; nullptr when
// either cannot be found, with the reason in `reason`. The module stays loaded.
void* ModuleFunction(const std::string& path, const char* symbol, std::string& reason);

}  // namespace murek::platform
