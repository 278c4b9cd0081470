// Loading a 100,000-line script and finding the label on its last line, against the
// floor of reading the same file and counting its lines with memchr.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "media/scramble.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "scriptfile/script_file.h"

namespace murek {
namespace {

// 99,999 filler lines and the "#LAST" line; LoadScript expects the label search to leave lineIndex
// at this count.
constexpr int kLines = 100000;

// A program folder holding the same scenario as "BIG.qsn" and scrambled as "BIG.qsx".
class ScriptFixture {
 public:
  ScriptFixture() {
    // mkdtemp rewrites the Xs in place, so the pattern must be a writable array, not a string
    // literal.
    char pattern[] = "/tmp/murek-bench-XXXXXX";
    folder_ = std::string(mkdtemp(pattern)) + "/";
    std::filesystem::create_directories(folder_ + "murek");
    std::string text;
    for (int i = 0; i < kLines - 1; ++i) {
      text += i % 4 == 0 ? "SET&12,&3 + 45 * &6\r\n"
                         : "@MES \"これはテスト用の長めのメッセージです。\",\"NASI\"\r\n";
    }
    text += "#LAST\r\n";
    // The plain text's size, taken before scrambling, is the bytes processed of every benchmark
    // here.
    size_ = text.size();
    Write("murek/BIG.qsn", text);
    Scramble(text, static_cast<std::uint8_t>(kGameScrambleKey));
    Write("murek/BIG.qsx", text);
  }
  // The fixture is a function-local static, so the folder goes when the program exits.
  ~ScriptFixture() { std::filesystem::remove_all(folder_); }

  const std::string& Folder() const { return folder_; }
  std::size_t Size() const { return size_; }

 private:
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_ + name, std::ios::binary) << bytes;
  }

  std::string folder_;
  std::size_t size_ = 0;
};

// Built on the first call, which each benchmark makes before its timed loop, so the files' writing
// is never timed.
const ScriptFixture& Fixture() {
  static const ScriptFixture fixture;
  return fixture;
}

void BM_ReadFileAndCountLines(benchmark::State& state) {
  const std::string path = Fixture().Folder() + "murek/BIG.qsn";
  for (auto _ : state) {
    // A fresh buffer each time, as a load has.
    std::string bytes;
    platform::ReadWholeFile(path, bytes);
    std::size_t lines = 0;
    // Each found '\r' is counted and stepped past; the search ends when memchr finds none in the
    // rest.
    for (const char *at = bytes.data(), *end = at + bytes.size();
         (at = static_cast<const char*>(std::memchr(at, '\r', end - at))) != nullptr; ++at) {
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * Fixture().Size());
}

void LoadScript(benchmark::State& state, const char* name, ScriptReader reader, bool findLabel) {
  const platform::PathResolver files(platform::MakeProgramFolder(Fixture().Folder()));
  // The script's own backslash spelling, which the resolver turns into the path on disk.
  const std::string path = Fixture().Folder() + "murek\\" + name;
  LineList lines;
  int lineIndex = 0;
  int code = 0;
  std::string text;
  for (auto _ : state) {
    // The line list, index, code and text outlive the loop, so each load refills the same storage.
    ReadScriptFile(files, path, reader, kGameScrambleKey, {lines, lineIndex}, {code, text});
    if (findLabel) {
      // Asked for in lower case, while the file spells it "#LAST".
      FindScriptLabel(lines, "#last", path, ScriptLanguage::Kelmo, lineIndex, {code, text});
    }
    if (code != 0 || (findLabel && lineIndex != kLines)) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(state.iterations() * Fixture().Size());
}

void BM_PlainScriptAndLastLabel(benchmark::State& state) {
  LoadScript(state, "BIG.qsn", ScriptReader::Plain, true);
}
void BM_PlainReader(benchmark::State& state) {
  LoadScript(state, "BIG.qsn", ScriptReader::Plain, false);
}
void BM_ScrambledReader(benchmark::State& state) {
  LoadScript(state, "BIG.qsx", ScriptReader::Scrambled, false);
}

BENCHMARK(BM_ReadFileAndCountLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainScriptAndLastLabel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrambledReader)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace murek
