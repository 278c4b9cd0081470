#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/file_changes.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace murek::platform {
namespace {

// A file opened for reading. The open does not wait for a FIFO's writer.
class ReadDescriptor {
 public:
  explicit ReadDescriptor(const std::string& path, int flags = 0)
      : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags)),
        openError_(fd_ < 0 ? errno : 0) {}
  ~ReadDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  ReadDescriptor(const ReadDescriptor&) = delete;
  ReadDescriptor& operator=(const ReadDescriptor&) = delete;
  int Get() const { return fd_; }
  // The errno value of a failed open.
  int OpenError() const { return openError_; }

 private:
  int fd_;
  int openError_;
};

// Why a file that exists could not be read: in English for standard error, and by its errno
// value or in the player's words for the box.
ReadStatus Fail(const std::string& path, std::optional<FileError>& failure, int errorNumber) {
  failure.emplace(CannotOpenText(path, errorNumber), errorNumber, FileAction::Read, path);
  return ReadStatus::Unreadable;
}

ReadStatus FailNotRegular(const std::string& path, std::optional<FileError>& failure) {
  failure.emplace(CannotOpenText(path, "Not a regular file"), 0, FileAction::Read, path,
                  "通常のファイルではありません。");
  return ReadStatus::Unreadable;
}

ReadStatus FailTooLarge(const std::string& path, std::optional<FileError>& failure,
                        std::size_t maxBytes) {
  constexpr std::size_t kMegabyte = std::size_t{1} << 20;
  const bool megabytes = maxBytes % kMegabyte == 0;
  const std::string limit = std::to_string(megabytes ? maxBytes / kMegabyte : maxBytes);
  failure.emplace(
      CannotOpenText(path, "File larger than " + limit + (megabytes ? " MB" : " bytes")), 0,
      FileAction::Read, path,
      "ファイルが " + limit + (megabytes ? " MB を" : " バイトを") + "超えています。");
  return ReadStatus::Unreadable;
}

// The English text of a failure for the callers that take it alone.
ReadStatus TellInEnglish(ReadStatus status, const std::optional<FileError>& failure,
                         std::string* error) {
  if (failure && error != nullptr) *error = failure->what();
  return status;
}

// Whether a path that `open` refused with `openError` counts as missing: a name that is not
// there, and also one that cannot be looked at or is a folder.
bool MissingAfter(const std::string& path, int openError) {
  if (openError == ENOENT || openError == ENOTDIR) return true;
  struct stat info {};
  return stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode);
}

// Ok when `file`, opened from `path`, is a regular file of at most `maxBytes`; `size`
// is then its stated size. What was opened is checked, not the name, which may change
// meanwhile.
ReadStatus CheckOpened(const std::string& path, std::size_t maxBytes, const ReadDescriptor& file,
                       std::size_t& size, std::optional<FileError>& failure) {
  if (file.Get() < 0) {
    return MissingAfter(path, file.OpenError()) ? ReadStatus::Missing
                                                : Fail(path, failure, file.OpenError());
  }
  struct stat info {};
  if (fstat(file.Get(), &info) != 0) return Fail(path, failure, errno);
  if (S_ISDIR(info.st_mode)) return ReadStatus::Missing;
  if (!S_ISREG(info.st_mode)) return FailNotRegular(path, failure);
  size = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
  if (size > maxBytes) return FailTooLarge(path, failure, maxBytes);
  // Reads of the regular file may then wait for its data as usual.
  const int flags = fcntl(file.Get(), F_GETFL);
  if (flags < 0 || fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return Fail(path, failure, errno);
  }
  return ReadStatus::Ok;
}

}  // namespace

namespace {

// The system's reason for an errno value, in the player's words where the words are ours.
std::string ReasonOf(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return "ファイルまたはフォルダが見つかりません。";
    case EACCES:
    case EPERM:
      return "アクセスが拒否されました。";
    case ENOSPC:
      return "ディスクの空き容量が足りません。";
    case EDQUOT:
      return "ディスクの使用量が上限を超えています。";
    case EROFS:
      return "読み取り専用のディスクです。";
    case EISDIR:
      return "同じ名前のフォルダがあります。";
    case ENOTDIR:
      return "途中の名前がフォルダではありません。";
    case EEXIST:
      return "同じ名前のファイルが既にあります。";
    case ENAMETOOLONG:
      return "名前が長すぎます。";
    case EIO:
      return "ディスクの読み書きに失敗しました。";
    case EMFILE:
    case ENFILE:
      return "開いているファイルが多すぎます。";
    default:
      return std::strerror(errorNumber);
  }
}

