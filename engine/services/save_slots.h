// save_slots: the save folder's slots as both dialogs list them: the search, the rows with their
// game.ini comments, and the number of a new slot.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/ini_file.h"
#include "platform/paths.h"

namespace murek {

struct SaveSlot {
  std::string Path;  // the system path
  std::string Base;  // the file name without ".sav", the slot's key in game.ini
  int Number;
};

struct SlotListing {
  // In text order without regard to case: 100, 1000, 101.
  std::vector<SaveSlot> Slots;
  // Every name in the folder, slot or not, with ASCII letters in lower case.
  std::unordered_set<std::string> Names;
};

// The slots of the system folder `saveFolder` (ending in "\"): regular files named by
// decimal digits within the signed 32-bit range and ".sav" in any case. Folders are
// neither listed nor searched. A folder that cannot be read holds none.
SlotListing FindSaveFiles(const platform::PathResolver& files, const std::string& saveFolder);

// The number in "%.3d": 007, 042, 1000.
std::string SlotNumberText(int number);

// The lowest number whose three-digit and plain names ("007.sav", "7.sav") are both free.
int NewSlotNumber(const SlotListing& listing);

struct SlotRows {
  std::vector<const SaveSlot*> Slots;  // row by row, the highest name on top
  std::vector<std::string> Texts;      // "012 " and the slot's comment
  int Selected = -1;                   // the row of MENU LIST, -1 for none
};

// The rows of the list box from the game.ini `ini`.
SlotRows MakeSlotRows(const SlotListing& listing, const platform::IniFile& ini);

}  // namespace murek
