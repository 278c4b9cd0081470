// Save slots: a save (the slot file and game.ini, both replaced atomically, and the list built
// again), a slot read and checked for loading, and the list of a folder of 1,000 slots.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/main_u.h"
#include "engine/services/load_unit.h"
#include "engine/services/save_record.h"
#include "engine/services/save_unit.h"
#include "support/engine_harness.h"

namespace murek {
namespace {

TSaveRecord FullRecord() {
  TSaveRecord record;
  record.Script = "START";
  record.Label = "#RESUME";
  record.Comment = "▼2026/12/14 9:05:07 : 城の前";
  for (int n = 1; n <= TSaveRecord::kFlagCount; ++n) {
    record.NumberFlags[n] = n * 1000;
    record.StringFlags[n] = "文字列フラグ " + std::to_string(n);
  }
  return record;
}

// A started engine whose save folder holds `count` slots, each with its game.ini comment.
class SaveFolder {
 public:
  explicit SaveFolder(int count) : form(engine.Start()) {
    form.DataDir = engine.System("murek\\");
    std::filesystem::create_directories(engine.Native("murek/save"));
    const std::string bytes = EncodeSaveRecord(FullRecord());
    std::string ini = "[SYSTEM]\r\nMITAFAST=1\r\n[COMMENT]\r\n";
    for (int n = 1; n <= count; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "%.3d", n);
      engine.WriteProgramFile("murek/save/" + std::string(name) + ".sav", bytes);
      ini += std::string(name) + "=\"▼2026/12/14 9:05:07 : コメント " + name + "\"\r\n";
    }
    engine.WriteProgramFile("murek/save/game.ini", ini + "[MENU]\r\nLIST=001\r\n");
  }

  test::EngineHarness engine;
  TMainform& form;
};

void BM_SaveToSlot(benchmark::State& state) {
  SaveFolder folder(20);
  Tsave_dlg dialog(folder.form);
  const std::string path = folder.form.SaveFolder() + "007.sav";
  for (auto _ : state) {
    if (!dialog.SaveToSlot(path)) state.SkipWithError("not saved");
  }
}
BENCHMARK(BM_SaveToSlot)->Unit(benchmark::kMillisecond);

void BM_ReadSaveFile(benchmark::State& state) {
  SaveFolder folder(1);
  const std::string path = folder.form.SaveFolder() + "001.sav";
  for (auto _ : state) {
    if (!folder.form.ReadSaveFile(path)) state.SkipWithError("not read");
  }
}
BENCHMARK(BM_ReadSaveFile)->Unit(benchmark::kMicrosecond);

void BM_ListThousandSlots(benchmark::State& state) {
  SaveFolder folder(1000);
  TLoad_dlg dialog(folder.form);
  for (auto _ : state) dialog.FillFileList();
  if (dialog.SlotPaths.Slots.size() != 1000) state.SkipWithError("not listed");
}
BENCHMARK(BM_ListThousandSlots)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murek
