// The choice box: the tick that draws the finished box of nine entries with captions of 42
// bytes (goal: within six times BM_FrameMemcpy of the same run), and a waiting tick that
// draws the cursor with its sparks and polls the input (goal: within BM_FrameMemcpy).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/frame_bench.h"
#include "engine/core/main_u.h"
#include "engine/core/sely_u.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

// Starts the engine on a choice of nine numbered entries and ticks until it waits.
TMainform& OpenNineEntries(test::EngineHarness& engine) {
  std::vector<std::string> lines{"#START", "SELECT 1 x"};
  for (int n = 1; n <= 9; ++n) {
    std::string caption;
    for (int i = 0; i < 21; ++i) {
      caption += static_cast<char>(0x88 + (n + i) % 24);
      caption += static_cast<char>(0x9F + i * 7 % 90);
    }
    lines.push_back("# " + std::to_string(n) + " " + caption);
  }
  lines.push_back("}");
  lines.push_back("END");
  std::string script;
  for (const std::string& line : lines) script += line + "\r\n";
  engine.WriteProgramFile("murek/START.qsn", script);
  engine.WriteProgramFile("murek/save/game.ini", "[SYSTEM]\r\nDOTPAINT=1\r\n");
  TMainform& form = engine.Start();
  for (int tick = 0; tick < 5 && SELECTY->State != 2; ++tick) engine.Tick();
  return form;
}

void BM_ChoiceBoxTick(benchmark::State& state) {
  test::EngineHarness engine;
  const TMainform& form = OpenNineEntries(engine);
  bench::MeasureFrames(state, [&] {
    SELECTY->State = 11;
    engine.Tick();
  });
  if (SELECTY->State != 2 || SELECTY->NumberedCount != 9 || form.ErrorCode != 0) {
    state.SkipWithError("the box was not drawn as it should");
  }
}
BENCHMARK(BM_ChoiceBoxTick);

void BM_ChoiceWaitingTick(benchmark::State& state) {
  test::EngineHarness engine;
  TMainform& form = OpenNineEntries(engine);
  SELECTY->Cursor = 5;
  bench::MeasureFrames(state, [&] {
    // The sparks run while the step is below 64.
    form.ChoiceCursorStep = 10;
    engine.Tick();
  });
  if (SELECTY->State != 2 || form.ChoiceCursorStep != 11) {
    state.SkipWithError("the cursor was not drawn as it should");
  }
}
BENCHMARK(BM_ChoiceWaitingTick);

}  // namespace
}  // namespace murek
