#include "engine/services/comment_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "platform/files.h"
#include "support/test_support.h"

namespace murek {
namespace {

using testing::HasSubstr;

constexpr std::string_view kIni =
    "[SYSTEM]\r\nMITAFAST=1\r\n[COMMENT]\r\n001=\"one\"\r\n002=\"two\"\r\n003=\"three\"\r\n";

class CommentJournalTest : public testing::Test {
 protected:
  CommentJournalTest() { test::WriteFile(ini_, kIni); }

  test::TempDir dir_;
  const std::string ini_ = dir_ / "game.ini";
  const std::string journal_ = dir_ / "game.ini.journal";
};

// Each edit is noted before it is made, so that game.ini with the journal applied is what the
// program held in memory, however often it is applied.
TEST_F(CommentJournalTest, EditsAreNotedAndMadeAndApplyTheSameTwice) {
  platform::IniFile held(ini_);
  CommentJournal journal(journal_);
  EXPECT_FALSE(std::filesystem::exists(journal_));
  journal.Set(held, "001", "\"two\"");
  journal.Set(held, "002", "\"three\"");
  journal.Delete(held, "003");
  journal.Set(held, "004", "\"a = b\"");
  EXPECT_EQ(test::ReadFile(journal_), "S001=\"two\"\nS002=\"three\"\nD003\nS004=\"a = b\"\n");
  EXPECT_EQ(test::ReadFile(ini_), kIni) << "game.ini itself is written once, at the end";
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    platform::IniFile read(ini_);
    ApplyCommentJournalFile(journal_, read);
    for (const char* key : {"001", "002", "003", "004"}) {
      EXPECT_EQ(read.ReadString("COMMENT", key, "(none)"),
                held.ReadString("COMMENT", key, "(none)"))
          << key;
    }
    FinishCommentJournal(ini_, journal_);
    EXPECT_FALSE(std::filesystem::exists(journal_));
    // Ended after game.ini was written but before the journal went: the same edits again.
    test::WriteFile(journal_, "S001=\"two\"\nS002=\"three\"\nD003\nS004=\"a = b\"\n");
  }
  EXPECT_EQ(test::ReadFile(ini_),
            "[SYSTEM]\r\nMITAFAST=1\r\n[COMMENT]\r\n001=\"two\"\r\n002=\"three\"\r\n"
            "004=\"a = b\"\r\n");
}

// A program ended while it added a line leaves it without its LF: that edit was not made.
TEST_F(CommentJournalTest, ALineCutShortIsNoEdit) {
  test::WriteFile(journal_, "S001=\"x\"\nD002\nS003=\"cut");
  platform::IniFile ini(ini_);
  ApplyCommentJournalFile(journal_, ini);
  EXPECT_EQ(ini.ReadString("COMMENT", "001", ""), "x");
  EXPECT_EQ(ini.ReadString("COMMENT", "002", "(none)"), "(none)");
  EXPECT_EQ(ini.ReadString("COMMENT", "003", ""), "three");
}

TEST_F(CommentJournalTest, WithoutAJournalNothingIsWritten) {
  struct stat before {};
  ASSERT_EQ(stat(ini_.c_str(), &before), 0);
  FinishCommentJournal(ini_, journal_);
  struct stat after {};
  ASSERT_EQ(stat(ini_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  platform::IniFile ini(ini_);
  ApplyCommentJournalFile(journal_, ini);
  EXPECT_EQ(ini.ReadString("COMMENT", "001", ""), "one");
}

// The journal is the programs' own scratch file: what stands in its place and is no file holds
// no edits. Nothing waits on a FIFO or reads a device without end; a FIFO, a device or a link
// makes way for the next note, and what a link leads to is never read or written; a folder,
// which may hold the player's files, stays and the note fails. (A FIFO locked the
// configuration tool's pages, a folder failed every action's end, a link to a save had the
// tool's notes appended to the save.)
TEST_F(CommentJournalTest, WhatIsNoFileInItsPlaceHoldsNoEdits) {
  const test::TempDir home;
  const std::string save = dir_ / "001.sav";
  const std::string notes = home / "notes.txt";
  const std::string held = "S002=\"held\"\nD001\n";
  test::WriteFile(save, held);
  test::WriteFile(notes, held);
  const struct {
    const char* name;
    std::function<void()> make;
    bool kept;
  } kinds[] = {
      {"folder", [&] { std::filesystem::create_directory(journal_); }, true},
      {"fifo", [&] { ASSERT_EQ(mkfifo(journal_.c_str(), 0600), 0); }, false},
      {"device", [&] { std::filesystem::create_symlink("/dev/zero", journal_); }, false},
      {"link to a save", [&] { std::filesystem::create_symlink(save, journal_); }, false},
      {"link out of the game", [&] { std::filesystem::create_symlink(notes, journal_); }, false},
      {"link to nothing", [&] { std::filesystem::create_symlink(dir_ / "none", journal_); }, false},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    test::WriteFile(ini_, kIni);
    kind.make();
    platform::IniFile ini(ini_);
    EXPECT_EQ(ApplyCommentJournalFile(journal_, ini), 0);
    EXPECT_EQ(ini.ReadString("COMMENT", "001", ""), "one");
    EXPECT_EQ(FinishCommentJournal(ini_, journal_), 0);
    EXPECT_EQ(test::ReadFile(ini_), kIni);
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(journal_)), kind.kept);

    std::filesystem::remove(journal_);
    kind.make();
    CommentJournal journal(journal_);
    if (kind.kept) {
      EXPECT_THROW(journal.Set(ini, "001", "\"new\""), platform::FileError);
      EXPECT_TRUE(std::filesystem::is_directory(journal_));
    } else {
      journal.Set(ini, "001", "\"new\"");
      EXPECT_FALSE(std::filesystem::is_symlink(journal_));
      EXPECT_EQ(test::ReadFile(journal_), "S001=\"new\"\n");
    }
    std::filesystem::remove(journal_);
    EXPECT_EQ(test::ReadFile(save), held);
    EXPECT_EQ(test::ReadFile(notes), held);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "none"));
  }
}

