// Web and mail addresses and documents handed to the desktop, never through a shell.
#pragma once

#include <string>
#include <string_view>

namespace murek::platform {

// Whether the CP932 `address`, parsed strictly, is an http or a mailto address: the only
// ones the desktop is asked to open.
bool IsOpenableAddress(std::string_view address);

// Opens `address` with the desktop's handler; false when it is not openable or the desktop
// could not open it.
bool OpenAddress(std::string_view address);

// Opens the file at the native `path` with the desktop's handler for its type; false when the
// desktop could not.
bool OpenFile(const std::string& path);

}  // namespace murek::platform
