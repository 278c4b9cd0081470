#include "engine/core/sely_u.h"

#include "engine/core/main_u.h"
#include "engine/core/script_file.h"

namespace murek {

void TSELECTY::LoadKeywords(const std::string& path) {
  KeywordLines.clear();
  // The plain list reports its own missing-file error, code 1.
  if (!Mainform->GameFileExists(path)) {
    Mainform->Errors().Set(1, path + "\n\nファイルが見つかりません ( key_word_list ) .");
    return;
  }
  int unused = 0;
  ReadScriptFile(Mainform->Files(), path, ScriptReader::Plain, Mainform->ScrambleKey,
                 {KeywordLines, unused}, Mainform->Errors());
}

void TSELECTY::LoadScrambledKeywords(const std::string& path) {
  int unused = 0;
  ReadScriptFile(Mainform->Files(), path, ScriptReader::Scrambled, Mainform->ScrambleKey,
                 {KeywordLines, unused}, Mainform->Errors());
}

void TSELECTY::Reset() { State = 0; }

int TSELECTY::Step() {
  // Choices are not built yet: a choice closes at once.
  State = 0;
  return 1;
}

}  // namespace murek
