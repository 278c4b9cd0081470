#include "platform/desktop/close_signals.h"

#include <signal.h>

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace murek::platform {
namespace {

class CloseSignalsTest : public testing::Test {
 protected:
  CloseSignalsTest() { test::EnsureQtApplication(); }
};

// The handler a signal has now.
void (*HandlerOf(int signal))(int) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

TEST_F(CloseSignalsTest, EachSignalRunsTheCallbackOnceFromTheEventLoop) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    int calls = 0;
    {
      const CloseSignals closeSignals([&] { ++calls; });
      EXPECT_FALSE(CloseSignals::Requested());
      // raise returns only after the handler has run.
      ASSERT_EQ(raise(signal), 0);
      EXPECT_EQ(calls, 0) << "ran inside the handler";
      // Work that keeps the event loop waiting sees the signal at once.
      EXPECT_TRUE(CloseSignals::Requested());
      EXPECT_TRUE(test::WaitFor([&] { return calls > 0; }));
      EXPECT_TRUE(CloseSignals::Requested());
      // Once handed over, the next signal is no longer caught.
      EXPECT_EQ(HandlerOf(signal), SIG_DFL);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(CloseSignals::Requested());
  }
}

// Held from a program's first moment, a signal no longer ends it: the signals caught next find
// it and hand it over once; without one, holding them hands nothing over. One that came while
// the launcher kept them blocked is found as well.
TEST_F(CloseSignalsTest, ASignalWhileHeldIsHandedOverOnceTheyAreCaught) {
  struct Case {
    int signal;
    bool beforeHolding;
  };
  for (const Case& test : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGHUP, false},
                           Case{0, false}, Case{SIGTERM, true}, Case{SIGHUP, true}}) {
    const int signal = test.signal;
    SCOPED_TRACE(testing::Message() << signal << (test.beforeHolding ? " blocked" : ""));
    int calls = 0;
    if (test.beforeHolding) {
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, signal);
      ASSERT_EQ(sigprocmask(SIG_BLOCK, &blocked, nullptr), 0);
      ASSERT_EQ(raise(signal), 0);
    }
    CloseSignals::Hold();
    if (signal != 0 && !test.beforeHolding) {
      ASSERT_EQ(raise(signal), 0);
    }
    {
      const CloseSignals closeSignals([&] { ++calls; });
      EXPECT_EQ(CloseSignals::Requested(), signal != 0);
      if (signal != 0) {
        EXPECT_TRUE(test::WaitFor([&] { return calls > 0; }));
        EXPECT_EQ(HandlerOf(signal), SIG_DFL) << "handed over";
      }
      QCoreApplication::processEvents();
      EXPECT_EQ(calls, signal != 0 ? 1 : 0);
    }
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL) << "what they did before holding is back";
  }
}

// Held, before the program has a window: a box open when the signal comes, or opened after
// it, is withdrawn, as nobody is left to answer it; the signals caught next still hand the
// signal over.
TEST_F(CloseSignalsTest, ASignalWhileHeldWithdrawsTheBoxes) {
  for (const bool beforeTheBox : {false, true}) {
    SCOPED_TRACE(beforeTheBox ? "before the box" : "while the box shows");
    CloseSignals::Hold();
    CloseSignals::WithdrawDialogsWhileHeld();
    if (beforeTheBox) {
      ASSERT_EQ(raise(SIGTERM), 0);
    }
    QDialog box;
    QTimer::singleShot(0, &box, [beforeTheBox] {
      if (!beforeTheBox) raise(SIGTERM);
    });
    // Unanswered, it would wait for the player.
    QTimer::singleShot(10000, &box, &QDialog::accept);
    EXPECT_EQ(box.exec(), QDialog::Rejected);
    EXPECT_TRUE(CloseSignals::Requested());
    int calls = 0;
    {
      const CloseSignals closeSignals([&] { ++calls; });
      EXPECT_TRUE(test::WaitFor([&] { return calls > 0; }));
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(CloseSignalsTest, WhatTheSignalsDidBeforeComesBack) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old {};
  sigaction(SIGHUP, &ignore, &old);
  {
    const CloseSignals closeSignals([] {});
    EXPECT_NE(HandlerOf(SIGHUP), SIG_IGN);
  }
  EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
  EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
  sigaction(SIGHUP, &old, nullptr);
}

TEST_F(CloseSignalsTest, ASecondSignalWhileClosingEndsTheProcessAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool closing = false;
        const CloseSignals closeSignals([&] { closing = true; });
        raise(SIGTERM);
        if (!test::WaitFor([&] { return closing; })) _exit(3);
        // Closing takes long: the player's second Ctrl+C does not wait for it.
        raise(SIGINT);
        _exit(4);
      },
      testing::KilledBySignal(SIGINT), "");
}

}  // namespace
}  // namespace murek::platform