// A line is an edit only as the programs write it: a key set is "%.3d" of a slot's number
// (the engine names slot 1000 "1000.sav"), a key removed is a slot file's name. Blanks
// around a key reached another slot's comment, since game.ini drops them.
TEST_F(CommentJournalTest, OnlyLinesSpelledAsTheProgramsWriteThemAreEdits) {
  const struct {
    const char* line;
    bool edit;
    const char* key;
    const char* after;  // the key's value once the line is read
  } cases[] = {
      {"D003", true, "003", "(none)"},          {"D7", true, "7", "(none)"},
      {"D 003", false, "003", "three"},         {"D003 ", false, "003", "three"},
      {"D\t003", false, "003", "three"},        {"D", false, "003", "three"},
      {"S001=\"x\"", true, "001", "x"},         {"S000=\"x\"", true, "000", "x"},
      {"S1000=\"x\"", true, "1000", "x"},       {"S0001=\"x\"", false, "0001", "(none)"},
      {"S01=\"x\"", false, "01", "(none)"},     {"S1=\"x\"", false, "1", "(none)"},
      {"S 001=\"x\"", false, "001", "one"},     {"S001 =\"x\"", false, "001", "one"},
      {"S-001=\"x\"", false, "-001", "(none)"}, {"S+01=\"x\"", false, "001", "one"},
      {"S001=x", false, "001", "one"},          {"S7=\"x\"", false, "7", "seven"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    platform::IniFile ini(ini_);
    ini.WriteString("COMMENT", "7", "\"seven\"");
    EXPECT_EQ(ApplyCommentJournal(std::string(c.line) + "\n", ini), c.edit ? 0 : 1);
    EXPECT_EQ(ini.ReadString("COMMENT", c.key, "(none)"), c.after);
    EXPECT_EQ(ini.ReadString("COMMENT", "002", ""), "two");
  }
}

// A journal that cannot be read can never be made, and made after newer comments it would
// undo them: it goes, game.ini stays as it is, and the failure is told.
TEST_F(CommentJournalTest, AJournalThatCannotBeReadIsDropped) {
  const struct {
    const char* name;
    std::function<void()> make;
  } kinds[] = {
      {"too large", [&] { std::filesystem::resize_file(journal_, platform::kMaxFileBytes + 1); }},
      {"no permission",
       [&] { std::filesystem::permissions(journal_, std::filesystem::perms::none); }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    test::WriteFile(journal_, "S001=\"new\"\n");
    kind.make();
    if (std::string_view(kind.name) == "no permission" && geteuid() == 0) {
      std::filesystem::remove(journal_);
      continue;  // root reads it all the same
    }
    try {
      FinishCommentJournal(ini_, journal_);
      ADD_FAILURE() << "no failure told";
    } catch (const platform::FileError& error) {
      EXPECT_EQ(error.Path(), journal_);
      EXPECT_THAT(error.what(), HasSubstr("It was removed, its comment edits with it."));
    }
    EXPECT_FALSE(std::filesystem::exists(journal_));
    EXPECT_EQ(test::ReadFile(ini_), kIni);
  }
}

// What cannot be noted is not made; what cannot be written stays noted for the next try.
TEST_F(CommentJournalTest, FailuresChangeNothingAndKeepTheJournal) {
  platform::IniFile held(ini_);
  CommentJournal journal(journal_);
  EXPECT_THROW(journal.Set(held, "0\r9", "\"x\""), std::invalid_argument);
  EXPECT_THROW(journal.Set(held, "001", "x\ny"), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(journal_));
  CommentJournal nowhere(dir_ / "none/game.ini.journal");
  EXPECT_THROW(nowhere.Set(held, "001", "\"new\""), platform::FileError);
  EXPECT_EQ(held.ReadString("COMMENT", "001", ""), "one");

  journal.Set(held, "001", "\"new\"");
  std::filesystem::remove(ini_);
  std::filesystem::create_directory(ini_);
  EXPECT_THROW(FinishCommentJournal(ini_, journal_), platform::FileError);
  EXPECT_TRUE(std::filesystem::exists(journal_));
}

}  // namespace
}  // namespace murek
