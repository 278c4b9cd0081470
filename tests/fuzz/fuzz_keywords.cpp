// The keyword-list readers, plain and scrambled, reading a fuzzed list from a file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "line_check.h"
#include "platform/paths.h"
#include "scriptfile/script_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using murek::fuzz::Require;
  if (size == 0) return 0;
  // The first byte carries the key in its top seven bits (0 to 127) and the reader choice in its
  // low bit; the rest is the list file.
  const auto key = static_cast<std::uint8_t>(data[0] >> 1);
  const bool scrambled = (data[0] & 1) != 0;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Static, so the resolver is built once for all inputs.
  static const murek::platform::PathResolver files(
      murek::platform::MakeProgramFolder(murek::fuzz::ScratchFolder()));
  const std::string& folder = files.Folder().system;
  const std::string name = scrambled ? "list.kwx" : "list.kwl";
  murek::fuzz::WriteScratchFile(murek::fuzz::ScratchFolder() + name, file);

  const murek::ScriptReader reader =
      scrambled ? murek::ScriptReader::Scrambled : murek::ScriptReader::Plain;
  // Seeded with a stale line so the checks show whether a read replaces what lines held.
  murek::LineList lines{"left from before"};
  int code = 0;
  std::string text;
  murek::ReadKeywordList(files, folder + name, reader, key, lines, {code, text});
  Require(code == 0 && text.empty(), "a list that is there is read without error");
  murek::fuzz::CheckLines(
      scrambled ? murek::fuzz::ScrambledText(file, key) : murek::fuzz::PlainText(file), scrambled,
      lines);

  murek::ReadKeywordList(files, folder + "missing" + name, reader, key, lines, {code, text});
  // A missing file gives error 2 for the scrambled reader and 1 for the plain one, and clears
  // lines.
  Require(code == (scrambled ? 2 : 1) && !text.empty(), "a missing list is error 1 or 2");
  Require(lines.empty(), "a missing list leaves no lines");
  return 0;
}
