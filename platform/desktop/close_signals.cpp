#include "platform/desktop/close_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>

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
// Between Hold and the CloseSignals that takes the signals over, with the pipe's read end and
// what watches it while there are boxes to withdraw.
bool held = false;
int heldReadEnd = -1;
QPointer<QSocketNotifier> heldNotifier;

void Notify(int fd) {
  const char byte = 1;
  // A full pipe already holds a signal the event loop has yet to read.
  [[maybe_unused]] const ssize_t ignored = write(fd, &byte, 1);
}

void Drain(int fd) {
  char bytes[16];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}

void OnSignal(int) {
  const int savedErrno = errno;
  requested = 1;
  // Held without a pipe, it is only noted.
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
  int fds[2];
  // Without a pipe a signal is still noted; only the boxes stay.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    heldReadEnd = fds[0];
    writeEnd = fds[1];
  }
  Catch();
  held = true;
  // The launcher blocked them until now: one that came meanwhile is noted here.
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : kSignals) sigaddset(&ending, signal);
  sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}

void CloseSignals::WithdrawDialogsWhileHeld() {
  if (!held || heldReadEnd < 0 || heldNotifier != nullptr) return;
  // The application's child: gone with it.
  heldNotifier =
      new QSocketNotifier(heldReadEnd, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(heldNotifier, &QSocketNotifier::activated, [] {
    Drain(heldReadEnd);
    WithdrawOpenDialogs();
  });
}

CloseSignals::CloseSignals(std::function<void()> onClose) : onClose_(std::move(onClose)) {
  if (held && heldReadEnd >= 0) {
    // The pipe the signals were held with; a byte still in it is read as the one noted.
    readEnd_ = heldReadEnd;
    heldReadEnd = -1;
    delete heldNotifier;
  } else {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
      throw std::system_error(errno, std::generic_category(), "cannot make the signal pipe");
    }
    readEnd_ = fds[0];
    if (!held) Catch();
    writeEnd = fds[1];
  }
  held = false;
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Deliver(); });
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
  Drain(readEnd_);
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
