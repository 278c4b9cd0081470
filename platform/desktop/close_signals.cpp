#include "platform/desktop/close_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>

#include <array>
#include <cerrno>
#include <system_error>

#include "platform/desktop/event_guard.h"

namespace murek::platform {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The handler reaches the pipe through this alone.
volatile sig_atomic_t writeEnd = -1;
volatile sig_atomic_t requested = 0;
std::array<struct sigaction, kSignals.size()> previous{};
// Between Hold and the CloseSignals that takes the signals over.
bool held = false;

void Notify(int fd) {
  const char byte = 1;
  // A full pipe already holds a signal the event loop has yet to read.
  [[maybe_unused]] const ssize_t ignored = write(fd, &byte, 1);
}

void OnSignal(int) {
  const int savedErrno = errno;
  requested = 1;
  // Held, there is no pipe yet.
  if (writeEnd >= 0) Notify(writeEnd);
  errno = savedErrno;
}

void SetAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A blocking call interrupted by the signal goes on; the event loop's wait notices the pipe.
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

void Catch() {
  requested = 0;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], nullptr, &previous[i]);
  SetAction(OnSignal);
}

}  // namespace

void CloseSignals::Hold() {
  if (held) return;
  Catch();
  held = true;
}

CloseSignals::CloseSignals(std::function<void()> onClose) : onClose_(std::move(onClose)) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot make the signal pipe");
  }
  readEnd_ = fds[0];
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Deliver(); });
  if (!held) Catch();
  held = false;
  writeEnd = fds[1];
  // One noted while they were held is handed over as one that comes now; one that comes as
  // this runs may be told twice, which the event loop reads as once.
  if (requested != 0) Notify(writeEnd);
}

CloseSignals::~CloseSignals() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous[i], nullptr);
  notifier_.reset();
  close(readEnd_);
  close(writeEnd);
  writeEnd = -1;
  requested = 0;
}

bool CloseSignals::Requested() { return requested != 0; }

void CloseSignals::Deliver() {
  char bytes[16];
  while (read(readEnd_, bytes, sizeof bytes) > 0) {
  }
  // Closing may hang on something; then the next signal must still end the process.
  SetAction(SIG_DFL);
  notifier_->setEnabled(false);
  Guarded(onClose_);
}

void WithdrawOpenDialogs(const std::function<bool(QDialog&)>& withdraw) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog == nullptr || !dialog->isVisible()) continue;
    if (!withdraw || !withdraw(*dialog)) dialog->reject();
  }
}

}  // namespace murek::platform
