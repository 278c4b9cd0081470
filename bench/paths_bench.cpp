// Opening a picture of a folder of 5,000 files by the name a script gives, spelled as on
// disk and in another case, side by side: the resolver should make the case cost little.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/files.h"
#include "platform/paths.h"
#include "support/test_support.h"

namespace murek {
namespace {

constexpr int kFiles = 5000;

// A program folder whose "murek/bg/" holds bg0000.png to bg4999.png.
class PictureFolder {
 public:
  PictureFolder() {
    for (int n = 0; n < kFiles; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "murek/bg/bg%04d.png", n);
      test::WriteFile(dir_ / name, "png");
    }
  }

  const std::string& Path() const { return dir_.Path(); }

 private:
  test::TempDir dir_;
};

const PictureFolder& Pictures() {
  static const PictureFolder folder;
  return folder;
}

void OpenPicture(benchmark::State& state, const char* name) {
  const platform::PathResolver files(platform::MakeProgramFolder(Pictures().Path()));
  const std::string path = files.Folder().system + name;
  std::string bytes;
  for (auto _ : state) {
    if (platform::ReadWholeFile(files.Resolve(path), bytes) != platform::ReadStatus::Ok) {
      state.SkipWithError("not found");
    }
  }
}

void BM_OpenExactCase(benchmark::State& state) { OpenPicture(state, "murek\\bg\\bg2500.png"); }
BENCHMARK(BM_OpenExactCase)->Unit(benchmark::kMicrosecond);

void BM_OpenOtherCase(benchmark::State& state) { OpenPicture(state, "murek\\bg\\BG2500.PNG"); }
BENCHMARK(BM_OpenOtherCase)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace murek
