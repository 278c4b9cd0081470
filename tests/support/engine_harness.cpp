#include "support/engine_harness.h"

#include <filesystem>

#include "platform/paths.h"
#include "platform/text.h"

namespace murek::test {

EngineHarness::EngineHarness() {
  EnsureQtApplication();
  WriteProgramFile("font/tovanik.bin", "");
  WriteProgramFile("font/font.bmp", "BM");
  WriteProgramFile("font/gaiji.bmp", "BM");
  for (const char* picture : {"save", "cafe", "select", "page", "next", "mita"}) {
    WriteProgramFile(std::string("system/") + picture + ".bmp", "BM");
  }
  for (const char* wave : {"beep", "ng", "ok", "select", "true", "save"}) {
    WriteProgramFile(std::string("system/") + wave + ".wav", "RIFF");
  }
  WriteProgramFile("murek/START.qsn", "#START\r\nEND\r\n");
}

EngineHarness::~EngineHarness() { form_.reset(); }

std::string EngineHarness::System(std::string_view relative) const {
  return platform::MakeProgramFolder(folder_.Path()).system + std::string(relative);
}

void EngineHarness::WriteProgramFile(std::string_view relative, std::string_view bytes) const {
  WriteFile(folder_ / relative, bytes);
}

void EngineHarness::RemoveProgramFile(std::string_view relative) const {
  std::filesystem::remove(folder_ / relative);
}

TMainform& EngineHarness::Start() {
  form_ = std::make_unique<TMainform>(EnginePlatform{
      platform::MakeProgramFolder(folder_.Path()), clock, boxes, waves, media,
      [this](const std::string& program, const std::vector<std::string>& arguments,
             const std::function<void()>&) {
        std::string run = program;
        for (const std::string& argument : arguments) run += " " + argument;
        programsRun.push_back(run);
        return fontMaker();
      },
      [this](int milliseconds) { clock.Advance(static_cast<std::uint32_t>(milliseconds)); },
      [this] { return localTime; },
      [this](const std::string& address) {
        urlsOpened.push_back(address);
        return true;
      }});
  form_->show();
  form_->FormCreate();
  return *form_;
}

void EngineHarness::Tick(std::uint32_t milliseconds) {
  clock.Advance(milliseconds);
  bool done = true;
  form_->AppIdle(done);
}

int EngineHarness::RunUntilStopped(int limit) {
  int ticks = 0;
  while (form_->Running && ticks < limit) {
    Tick();
    ++ticks;
  }
  return ticks;
}

}  // namespace murek::test
