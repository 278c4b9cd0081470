#include "engine/services/comment_journal.h"

#include <sys/stat.h>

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
// no edits. Nothing waits on a FIFO or reads a device without end; a FIFO or a device makes way
// for the next note; a folder, which may hold the player's files, stays and the note fails.
// (A FIFO locked the configuration tool's pages, a folder failed every action's end.)
TEST_F(CommentJournalTest, WhatIsNoFileInItsPlaceHoldsNoEdits) {
  const struct {
    const char* name;
    std::function<void()> make;
    bool kept;
  } kinds[] = {
      {"folder", [&] { std::filesystem::create_directory(journal_); }, true},
      {"fifo", [&] { ASSERT_EQ(mkfifo(journal_.c_str(), 0600), 0); }, false},
      {"device", [&] { std::filesystem::create_symlink("/dev/zero", journal_); }, false},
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
      EXPECT_EQ(test::ReadFile(journal_), "S001=\"new\"\n");
    }
    std::filesystem::remove(journal_);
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
