#include "support/engine_harness.h"

#include <QCoreApplication>
#include <QDialog>

#include <ctime>
#include <filesystem>
#include <utility>

#include "engine/core/zdr_u.h"
#include "engine/display/jfm_u.h"
#include "media/picture_writers.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace murek::test {

namespace {

// A 24-bit picture whose bytes follow a pattern of its own, so that copies can be told apart.
std::string PatternBmp(int width, int height, int seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<std::uint8_t>(i * 7 / 3 + static_cast<std::size_t>(seed));
  }
  return WriteBmp24(width, height, pixels);
}

}  // namespace

std::uint8_t CoverageAt(int x, int y) {
  const int column = x / 20;
  const int row = y / 20;
  return static_cast<std::uint8_t>(
      (x % 20 * (1 + column % 3) + y % 20 * (1 + row % 5) + column * 5 + row * 11) % 16);
}

namespace {

std::string CoverageSheet(int width, int height) { return Bmp8(width, height, CoverageAt); }

// Eight 20x20 frames side by side, each of a pattern of its own.
std::string IconStrip(int seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kIconStripWidth) * 20 * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::size_t x = i / 3 % kIconStripWidth;
    pixels[i] = static_cast<std::uint8_t>(seed * 50 + x / 20 * 30 + x % 20 * 3 + i % 3 +
                                          i / 3 / kIconStripWidth * 5);
  }
  return WriteBmp24(kIconStripWidth, 20, pixels);
}

// The window's colour is dark blue; its mask shows the page above row 360 and the window
// below it, with a translucent band between.
std::string WindowGraphicPng() {
  PngLayout layout;
  layout.width = 2 * kScreenWidth;
  layout.height = kScreenHeight;
  return WritePng(layout, [](int x, int y, int channel) {
    if (x < kScreenWidth) return channel == 2 ? 0x60 : 0x10;
    return y < 340 ? 255 : y < 360 ? 128 : 0;
  });
}

}  // namespace

EngineHarness::EngineHarness(std::string_view folderName)
    : folder_(folderName.empty() ? temp_.Path() : temp_ / (std::string(folderName) + "/")) {
  EnsureQtApplication();
  std::tm localTime{};
  localTime.tm_year = 126;
  localTime.tm_mon = 11;
  localTime.tm_mday = 14;
  localTime.tm_hour = 9;
  localTime.tm_min = 5;
  localTime.tm_sec = 7;
  clock.SetLocalTime(localTime);
  // Built once: every engine test lays them out again.
  static const std::string fontSheet = CoverageSheet(TZDR::kFontSheetWidth, TZDR::kFontSheetHeight);
  static const std::string gaijiSheet = CoverageSheet(TZDR::kGaijiSheetSide, TZDR::kGaijiSheetSide);
  static const std::string title = PatternBmp(kScreenWidth, kScreenHeight, 11);
  static const std::string selAlpha = PatternBmp(TJFM::kSelAlphaWidth, TJFM::kSelAlphaHeight, 23);
  static const std::string window = WindowGraphicPng();
  WriteProgramFile("font/tovanik.bin", "");
  WriteProgramFile("font/font.bmp", fontSheet);
  WriteProgramFile("font/gaiji.bmp", gaijiSheet);
  int seed = 0;
  // The wait icons are strips of eight frames.
  for (const std::string_view picture : {"save", "cafe", "select", "page", "next", "mita"}) {
    const bool strip = picture == "cafe" || picture == "page" || picture == "next";
    WriteProgramFile("system/" + std::string(picture) + ".bmp",
                     strip ? IconStrip(++seed) : PatternBmp(20, 20, ++seed));
  }
  WriteProgramFile("system/title.bmp", title);
  WriteProgramFile("system/SelAlpha.bmp", selAlpha);
  WriteProgramFile("system/window.png", window);
  for (const char* wave : {"beep", "ng", "ok", "select", "true", "save"}) {
    WriteProgramFile(std::string("system/") + wave + ".wav", "RIFF");
  }
  WriteProgramFile("murek/START.qsn", Script({"#START", "END"}));
}

EngineHarness::~EngineHarness() { form_.reset(); }

std::string EngineHarness::System(std::string_view relative) const {
  return platform::MakeProgramFolder(folder_).system + std::string(relative);
}

std::string EngineHarness::Shown(std::string_view relative) const {
  return platform::ShownPath(Native(relative));
}

void EngineHarness::WriteProgramFile(std::string_view relative, std::string_view bytes) const {
  WriteFile(Native(relative), bytes);
}

void EngineHarness::RemoveProgramFile(std::string_view relative) const {
  std::filesystem::remove(Native(relative));
}

TMainform& EngineHarness::StartInGameFolder() {
  TMainform& form = Start();
  form.DataDir = System("murek\\");
  std::filesystem::create_directories(Native("murek/save"));
  return form;
}

TMainform& EngineHarness::Start() {
  Create();
  QCoreApplication::processEvents();
  return *form_;
}

TMainform& EngineHarness::Create() {
  form_ = std::make_unique<TMainform>(EnginePlatform{
      platform::MakeProgramFolder(folder_), clock, boxes, waves, media, midiPort, joystick, pointer,
      [this](const std::string& program, const std::vector<std::string>& arguments,
             const std::function<void()>&) {
        std::string run = program;
        for (const std::string& argument : arguments) run += " " + argument;
        programsRun.push_back(run);
        return fontMaker();
      },
      [this](int milliseconds) { clock.Advance(static_cast<std::uint32_t>(milliseconds)); },
      [this](const std::string& address) {
        urlsOpened.push_back(address);
        return true;
      },
      [this](QDialog& dialog) {
        dialog.show();
        if (whileDialogShown) whileDialogShown(dialog);
        if (dialog.isVisible()) dialog.close();
        dialog.hide();
      },
      [this](const std::string& path, std::function<void(bool)> done) {
        filesOpened.push_back(path);
        openers_.push_back(std::move(done));
      }});
  form_->FormCreate();
  if (!form_->isVisible()) form_->show();
  return *form_;
}

std::size_t EngineHarness::EndOpeners(bool opened) {
  const std::vector<std::function<void(bool)>> ending = std::exchange(openers_, {});
  for (const auto& done : ending) done(opened);
  return ending.size();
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
