// The update tool on an update of 10,000 files, in one folder and in 100 folders of 100, side
// by side: the window's start over the installed files, the first copy, and a run again over
// the installed files. One folder should cost little more than a hundred.
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/desktop/qt_text.h"
#include "support/doubles.h"
#include "support/test_support.h"
#include "update/murekup_u.h"

namespace murek {
namespace {

constexpr std::string_view kRegistryKey = "Software\\Maker\\Game";

// An update of `folders` folders of `files` files each beside the tool, an install folder
// and the registry naming it.
class UpdateOnDisk {
 public:
  UpdateOnDisk(int folders, int files) {
    std::string list;
    for (int folder = 0; folder < folders; ++folder) {
      for (int file = 0; file < files; ++file) {
        char name[64];
        std::snprintf(name, sizeof name, "murek\\bg%03d\\bg%05d.png", folder, file);
        list += name;
        list += "\r\n";
        std::string native = name;
        for (char& c : native) c = c == '\\' ? '/' : c;
        test::WriteFile(tool_ / ("update/" + native), native);
      }
    }
    test::WriteFile(tool_ / "data/update.lst", list);
    test::WriteFile(tool_ / "data/update.ini", "[UPDATE]\r\nTITLE=bench\r\nVERSION=1\r\nREG=" +
                                                   std::string(kRegistryKey) + "\r\n");
    test::WriteFile(config_ / "murek/registry.ini",
                    "[" + std::string(kRegistryKey) + "]\r\nPath=" + install_.Path() + "\r\n");
  }

  // The tool's window, made as the program makes it at start.
  std::unique_ptr<Tmurekup> Start() {
    auto form = std::make_unique<Tmurekup>(
        UpdatePlatform{platform::MakeProgramFolder(tool_.Path()), boxes_,
                       [](const std::string&, const std::string&) {},
                       [](const std::string&, std::function<void(bool)>) {}, [] {}});
    form->FormCreate();
    return form;
  }

  // "アップデート", Yes, and No to starting the engine; false unless every file was copied.
  bool Update(Tmurekup& form) {
    boxes_.answers = {platform::BoxAnswer::Yes, platform::BoxAnswer::No};
    form.Button1Click();
    return platform::QStringToCp932(form.memo1->toPlainText()).bytes.ends_with("■終了しました.");
  }

  void ClearInstall() const { std::filesystem::remove_all(install_ / "murek"); }
  const std::string& ConfigHome() const { return config_.Path(); }

 private:
  test::TempDir tool_;
  test::TempDir install_;
  test::TempDir config_;
  test::ScriptedMessageBoxes boxes_;
};

// One update a shape, made once and kept, installed or not as the benchmark last left it.
UpdateOnDisk& UpdateOf(const benchmark::State& state) {
  static std::map<std::pair<int, int>, std::unique_ptr<UpdateOnDisk>> updates;
  test::EnsureQtApplication();
  const std::pair<int, int> shape(static_cast<int>(state.range(0)),
                                  static_cast<int>(state.range(1)));
  auto& update = updates[shape];
  if (!update) update = std::make_unique<UpdateOnDisk>(shape.first, shape.second);
  return *update;
}

// Over the installed files: what a run again finds.
UpdateOnDisk& InstalledUpdateOf(benchmark::State& state) {
  UpdateOnDisk& update = UpdateOf(state);
  const test::ScopedEnv registry("XDG_CONFIG_HOME", update.ConfigHome().c_str());
  if (!update.Update(*update.Start())) state.SkipWithError("the update failed");
  return update;
}

void BM_UpdateWindowOverInstalledFiles(benchmark::State& state) {
  UpdateOnDisk& update = InstalledUpdateOf(state);
  const test::ScopedEnv registry("XDG_CONFIG_HOME", update.ConfigHome().c_str());
  for (auto _ : state) {
    if (update.Start()->UpdateInstalled != 1) state.SkipWithError("the game was not found");
  }
}

void BM_UpdateFirstCopy(benchmark::State& state) {
  UpdateOnDisk& update = UpdateOf(state);
  const test::ScopedEnv registry("XDG_CONFIG_HOME", update.ConfigHome().c_str());
  for (auto _ : state) {
    state.PauseTiming();
    update.ClearInstall();
    state.ResumeTiming();
    if (!update.Update(*update.Start())) state.SkipWithError("the update failed");
  }
}

void BM_UpdateAgain(benchmark::State& state) {
  UpdateOnDisk& update = InstalledUpdateOf(state);
  const test::ScopedEnv registry("XDG_CONFIG_HOME", update.ConfigHome().c_str());
  for (auto _ : state) {
    if (!update.Update(*update.Start())) state.SkipWithError("the update failed");
  }
}

// One folder of 10,000 files, and 100 folders of 100.
void Shapes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"folders", "files"})->Args({1, 10000})->Args({100, 100});
}

BENCHMARK(BM_UpdateWindowOverInstalledFiles)
    ->Apply(Shapes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateFirstCopy)->Apply(Shapes)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_UpdateAgain)->Apply(Shapes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace murek
