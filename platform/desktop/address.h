// Web and mail addresses and local documents handed to the desktop, never through a shell.
// GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace murek::platform {

// Whether the CP932 `address`, parsed strictly, is an http or a mailto address: the only
// ones the desktop is asked to open.
bool IsOpenableAddress(std::string_view address);

// Opens `address` with the desktop's handler; false when it is not openable or the desktop
// could not open it.
bool OpenAddress(std::string_view address);

// Hands the file at the native path `nativePath` to the desktop's opener (xdg-open, started
// with an argument vector) and returns at once. `done` runs once, later, from the GUI thread's
// event loop: true when the opener ended with status 0; false when it could not start, was
// killed, or ended otherwise, as it does when no program opens the file. An opener still
// running when the program ends is left to run, with what it opened.
void OpenDocument(const std::string& nativePath, std::function<void(bool opened)> done);

}  // namespace murek::platform
