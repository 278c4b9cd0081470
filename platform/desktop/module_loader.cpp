#include "platform/desktop/module_loader.h"

#include <dlfcn.h>

namespace murek::platform {

void* ModuleFunction(const std::string& path, const char* symbol, std::string& reason) {
  // A second load of the same path hands back the module already loaded.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* function = library != nullptr ? dlsym(library, symbol) : nullptr;
  if (function == nullptr) reason = dlerror();
  return function;
}

}  // namespace murek::platform
