// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP: kill, Ctrl+C, the end of
// the desktop session) handed to the event loop, so the program ends as its window's close
// button ends it and the player's files are written. The handler only writes to a pipe; the
// event loop reads it. A second signal once the first has been handed over ends the process
// at once, as though none had been caught. GUI thread only; one at a time per process.
#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>

class QDialog;

namespace murek::platform {

class CloseSignals {
 public:
  // Catches the signals from now on; `onClose` runs from the event loop for the first one.
  // Throws std::system_error when the pipe cannot be made.
  explicit CloseSignals(std::function<void()> onClose);
  // Restores what the signals did before.
  ~CloseSignals();
  CloseSignals(const CloseSignals&) = delete;
  CloseSignals& operator=(const CloseSignals&) = delete;

  // Whether a signal has arrived since the signals were caught, handed over or not: work that
  // keeps the event loop waiting looks here between its steps.
  static bool Requested();

  // Holds the signals from a program's first moment, before there is an event loop to hand
  // them to: one that comes meanwhile is only noted, instead of ending the process, and the
  // CloseSignals made next finds it Requested and hands it over. Lets through the signals the
  // program's launcher blocked, once they are caught.
  static void Hold();
  // While they are held, from now on (the application made): a signal withdraws the dialogs
  // and boxes open, as a program asked to end withdraws them; nobody is left to answer.
  static void WithdrawDialogsWhileHeld();

 private:
  void Deliver();

  int readEnd_ = -1;
  std::function<void()> onClose_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

// What a program asked to end does with the dialogs and boxes open: each is withdrawn as its
// cancel would withdraw it, a box answering neither Yes nor OK. `withdraw` may withdraw a
// dialog of the program's own its own way, and then answers true.
void WithdrawOpenDialogs(const std::function<bool(QDialog&)>& withdraw = {});

}  // namespace murek::platform
