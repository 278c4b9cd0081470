// Replacing a file the player keeps, so that a failed write never leaves it half written.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace murek::platform {

// Replaces the file at the native `nativePath` with `bytes`: they go to a new file in the
// same folder, which is flushed to disk and then renamed over the target. A replaced file
// keeps its permission bits; a new one gets those of any newly created file.
// Throws FileError naming the path and the cause. A failure before the rename leaves the
// old file as it was and no temporary file behind; should only the final flush of the
// folder fail, the new bytes are already in place but may not survive a crash, and that is
// reported as well. Temporary files that writers killed mid-write left in the folder are
// removed first.
void WriteFileAtomic(const std::string& nativePath, std::string_view bytes);

// Removes the temporary files that writers killed mid-write left in the native `folder`; a
// writer still running keeps its own. WriteFileAtomic does this for its folder itself.
void RemoveLeftoverWrites(const std::string& folder);
// Whether the entry `name` of a folder is such a file: one that RemoveLeftoverWrites removes.
bool IsLeftoverWrite(std::string_view name);

// Replaces the file at the native `targetPath` with a copy of the regular file at
// `sourcePath` by the same rule, read and written a piece at a time. The copy takes the
// source's read, write and execute bits with the owner's write added, as a copy on Windows
// whose read-only attribute is then cleared. Throws FileError naming the path that failed.
// What killed writers left in the folder is the caller's to remove: a caller that copies
// thousands of files into a folder does it once, not for each file. `stopRequested`, when
// given, is asked between two pieces: true stops the copy, which throws CopyStopped and leaves
// the target as it was and no temporary file behind.
void CopyFileAtomic(const std::string& sourcePath, const std::string& targetPath,
                    const std::function<bool()>& stopRequested = {});

// A copy stopped on request before it replaced its target.
class CopyStopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace murek::platform
