// The comment journal beside game.ini: fuzzed journal bytes made in a game.ini that holds other
// sections and comments. No content may end the program, and none may touch more than the
// comments of slot names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/services/comment_journal.h"
#include "platform/ini_file.h"
#include "require.h"

namespace {

constexpr std::string_view kGameIni =
    "[SYSTEM]\r\nMITAFAST=1\r\n[COMMENT]\r\n001=\"one\"\r\nkeep=\"two\"\r\n[STRFLAG]\r\nS1="
    "\"x\"\r\n";

// "%.3d" of a number from 0 on, as the programs spell a slot's key.
bool IsSlotKey(std::string_view key) {
  if (key.empty() || key.size() > 10 ||
      key.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  const long long number = std::stoll(std::string(key));
  char spelled[24];
  std::snprintf(spelled, sizeof spelled, "%.3lld", number);
  return number <= 2147483647 && key == spelled;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using murek::fuzz::Require;
  using murek::platform::IniFile;
  const std::string_view journal(reinterpret_cast<const char*>(data), size);
  const std::string ini = murek::fuzz::ScratchFolder() + "game.ini";
  const std::string journalPath = murek::fuzz::ScratchFolder() + "game.ini.journal";
  murek::fuzz::WriteScratchFile(ini, kGameIni);
  murek::fuzz::WriteScratchFile(journalPath, journal);

  IniFile read(ini);
  const int skipped = murek::ApplyCommentJournalFile(journalPath, read);
  Require(skipped >= 0, "a count of lines");
  murek::FinishCommentJournal(ini, journalPath);
  const IniFile finished(ini);
  for (const IniFile* after : {static_cast<const IniFile*>(&read), &finished}) {
    Require(after->ReadString("SYSTEM", "MITAFAST", "") == "1", "other sections stay");
    Require(after->ReadString("STRFLAG", "S1", "") == "x", "other sections stay");
    for (const std::string& key : after->ReadSectionKeys("COMMENT")) {
      Require(key == "001" || key == "keep" || IsSlotKey(key), "only slot numbers are added");
      Require(after->ReadString("COMMENT", key, "").size() <= murek::platform::kMaxIniValueBytes,
              "a comment reads whole");
    }
  }
  Require(
      finished.ReadString("COMMENT", "keep", "gone") == read.ReadString("COMMENT", "keep", "gone"),
      "game.ini is written as the journal was read");
  return 0;
}
