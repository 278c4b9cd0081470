/*
 * Implements the shared test helpers: one offscreen Qt application, loops that run Qt events for a
 * time or until a condition, keys and clicks sent either straight to a widget or through its
 * window as the window system would, scope guards for temporary folders, environment variables and
 * read-only folders, and whole-file reads and writes. Every Qt helper needs EnsureQtApplication to
 * have run first. ReadOnlyFolder removes CAP_DAC_OVERRIDE from the calling thread's effective set,
 * so root too is held to the permission bits, and gives it back when it goes.
 */
#include "support/test_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/desktop/application.h"
#include "platform/desktop/qt_text.h"

// LeakSanitizer: fontconfig, loaded by Qt, keeps caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace murek::test {

// Returns at once when any QApplication exists, so every suite's setup may call it. The platform
// variable has to be set before the application is built. argc and argv are static because
// QApplication keeps referring to them for its whole life, and nothing here deletes the
// application.
void EnsureQtApplication() {
  if (QApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "murek-test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  // As every program's application.
  platform::KeepAltEnterFromDialogs();
}

void RunEventsFor(int milliseconds) {
  // The single-shot timer quits this nested loop, so anything posted meanwhile, timers and queued
  // calls included, is served until then.
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

bool RunEventsUntil(const std::function<bool()>& done) {
  // `done` is checked before each 5 ms slice, so a condition that already holds returns true
  // without running any events.
  const QDeadlineTimer deadline(60'000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    RunEventsFor(5);
  }
  return true;
}

void PressKey(QWidget& window, int key, const QString& text) {
  // Unlike SystemKey, the event is sent straight to the widget and is handled before this returns.
  QWidget* target = window.focusWidget() != nullptr ? window.focusWidget() : &window;
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &event);
}

namespace {

// Where the window system sends keys: an open menu holds the keyboard.
QWindow* KeyWindow(QWidget& widget) {
  QWidget* popup = QApplication::activePopupWidget();
  return (popup != nullptr ? popup : widget.window())->windowHandle();
}

}  // namespace

void SystemKey(QWidget& widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  // The key goes to the QWindow, so Qt's own path applies shortcuts and focus; processEvents then
  // runs what the key posted.
  QTest::keyClick(KeyWindow(widget), key, modifiers);
  QCoreApplication::processEvents();
}

void TapAlt(QWidget& widget) {
  // Down, Alt is a modifier already.
  QTest::keyPress(KeyWindow(widget), Qt::Key_Alt, Qt::AltModifier);
  // Released with no modifier, since Alt is no longer held once it is up.
  QTest::keyRelease(KeyWindow(widget), Qt::Key_Alt);
  QCoreApplication::processEvents();
}

void SystemClick(QWidget& widget, QPoint at, Qt::MouseButton button) {
  QWidget* window = widget.window();
  // The point is mapped from the widget into its top-level window, because the click is sent to
  // that window's handle.
  QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier, widget.mapTo(window, at));
  QCoreApplication::processEvents();
}

std::string Cp932Bytes(const QString& text) { return platform::QStringToCp932(text).bytes; }

bool WaitFor(const std::function<bool()>& done) {
  // Works without a Qt application, sleeping 2 ms between polls; time is checked only after a
  // failed poll, so a condition met just before the deadline still counts.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TempDir::TempDir() {
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable
  // NUL-terminated buffer; POSIX creates the folder with mode 0700. The trailing '/' lets
  // operator/ append relative names directly.
  std::string pattern = (std::filesystem::temp_directory_path() / "murek-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = std::string(buffer.data()) + "/";
}

TempDir::~TempDir() {
  // Errors are ignored so the destructor never throws.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// The calling thread's capability sets; throws when they cannot be read.
using Capabilities = std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3>;

Capabilities ThreadCapabilities() {
  // Version 3 takes two 32-bit data words, hence the array of _LINUX_CAPABILITY_U32S_3; pid 0
  // means the calling thread.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  Capabilities data{};
  if (syscall(SYS_capget, &header, data.data()) != 0) throw std::runtime_error("capget failed");
  return data;
}

// Reports failure instead of throwing, so the destructor can call it.
bool SetThreadCapabilities(Capabilities data) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, data.data()) == 0;
}

// CAP_DAC_OVERRIDE is below 32, so its bit lies in the first data word, the only one these helpers
// touch.
constexpr std::uint32_t kDacOverride = 1u << CAP_DAC_OVERRIDE;

}  // namespace

// The permission bits are saved before chmod so the destructor can put them back. The capability
// is cleared only when it is effective, and overrideDropped_ records that, so the destructor gives
// back only what was taken.
ReadOnlyFolder::ReadOnlyFolder(std::string path) : path_(std::move(path)) {
  struct stat info {};
  if (stat(path_.c_str(), &info) != 0) throw std::runtime_error("no folder " + path_);
  mode_ = info.st_mode & 07777;
  if (chmod(path_.c_str(), 0555) != 0) throw std::runtime_error("cannot chmod " + path_);
  Capabilities capabilities = ThreadCapabilities();
  if ((capabilities[0].effective & kDacOverride) != 0) {
    capabilities[0].effective &= ~kDacOverride;
    if (!SetThreadCapabilities(capabilities)) throw std::runtime_error("capset failed");
    overrideDropped_ = true;
  }
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (overrideDropped_) {
    // The sets are read again rather than kept from construction, so changes made to the others
    // meanwhile stay.
    Capabilities capabilities = ThreadCapabilities();
    capabilities[0].effective |= kDacOverride;
    SetThreadCapabilities(capabilities);  // Still permitted, so it comes back.
  }
  chmod(path_.c_str(), mode_);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // getenv's result is copied at once, since setenv may invalidate it; a variable that was unset
  // leaves old_ empty, so the destructor unsets it again.
  if (const char* old = std::getenv(name)) old_ = old;
  Set(value);
}

ScopedEnv::~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }

void ScopedEnv::Set(const char* value) const {
  if (value != nullptr) {
    // Overwrite flag 1 replaces a value that is already set.
    setenv(name_, value, 1);
  } else {
    unsetenv(name_);
  }
}

void WriteFile(const std::string& path, std::string_view bytes) {
  // Parents are made first; the stream truncates an existing file, and the single check after
  // writing throws on a failed open and a failed write alike.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps CR LF and every other byte as it is.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator lists in no set order and leaves out "." and "..", so the names are sorted
  // to compare against fixed lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace murek::test
