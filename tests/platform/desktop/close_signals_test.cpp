#include "platform/desktop/close_signals.h"

#include <signal.h>

#include <QCoreApplication>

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
// it and hand it over once; without one, holding them hands nothing over.
TEST_F(CloseSignalsTest, ASignalWhileHeldIsHandedOverOnceTheyAreCaught) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, 0}) {
    SCOPED_TRACE(signal);
    int calls = 0;
    CloseSignals::Hold();
    if (signal != 0) {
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
