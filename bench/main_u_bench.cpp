// The engine's main loop: the cost of a tick with nothing to do, and start-up to the first
// painted frame, on the offscreen platform.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <QEventLoop>
#include <QTimer>

#include "engine/core/main_u.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

void BM_IdleTick(benchmark::State& state) {
  test::EngineHarness engine;
  TMainform& form = engine.Start();
  // A game that has nothing to do this tick.
  form.DataDir = engine.System("murek\\");
  form.Phase = TMainform::kPhaseTitleReturn;
  for (auto _ : state) engine.Tick();
  if (!form.Running) state.SkipWithError("the loop stopped");
}

void BM_StartUpToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<test::EngineHarness>();
    state.ResumeTiming();
    engine->Start();
    engine->Tick();
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}

// The share of one core that a running engine with nothing to do takes, its loop driven by
// the real event loop and clock for 10 seconds.
void BM_WaitingEngineCpuShare(benchmark::State& state) {
  for (auto _ : state) {
    test::EngineHarness engine;
    platform::SystemClock clock;
    TMainform form({platform::MakeProgramFolder(engine.Native("")), clock, engine.boxes,
                    engine.waves, engine.media, engine.midiPort, engine.joystick, engine.pointer,
                    nullptr, nullptr, nullptr, nullptr, nullptr});
    form.show();
    form.FormCreate();
    form.DataDir = engine.System("murek\\");
    form.Phase = TMainform::kPhaseTitleReturn;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    const double used = seconds(after.ru_utime) + seconds(after.ru_stime) -
                        seconds(before.ru_utime) - seconds(before.ru_stime);
    state.counters["cpu_percent"] = used / 10.0 * 100.0;
    if (!form.Running) state.SkipWithError("the loop stopped");
  }
}

BENCHMARK(BM_IdleTick);
BENCHMARK(BM_WaitingEngineCpuShare)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murek
