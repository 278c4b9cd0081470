#include "engine/core/sely_u.h"

#include "engine/core/main_u.h"
#include "scriptfile/script_file.h"

namespace murek {

void TSELECTY::LoadKeywords(const std::string& path) {
  ReadKeywordList(Mainform->Files(), path, ScriptReader::Plain, Mainform->ScrambleKey, KeywordLines,
                  Mainform->Errors());
}

void TSELECTY::LoadScrambledKeywords(const std::string& path) {
  ReadKeywordList(Mainform->Files(), path, ScriptReader::Scrambled, Mainform->ScrambleKey,
                  KeywordLines, Mainform->Errors());
}

void TSELECTY::LoadKeywordFile(const std::string& path) {
  if (IsScrambledName(path, kKeywordListExtensions)) {
    LoadScrambledKeywords(path);
  } else {
    LoadKeywords(path);
  }
}

void TSELECTY::Reset() { State = 0; }

int TSELECTY::Step() {
  // Choices are not built yet: a choice closes at once.
  State = 0;
  return 1;
}

}  // namespace murek
