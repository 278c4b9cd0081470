// The class library's last word on an exception that leaves an event handler: Qt's event
// loop cannot unwind, so every handler that Qt calls runs guarded, the application shows the
// exception in its error box, and the program goes on. GUI thread only.
#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <utility>

namespace murek::platform {

// Shows an exception that left a handler; null for one that is no std::exception.
using ExceptionBox = std::function<void(const std::exception* exception)>;

// The application's box from now on; returns the one before. The box also tells stderr;
// without one the text goes to stderr alone.
ExceptionBox SetExceptionBox(ExceptionBox box);

// Runs `handler`; an exception that leaves it goes to stderr and to the application's box.
void Guarded(const std::function<void()>& handler);

// Connects `signal` of `sender` to `handler`, run guarded with the signal's arguments
// dropped.
template <typename Sender, typename Signal>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal,
                                       std::function<void()> handler) {
  return QObject::connect(sender, signal, [handler = std::move(handler)] { Guarded(handler); });
}

}  // namespace murek::platform
