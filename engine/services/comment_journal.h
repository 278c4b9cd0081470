// comment_journal: the COMMENT edits of game.ini that go with save files renamed one after
// another, noted beside game.ini as they are made, so that game.ini itself is written once
// at the end. A program ended in between leaves them noted: the engine and the configuration
// tool make them at their next start (or the tool reads them with game.ini), and every save
// then has its comment. No Qt.
//
// The engine notes a save's comment there too before it replaces the save file, so that ended
// between its two writes it leaves the new save with its new comment.
//
// The file, "game.ini.journal" in the save folder, holds one edit a line, ended by LF:
// "S<key>=<value>" sets a key, "D<key>" removes one. A line cut short by the end of the
// program is no edit. The values are absolute, so an edit made twice is made once. The file is
// scratch that anything may have damaged: a line that is no edit the programs make (a key not
// spelled as they spell a slot's, a value no comment can be) is skipped, and the others are
// made. It is never read or written through a symbolic link.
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
  // Only note the edit, for one that game.ini's own writer makes. NoteSet takes the keys that
  // IsJournalSlotKey takes, NoteDelete the names of slot files.
  void NoteSet(std::string_view key, std::string_view value);
  void NoteDelete(std::string_view key);
  const std::string& Path() const { return path_; }

 private:
  void Note(std::string_view line);

  std::string path_;
};

// Whether a journal may set `key`: a slot's key as the programs spell it, "%.3d" of a number
// from 0 on ("001", "1000"; not "1", "0001" or " 001").
bool IsJournalSlotKey(std::string_view key);

// Removes the journal at the native `path` once its edits are in game.ini; a folder in its place
// is left, a link goes (never what it leads to). Throws FileError when it cannot be removed.
void RemoveCommentJournal(const std::string& path);

// Removes the journal at the native `path`, a file that could not be read: its edits can never
// be made, and made later they would undo newer comments. False when it could not be removed
// either.
bool DropUnreadableCommentJournal(const std::string& path);

// Makes in `ini` the edits noted in a journal's `bytes`; the number of whole lines skipped.
int ApplyCommentJournal(std::string_view bytes, platform::IniFile& ini);

// `ini` with the edits of the journal at the native `path` made in it, when there is one; the
// number of lines skipped. What is no file in its place (a folder, a FIFO, a device, a link)
// holds none.
// Throws FileError when the journal is a file that cannot be read.
int ApplyCommentJournalFile(const std::string& path, platform::IniFile& ini);

// game.ini (at the native `iniPath`) written with the edits that the journal at `journalPath`
// notes, and the journal removed: what a program ended in the middle of an action left. Does
// nothing without a journal; the number of lines skipped. Throws FileError when game.ini cannot
// be read or written, and the journal then stays for the next try; and when the journal is a
// file that cannot be read, which is then dropped (DropUnreadableCommentJournal).
int FinishCommentJournal(const std::string& iniPath, const std::string& journalPath);

// What stderr says of a journal that could not be read (`error`), and was `dropped` or not.
std::string DroppedJournalText(const platform::FileError& error, bool dropped);

// The stderr line that says `skipped` lines of the journal at the native `path` were no edit.
std::string SkippedJournalLines(const std::string& path, int skipped);

}  // namespace murek
