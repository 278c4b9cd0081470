// Replacing a file the player keeps, so that a failed write never leaves it half written.
#pragma once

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

}  // namespace murek::platform
