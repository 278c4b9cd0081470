// Helpers shared by the tests: temporary folders, whole-file access and running Qt events.
#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace murek::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's native path with a trailing '/'.
  const std::string& Path() const { return path_; }
  // Native path of `relative` inside the folder.
  std::string operator/(std::string_view relative) const { return path_ + std::string(relative); }

 private:
  std::string path_;
};

// One Qt application for the whole test program, on the offscreen platform.
void EnsureQtApplication();

// Runs Qt events for about `milliseconds` in an event loop of its own, as a modal dialog
// would. Needs the Qt application.
void RunEventsFor(int milliseconds);
// Runs Qt events until `done` holds; false when it still does not after a minute, a bound
// only for a test that would hang.
bool RunEventsUntil(const std::function<bool()>& done);
// Presses `key` (typing `text`) where `window` has its focus: at its focus widget, or at the
// window when none has it.
void PressKey(QWidget& window, int key, const QString& text = {});
// A key as the window system delivers it to the window of `widget`, or to the menu open over
// it: through the shortcuts, the menus and the focus, with the modifiers pressed before it and
// released after. Then the events it posted.
void SystemKey(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Alt pressed and released alone.
void TapAlt(QWidget& widget);
// A click as the window system delivers it, at the point `at` of `widget`.
void SystemClick(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
// Polls `done` for up to five seconds, running queued Qt events meanwhile when there is a Qt
// application; false when time ran out.
bool WaitFor(const std::function<bool()>& done);

// A widget's text as the system holds its strings: CP932 bytes.
std::string Cp932Bytes(const QString& text);

// The bytes of a UTF-8 literal (plain literals are CP932 in this project).
inline std::string Utf8(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Sets (or, given nullptr, unsets) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const char* value) const;

  const char* name_;
  std::optional<std::string> old_;
};

// Makes the folder at `path` read-only for the scope, for root too: the calling thread runs
// without the capability that lets root write anywhere (capabilities belong to a thread).
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string path);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::string path_;
  unsigned mode_;
  bool overrideDropped_ = false;
};

// Writes `bytes` to `path`, creating missing parent folders.
void WriteFile(const std::string& path, std::string_view bytes);
// The whole file, or throws when it cannot be read.
std::string ReadFile(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder);

// The little-endian numbers of a file's bytes at `at`.
inline std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}
inline std::uint16_t U16At(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace murek::test
