// Whole-file reading and the file error every layer function throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace murek::platform {

// What was being done with a file when it failed, for the player's words.
enum class FileAction {
  Unknown,
  Read,
  Write,
  CreateFolder,
  ReadFolder,
  Remove,
  Rename,
  ChangeAttributes,
  Start,
  Lock
};

// A file could not be opened, read or written; what() names the path and the cause, in
// English, for standard error. Given the action and the native path, PlayerText says the same
// in the player's language.
class FileError : public std::runtime_error {
 public:
  explicit FileError(const std::string& what, int errorNumber = 0)
      : std::runtime_error(what), errorNumber_(errorNumber) {}
  // `reason` (CP932) says why in the player's words where no errno value does.
  FileError(const std::string& what, int errorNumber, FileAction action, std::string path,
            std::string reason = {})
      : std::runtime_error(what),
        errorNumber_(errorNumber),
        action_(action),
        path_(std::move(path)),
        reason_(std::move(reason)) {}
  // The errno value behind the failure, 0 when none was given.
  int ErrorNumber() const { return errorNumber_; }
  FileAction Action() const { return action_; }
  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

 private:
  int errorNumber_;
  FileAction action_ = FileAction::Unknown;
  std::string path_;
  std::string reason_;
};

// What a player's box says of `error` (CP932, lines broken by LF CR): for a file error, in
// Japanese, what could not be done with which file and why; for anything else its what().
std::string PlayerText(const std::exception& error);

enum class ReadStatus { Ok, Missing, Unreadable };

// The most a game or player file may hold, pictures aside: nothing the engine reads comes
// near it, and a larger file is refused before it fills memory.
inline constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

// Reads the whole file at the native `path` into `bytes` (emptied first). A folder or a
// missing file is Missing. Only a regular file of at most `maxBytes` is read: anything
// else that exists (a FIFO, a device, a socket, a larger file) is Unreadable, as is a file
// that cannot be opened or read, and `error` (when given) says why. Never waits for a
// FIFO's writer.
ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr,
                         std::size_t maxBytes = kMaxFileBytes);
// The same into a byte vector, for a caller that keeps the file as such: read there, never
// held twice.
ReadStatus ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                         std::string* error = nullptr, std::size_t maxBytes = kMaxFileBytes);
// The same read for a caller that tells the player: what makes a file Unreadable comes back
// as the FileError to show, which says why in the player's words too.
ReadStatus ReadWholeFile(const std::string& path, std::string& bytes,
                         std::optional<FileError>& failure, std::size_t maxBytes = kMaxFileBytes);

// The same read of a file that is only ever read as itself: a symbolic link at `path` is
// Missing, and is not followed.
ReadStatus ReadWholeFileNotLinked(const std::string& path, std::string& bytes,
                                  std::optional<FileError>& failure);

// What ReadWholeFile would answer for `path`, without reading it: for a library that opens
// the file itself.
ReadStatus CheckWholeFile(const std::string& path, std::string* error = nullptr,
                          std::size_t maxBytes = kMaxFileBytes);

// Whether `path` is a regular file that states more than `maxBytes`: one that ReadWholeFile
// refused with that limit for its length alone.
bool IsFileLongerThan(const std::string& path, std::size_t maxBytes);

// Adds `bytes` at the end of the file at the native `path`, which is made when missing. A
// symbolic link at `path` is never followed: the append then fails (ELOOP). Nothing
// is flushed to the disk: the bytes outlive the process, not a crash of the system. Throws
// FileError naming the path and the cause.
void AppendToFile(const std::string& path, std::string_view bytes);

// The "Cannot open file" text for `path` and the errno value `errorNumber`.
std::string CannotOpenText(const std::string& path, int errorNumber);
// The same text with the cause given in words.
std::string CannotOpenText(const std::string& path, const std::string& cause);

}  // namespace murek::platform
