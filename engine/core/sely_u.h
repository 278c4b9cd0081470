// TSELECTY, the choices: the parsed choice block, the state of the choice box and the keyword list
// that hidden entries take their keywords from. One instance, made and freed by the main window.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "scriptfile/line_list.h"

namespace murek {

// Half-width and full-width digit of display numbers 1-9; index 0 unused.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 10> ChoiceDigits = {{
    {"", ""},
    {"1", "１"},
    {"2", "２"},
    {"3", "３"},
    {"4", "４"},
    {"5", "５"},
    {"6", "６"},
    {"7", "７"},
    {"8", "８"},
    {"9", "９"},
}};

// One entry of a choice block; an empty entry holds "NASI" everywhere and -1 in the numbers.
class TChoiceEntry {
 public:
  static constexpr int kKeywordSlots = 32;  // the last slot always stays "NASI"

  TChoiceEntry() { Keywords.fill("NASI"); }

  bool Shown() const { return Caption != "NASI" && Caption != "MADA"; }

  std::array<std::string, kKeywordSlots + 1> Keywords;  // 1..32, up to the first "NASI"; 0 unused
  std::string Caption = "NASI";                         // "MADA" for a keyword entry not yet found
  int Value = -1;     // chosen value; string flag number for a free-text entry
  int SeenFlag = -1;  // message flag of a keyword entry
  int MaxChars = -1;  // longest free-text answer, in double-byte characters
};

class TSELECTY {
 public:
  void Reset();
  // One step of the open choice; -1 when its block is faulty (message in ErrorText).
  int Step();
  // Reads the block after the SELECT line at TQSN::LineIndex into the entries; 1 with the
  // index past its "}", or -1 with ErrorText set and the index on the faulty line.
  int ParseBlock();
  // Fills entry EntryCount's keywords from `FirstSlot` on with the lines after the keyword
  // list's `Label` line, up to its "}"; 1, or -1 with ErrorText set.
  int ReadKeywords(std::string_view Label, int FirstSlot);
  // One frame of the opening: the frame lines of steps OpenStep and OpenStep + 1.
  void AnimateOpen();
  // The background and the shown entries, into the work picture and onto the screen.
  void DrawBox();
  // The caption's double-byte characters in the choice colour, from x along row y.
  void DrawCaption(int X, int Y, std::string_view Caption);
  // Whether every byte belongs to a double-byte character.
  static bool IsAllDoubleByte(std::string_view Text);

  // Entries the box shows: all but the empty ones and the keyword entries not yet found.
  int ShownCount() const;
  // The top of the row that entry `entry` is drawn on; the last shown entry is at 268.
  int EntryRow(int entry) const;
  // The row of the shown entry with display number `number` (1..NumberedCount).
  int NumberRow(int number) const;
  // Fill KeywordLines from the keyword list at the system path `path`.
  void LoadKeywords(const std::string& path);
  void LoadScrambledKeywords(const std::string& path);
  // The one of the two that the extension of `path` asks for: the scrambled one for ".kwx",
  // without regard to case.
  void LoadKeywordFile(const std::string& path);

  static constexpr int kEntryCount = 9;
  // Steps of an open choice (State), in the system's numbering.
  static constexpr int kStateIdle = 0;          // no choice open
  static constexpr int kStateReadBlock = 1;     // a SELECT line opened one; its block is read next
  static constexpr int kStateOpening = 10;      // the box's frame animates open
  static constexpr int kStateDrawBox = 11;      // the box and its entries are drawn next
  static constexpr int kStateWaiting = 2;       // waits for the player's answer
  static constexpr int kStateChosenEntry = 3;   // a shown entry was chosen; its row fades
  static constexpr int kStateChosenHidden = 4;  // a hidden keyword or a free text was accepted
  static constexpr int kStateClosing = 5;       // the chosen row fades out

  LineList KeywordLines;
  int OpenStep = 0;     // opening animation, +2 a tick
  int WantIme = 0;      // 1 = open the input method on the entry box
  int EntryCount = 1;   // next entry to fill while parsing, 1-10
  int NumberCount = 1;  // next display number while parsing
  int State = kStateIdle;
  int ResultFlag = 0;       // numeric flag 1-256 that receives the chosen value
  std::string KeywordFile;  // full path of the keyword list
  std::string ErrorText;    // of the last choice-block error
  int Cursor = 0;           // display number under the cursor; 0 = none
  int NumberedCount = 0;
  std::array<TChoiceEntry, kEntryCount + 1> Entries;  // 1..9 in block order; index 0 unused
  int Chosen = 0;                                     // entry chosen by a typed word or number
};

inline TSELECTY* SELECTY = nullptr;

}  // namespace murek
