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
  const char* what = exception != nullptr ? exception->what() : "unknown exception";
  if (!Box()) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
    return;
  }
  // A box that throws in turn has nobody left to show it.
  try {
    Box()(exception);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s (and then: %s)\n", program_invocation_short_name, what,
                 error.what());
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
