// comment_journal: the COMMENT edits of game.ini that go with save files renamed one after
// another, noted beside game.ini as they are made, so that game.ini itself is written once
// at the end. A program ended in between leaves them noted: the engine and the configuration
// tool make them at their next start (or the tool reads them with game.ini), and every save
// then has its comment. No Qt.
//
// The file, "game.ini.journal" in the save folder, holds one edit a line, ended by LF:
// "S<key>=<value>" sets a key, "D<key>" removes one. A line cut short by the end of the
// program is no edit. The values are absolute, so an edit made twice is made once. The file is
// scratch that anything may have damaged: a line that is no edit the tool makes (a key that is
// no slot's, a value no comment can be) is skipped, and the others are made.
#pragma once

#include <string>
#include <string_view>

#include "platform/ini_file.h"

namespace murek {

inline constexpr std::string_view kCommentJournalName = "game.ini.journal";

class CommentJournal {
 public:
  // The journal at the native `path`; nothing is written before the first edit.
  explicit CommentJournal(std::string path) : path_(std::move(path)) {}

  // Notes the edit, then makes it in `ini`, game.ini as read. Throws FileError when it cannot
  // be noted, and std::invalid_argument for a key or value that a profile line cannot hold;
  // `ini` then stays as it was.
  void Set(platform::IniFile& ini, std::string_view key, std::string_view value);
  void Delete(platform::IniFile& ini, std::string_view key);

 private:
  void Note(std::string_view line);

  std::string path_;
};

// Removes the journal at the native `path` once its edits are in game.ini; a folder in its place
// is left. Throws FileError when it cannot be removed.
void RemoveCommentJournal(const std::string& path);

// Makes in `ini` the edits noted in a journal's `bytes`; the number of whole lines skipped.
int ApplyCommentJournal(std::string_view bytes, platform::IniFile& ini);

// `ini` with the edits of the journal at the native `path` made in it, when there is one; the
// number of lines skipped. What is no file in its place (a folder, a FIFO, a device) holds none.
// Throws FileError when the journal is a file that cannot be read.
int ApplyCommentJournalFile(const std::string& path, platform::IniFile& ini);

// game.ini (at the native `iniPath`) written with the edits that the journal at `journalPath`
// notes, and the journal removed: what a program ended in the middle of an action left. Does
// nothing without a journal; the number of lines skipped. Throws FileError when game.ini or
// the journal cannot be read or written; the journal then stays for the next try.
int FinishCommentJournal(const std::string& iniPath, const std::string& journalPath);

// The stderr line that says `skipped` lines of the journal at the native `path` were no edit.
std::string SkippedJournalLines(const std::string& path, int skipped);

}  // namespace murek
