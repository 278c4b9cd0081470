#include "platform/file_changes.h"

#include <utility>

namespace murek::platform {
namespace {

FileChangeHook& Hook() {
  static FileChangeHook hook;
  return hook;
}

}  // namespace

FileChangeHook SetFileChangeHook(FileChangeHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

void FileChanged(const std::string& path) {
  if (Hook()) Hook()(path);
}

}  // namespace murek::platform
