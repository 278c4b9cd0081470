#include "engine/services/save_slots.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/files.h"
#include "platform/folders.h"

namespace murek {
namespace {

constexpr std::string_view kSlotExtension = ".sav";

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The slot number of a file name, or -1 when the name names no slot.
int SlotNumberOf(std::string_view lowerName) {
  if (!lowerName.ends_with(kSlotExtension)) return -1;
  const std::string_view digits = lowerName.substr(0, lowerName.size() - kSlotExtension.size());
  if (digits.empty()) return -1;
  long long number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
    if (number > std::numeric_limits<int>::max()) return -1;
  }
  return static_cast<int>(number);
}

}  // namespace

SlotListing FindSaveFiles(const platform::PathResolver& files, const std::string& saveFolder) {
  SlotListing listing;
  const std::string native = files.Resolve(saveFolder);
  std::vector<platform::FolderEntry> entries;
  try {
    entries = platform::ListFolder(native);
  } catch (const platform::FileError& error) {
    std::fprintf(stderr, "murek: %s\n", error.what());
  }
  std::vector<std::pair<std::string, SaveSlot>> found;
  for (const platform::FolderEntry& entry : entries) {
    std::string lower = Lower(entry.name);
    const int number = entry.regular ? SlotNumberOf(lower) : -1;
    if (number >= 0) {
      found.push_back({lower,
                       {saveFolder + entry.name,
                        entry.name.substr(0, entry.name.size() - kSlotExtension.size()), number}});
    }
    listing.Names.insert(std::move(lower));
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.Path < b.second.Path;
  });
  listing.Slots.reserve(found.size());
  for (auto& [lower, slot] : found) listing.Slots.push_back(std::move(slot));
  return listing;
}

std::string SlotNumberText(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%.3d", number);
  return text;
}

int NewSlotNumber(const SlotListing& listing) {
  const auto taken = [&](const std::string& base) {
    return listing.Names.contains(base + std::string(kSlotExtension));
  };
  int number = 1;
  while (taken(SlotNumberText(number)) || taken(std::to_string(number))) ++number;
  return number;
}

SlotRows MakeSlotRows(const SlotListing& listing, const platform::IniFile& ini) {
  SlotRows rows;
  const std::string last = Lower(ini.ReadString("MENU", "LIST", "NASI"));
  rows.Slots.reserve(listing.Slots.size());
  rows.Texts.reserve(listing.Slots.size());
  for (auto slot = listing.Slots.rbegin(); slot != listing.Slots.rend(); ++slot) {
    if (Lower(slot->Base) == last) rows.Selected = static_cast<int>(rows.Texts.size());
    rows.Slots.push_back(&*slot);
    rows.Texts.push_back(SlotNumberText(slot->Number) + " " +
                         ini.ReadString("COMMENT", slot->Base, "NO COMMENT."));
  }
  return rows;
}

}  // namespace murek
