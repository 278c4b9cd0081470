// Whole-file reading and the file error every layer function throws.
#pragma once

#include <stdexcept>
#include <string>

namespace murek::platform {

// A file could not be opened, read or written; what() names the path and the cause.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& what, int errorNumber = 0)
      : std::runtime_error(what), errorNumber_(errorNumber) {}
  // The errno value behind the failure, 0 when none was given.
  int ErrorNumber() const { return errorNumber_; }

 private:
  int errorNumber_;
};

enum class ReadStatus { Ok, Missing, Unreadable };

// Reads the whole file at the native `path` into `bytes` (emptied first). A folder or a
// missing file is Missing; a file that exists but cannot be opened or read is
// Unreadable, and `error` (when given) says why.
ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr);

// The "Cannot open file" text for `path` and the errno value `errorNumber`.
std::string CannotOpenText(const std::string& path, int errorNumber);

}  // namespace murek::platform
