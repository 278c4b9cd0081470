// The player files: mesflag.mfg with the most runs it can hold (alternating flags) read and
// written, and the whole save of the settings as a return to the title does it.
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>

#include <algorithm>
#include <filesystem>

#include "engine/core/main_u.h"
#include "engine/services/mesflag_file.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "support/engine_harness.h"
#include "support/test_support.h"

namespace murek {
namespace {

MesFlags Alternating() {
  MesFlags flags{};
  for (int n = 1; n <= kMesFlagCount; ++n) flags[n] = n % 2;
  return flags;
}

void BM_WriteMesFlags(benchmark::State& state) {
  const test::TempDir dir;
  const MesFlags flags = Alternating();
  for (auto _ : state) platform::WriteFileAtomic(dir / "mesflag.mfg", EncodeMesFlags(flags));
}
BENCHMARK(BM_WriteMesFlags)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_ReadMesFlags(benchmark::State& state) {
  const test::TempDir dir;
  test::WriteFile(dir / "mesflag.mfg", EncodeMesFlags(Alternating()));
  const std::string path = dir / "mesflag.mfg";
  MesFlags flags{};
  std::string bytes;
  for (auto _ : state) {
    if (platform::ReadWholeFile(path, bytes) != platform::ReadStatus::Ok ||
        DecodeMesFlags(bytes, flags) != MesFlagDecode::Ok) {
      state.SkipWithError("not read");
    }
  }
  if (flags != Alternating()) state.SkipWithError("read wrong");
}
BENCHMARK(BM_ReadMesFlags)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_SaveSettings(benchmark::State& state) {
  test::EngineHarness engine;
  TMainform& form = engine.Start();
  form.DataDir = engine.System("murek\\");
  engine.WriteProgramFile("murek/save/game.ini",
                          "[SYSTEM]\r\nMITAFAST=1\r\n[STRFLAG]\r\n1=\"name\"\r\n");
  engine.WriteProgramFile("murek/save/usermemo.txt", std::string(2000, 'm'));
  form.LoadSettings();
  const MesFlags flags = Alternating();
  std::copy(flags.begin(), flags.end(), form.MessageFlags.begin());
  form.UMEMO->appendPlainText("edited");
  form.Phase = TMainform::kPhaseTitleReturn;
  for (auto _ : state) form.SaveSettings();
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMicrosecond);

// The settings read as a start, a load or a return to the title reads them, with a memo of
// range(0) bytes in lines of 64: the typing limit, the largest memo that is loaded, and a
// file near the read limit of any file, which is kept unread.
void BM_LoadSettings(benchmark::State& state) {
  test::EngineHarness engine;
  TMainform& form = engine.Start();
  form.DataDir = engine.System("murek\\");
  const auto size = static_cast<std::size_t>(state.range(0));
  std::string memo;
  for (std::size_t n = 0; n < std::min<std::size_t>(size, std::size_t{2} << 20); ++n) {
    memo += n % 66 >= 64 ? (n % 66 == 64 ? '\r' : '\n') : 'm';
  }
  engine.WriteProgramFile("murek/save/usermemo.txt", memo);
  // Beyond what is written, the file is sparse: it takes no room on the disk.
  std::filesystem::resize_file(engine.Native("murek/save/usermemo.txt"), size);
  for (auto _ : state) form.LoadSettings();
  state.counters["memo_lines"] = static_cast<double>(form.UMEMO->blockCount());
}
BENCHMARK(BM_LoadSettings)
    ->Arg(32767)
    ->Arg(1 << 20)
    ->Arg((256 << 20) - 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murek
