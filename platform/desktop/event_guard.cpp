#include "platform/desktop/event_guard.h"

#include <errno.h>

#include <cstdio>

namespace murek::platform {
namespace {

ExceptionBox& Box() {
  static ExceptionBox box;
  return box;
}

void Show(const std::exception* exception) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
               exception != nullptr ? exception->what() : "unknown exception");
  // A box that throws in turn has nobody left to show it.
  try {
    if (Box()) Box()(exception);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, error.what());
  }
}

}  // namespace

ExceptionBox SetExceptionBox(ExceptionBox box) { return std::exchange(Box(), std::move(box)); }

void Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& exception) {
    Show(&exception);
  } catch (...) {
    Show(nullptr);
  }
}

}  // namespace murek::platform
