// A look at the disk between the steps of a longer change: the layer calls a hook after each
// change it makes there (a file removed, renamed, written whole or added to). Tests set it to
// see what a process killed at that moment leaves, or to send a signal between two steps; the
// programs set none. One thread at a time.
#pragma once

#include <functional>
#include <string>

namespace murek::platform {

// Called with the native path that changed.
using FileChangeHook = std::function<void(const std::string& path)>;

// Sets the hook, an empty one for none; returns the one before.
FileChangeHook SetFileChangeHook(FileChangeHook hook);

// Tells the hook, when one is set, that the file at `path` has changed.
void FileChanged(const std::string& path);

}  // namespace murek::platform
