// An installed game for the configuration tool: the tool's folder with its ini file, the
// registry file naming the install folder, and the window on scripted boxes and input.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/mainform.h"
#include "support/doubles.h"
#include "support/test_support.h"

namespace murek::config {

class ConfigTest : public testing::Test {
 protected:
  ConfigTest() {
    test::EnsureQtApplication();
    test::WriteFile(tool_ / "murekconfig.ini",
                    "[MUREKCONFIG]\r\nTITLE=Test Game\r\nREG=Software\\Test\\Game\r\n");
    Register(game_.Path());
    std::filesystem::create_directories(game_ / "murek/save");
  }

  // The registry's install folder, as the game's installer writes it.
  void Register(const std::string& path) {
    test::WriteFile(config_ / "murek/registry.ini",
                    "[Software\\Test\\Game]\r\nPath=" + path + "\r\n");
  }

  // The window, created as the program creates it.
  TMainForm& Start() {
    form_ = std::make_unique<TMainForm>(ConfigPlatform{
        platform::MakeProgramFolder(tool_.Path()), boxes_,
        [this](std::string_view caption, std::string_view prompt,
               std::string_view text) -> std::optional<std::string> {
          queries_.push_back({std::string(caption), std::string(prompt), std::string(text)});
          if (whileAsked_) whileAsked_();
          if (inputs_.empty()) return std::nullopt;
          std::optional<std::string> answer = inputs_.front();
          inputs_.pop_front();
          return answer;
        },
        closeRequested_});
    form_->FormCreate();
    return *form_;
  }

  std::string SavePath(std::string_view name) const {
    return game_ / ("murek/save/" + std::string(name));
  }
  void WriteSave(std::string_view name, std::string_view bytes) const {
    test::WriteFile(SavePath(name), bytes);
  }
  std::string ReadSave(std::string_view name) const { return test::ReadFile(SavePath(name)); }
  bool SaveExists(std::string_view name) const {
    return std::filesystem::exists(std::filesystem::symlink_status(SavePath(name)));
  }

  static std::string Text(const QString& text) { return test::Cp932Bytes(text); }

  // The texts of the boxes shown so far, emptied.
  std::vector<std::string> TakeBoxes() {
    std::vector<std::string> texts;
    for (const auto& box : boxes_.shown) texts.push_back(box.text);
    boxes_.shown.clear();
    return texts;
  }

  test::TempDir tool_;
  test::TempDir game_;
  test::TempDir config_;
  const test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.Path().c_str()};
  test::ScriptedMessageBoxes boxes_;
  struct Query {
    std::string caption;
    std::string prompt;
    std::string text;
  };
  std::vector<Query> queries_;
  std::deque<std::optional<std::string>> inputs_;
  // Runs while the input dialog is open, as the player might meanwhile change the files.
  std::function<void()> whileAsked_;
  // Whether a signal has asked the tool to end; the program asks the signal handler.
  std::function<bool()> closeRequested_ = [] { return false; };
  std::unique_ptr<TMainForm> form_;
};

}  // namespace murek::config