std::string DoneText(FileAction action) {
  switch (action) {
    case FileAction::Read:
      return "ファイルを読み込めませんでした。";
    case FileAction::Write:
      return "ファイルに書き込めませんでした。";
    case FileAction::CreateFolder:
      return "フォルダを作成できませんでした。";
    case FileAction::ReadFolder:
      return "フォルダの中身を読めませんでした。";
    case FileAction::Remove:
      return "ファイルを削除できませんでした。";
    case FileAction::Rename:
      return "ファイルの名前を変更できませんでした。";
    case FileAction::ChangeAttributes:
      return "ファイルの属性を変更できませんでした。";
    case FileAction::Start:
      return "プログラムを起動できませんでした。";
    case FileAction::Lock:
      return "ロックファイルを作成できませんでした。";
    case FileAction::Unknown:
      break;
  }
  return "ファイルを扱えませんでした。";
}

}  // namespace

std::string PlayerText(const std::exception& error) {
  const auto* file = dynamic_cast<const FileError*>(&error);
  if (file == nullptr) return error.what();
  constexpr std::string_view kBreak = "\n\r";
  std::string text = DoneText(file->Action());
  if (!file->Path().empty()) text.append(kBreak).append(ShownPath(file->Path()));
  text.append(kBreak).append("理由 : ");
  if (file->ErrorNumber() != 0) {
    text += ReasonOf(file->ErrorNumber());
  } else if (!file->Reason().empty()) {
    text += file->Reason();
  } else {
    // The layer's own words, as the system gave them.
    text += file->what();
  }
  return text;
}

void AppendToFile(const std::string& path, std::string_view bytes) {
  // Never through a link: one in a game folder may lead into a save or out of the game.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  const auto fail = [&](int errorNumber) {
    throw FileError("Cannot append to file \"" + path + "\". " + std::strerror(errorNumber),
                    errorNumber, FileAction::Write, path);
  };
  if (fd < 0) fail(errno);
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int errorNumber = written < 0 ? errno : ENOSPC;
      close(fd);
      fail(errorNumber);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (close(fd) != 0) fail(errno);
  FileChanged(path);
}

std::string CannotOpenText(const std::string& path, int errorNumber) {
  return CannotOpenText(path, std::strerror(errorNumber));
}

std::string CannotOpenText(const std::string& path, const std::string& cause) {
  return "Cannot open file \"" + path + "\". " + cause;
}

bool IsFileLongerThan(const std::string& path, std::size_t maxBytes) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         static_cast<std::uintmax_t>(info.st_size) > maxBytes;
}

ReadStatus CheckWholeFile(const std::string& path, std::string* error, std::size_t maxBytes) {
  const ReadDescriptor file(path);
  std::size_t size = 0;
  std::optional<FileError> failure;
  return TellInEnglish(CheckOpened(path, maxBytes, file, size, failure), failure, error);
}

namespace {

// The reading of ReadWholeFile into either kind of byte container.
template <typename Bytes>
ReadStatus ReadInto(const std::string& path, Bytes& bytes, std::optional<FileError>& failure,
                    std::size_t maxBytes, int openFlags = 0) {
  bytes.clear();
  failure.reset();
  const ReadDescriptor file(path, openFlags);
  // Refused for being a link: nothing of the name is read.
  if ((openFlags & O_NOFOLLOW) != 0 && file.OpenError() == ELOOP) return ReadStatus::Missing;
  std::size_t size = 0;
  if (const ReadStatus opened = CheckOpened(path, maxBytes, file, size, failure);
      opened != ReadStatus::Ok) {
    return opened;
  }
  // The size is a hint only: files under /proc report 0, and a file may grow while read.
  const std::size_t limit = maxBytes;
  bytes.reserve(size + 1);
  MakePages(bytes.data(), bytes.capacity());
  bytes.resize(size + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled > limit) {
        bytes = Bytes();
        return FailTooLarge(path, failure, maxBytes);
      }
      bytes.resize(std::min(bytes.size() * 2 + 4096, limit + 1));
    }
    const ssize_t got = read(file.Get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      bytes = Bytes();
      return Fail(path, failure, errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return ReadStatus::Ok;
}

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes, std::string* error,
                         std::size_t maxBytes) {
  std::optional<FileError> failure;
  return TellInEnglish(ReadInto(path, bytes, failure, maxBytes), failure, error);
}

ReadStatus ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                         std::string* error, std::size_t maxBytes) {
  std::optional<FileError> failure;
  return TellInEnglish(ReadInto(path, bytes, failure, maxBytes), failure, error);
}

ReadStatus ReadWholeFile(const std::string& path, std::string& bytes,
                         std::optional<FileError>& failure, std::size_t maxBytes) {
  return ReadInto(path, bytes, failure, maxBytes);
}

ReadStatus ReadWholeFileNotLinked(const std::string& path, std::string& bytes,
                                  std::optional<FileError>& failure) {
  return ReadInto(path, bytes, failure, kMaxFileBytes, O_NOFOLLOW);
}

}  // namespace murek::platform
