#include "platform/paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

using test::TempDir;
using test::Utf8;
using test::WriteFile;

// The sources are compiled to CP932, so "ソ" is the double-byte character whose second
// byte is the backslash.
constexpr std::string_view kSo = "ソ";
static_assert(kSo == "\x83\x5C");

TEST(PathsProgramFolder, CurrentIsTheFolderOfThisTest) {
  const ProgramFolder folder = CurrentProgramFolder();
  ASSERT_TRUE(folder.native.starts_with('/'));
  ASSERT_TRUE(folder.native.ends_with('/'));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.native + program_invocation_short_name));
}

TEST(PathsProgramFolder, SystemSpellingIsCp932WithTrailingSeparator) {
  const ProgramFolder so = MakeProgramFolder(Utf8(u8"/games/ソ"));
  EXPECT_EQ(so.native, Utf8(u8"/games/ソ/"));
  EXPECT_EQ(so.system, "/games/ソ/");
  const ProgramFolder unmappable = MakeProgramFolder(Utf8(u8"/games/\u1E9E\u00FC/"));
  EXPECT_EQ(unmappable.native, Utf8(u8"/games/\u1E9E\u00FC/"));
  EXPECT_EQ(unmappable.system, "/games/?\?/");
}

TEST(PathsProgramName, ExeBecomesBin) {
  const struct {
    std::string_view windows;
    std::string_view linux;
  } cases[] = {
      {"murek.exe", "murek.bin"},
      {"MUREKCONFIG.EXE", "MUREKCONFIG.bin"},
      {"murekupdate.Exe", "murekupdate.bin"},
      {"font\\tovanik.exe", "font\\tovanik.bin"},
      {"ソ.exe", "ソ.bin"},
      {".exe", ".bin"},
      {"murek", "murek"},
      {"murek.exe.txt", "murek.exe.txt"},
      {"murek.ex", "murek.ex"},
      {"murekexe", "murekexe"},
      {"exe", "exe"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windows);
    EXPECT_EQ(LinuxProgramName(c.windows), c.linux);
  }
}

class PathsResolver : public ::testing::Test {
 protected:
  PathsResolver() : resolver_(MakeProgramFolder(dir_.Path())) {
    WriteFile(dir_ / "murek/bg/bg01.png", "png");
    WriteFile(dir_ / "murek/save/001.sav", "sav");
    WriteFile(dir_ / "murek/a.txt", "lower");
    WriteFile(dir_ / "murek/A.TXT", "upper");
    WriteFile(dir_ / "murek/\xFD.dat", "not CP932");
    WriteFile(dir_ / Utf8(u8"murek/ソ/x.txt"), "so");
  }

  std::string System(std::string_view rest) const {
    return resolver_.Folder().system + std::string(rest);
  }

  TempDir dir_;
  const PathResolver resolver_;
};

TEST_F(PathsResolver, ResolvesUnderTheProgramFolder) {
  const struct {
    std::string_view system;
    std::u8string_view native;
  } cases[] = {
      {"", u8""},
      {"murek\\BG\\BG01.PNG", u8"murek/bg/bg01.png"},
      {"murek\\Save\\", u8"murek/save/"},
      {"MUREK/bg\\Bg01.png", u8"murek/bg/bg01.png"},
      {"murek\\\\BG//bg01.png", u8"murek/bg/bg01.png"},
      {"murek\\a.txt", u8"murek/a.txt"},
      {"murek\\A.TXT", u8"murek/A.TXT"},
      {"murek\\A.txt", u8"murek/A.TXT"},
      {"MUREK\\a.txt", u8"murek/a.txt"},
      {"MUREK\\A.TXT", u8"murek/A.TXT"},
      {"murek\\ソ\\X.TXT", u8"murek/ソ/x.txt"},
      {"murek\\ソ", u8"murek/ソ"},
      {"murek\\ソ\\", u8"murek/ソ/"},
      {"murek\\\xFD.DAT", u8"murek/\xFD.dat"},
      {"murek\\Save\\New\\002.sav", u8"murek/save/New/002.sav"},
      {"murek\\Missing\\BG01.PNG", u8"murek/Missing/BG01.PNG"},
      {"murek\\背景\\BG01.PNG", u8"murek/背景/BG01.PNG"},
      {"murek\\\x80x\\BG01.PNG", u8"murek/\x80x/BG01.PNG"},
      {"murek\\..\\MUREK\\BG\\.\\BG01.PNG", u8"murek/../murek/bg/./bg01.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    EXPECT_EQ(resolver_.Resolve(System(c.system)), dir_.Path() + Utf8(c.native));
  }
}

TEST_F(PathsResolver, ShowsTheResolvedPathInCp932) {
  const struct {
    std::string_view system;
    std::string_view shown;
  } cases[] = {
      {"murek\\BG\\BG01.PNG", "murek/bg/bg01.png"},         {"murek\\Save\\", "murek/save/"},
      {"MUREK/save\\001.SAV", "murek/save/001.sav"},        {"murek\\ソ\\X.TXT", "murek/ソ/x.txt"},
      {"murek\\Missing\\New.txt", "murek/Missing/New.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    EXPECT_EQ(resolver_.Shown(System(c.system)), dir_.Path() + std::string(c.shown));
  }
}

// The program folder is shown as it is named, a backslash in its name too, and so is what
// CP932 cannot spell.
TEST(PathsShown, TheProgramFolderIsShownAsItIsNamed) {
  const TempDir dir;
  const std::string native = dir / Utf8(u8"a\\b ソ \u1E9E/");
  WriteFile(native + "murek/save/001.sav", "sav");
  const PathResolver resolver(MakeProgramFolder(native));
  EXPECT_EQ(Cp932ToUtf8(resolver.Shown(resolver.Folder().system + "MUREK\\SAVE\\001.sav")),
            native + "murek/save/001.sav");
  EXPECT_EQ(Cp932ToUtf8(ShownPath(Utf8(u8"/g/\u00FC/ソ.txt"))), Utf8(u8"/g/\u00FC/ソ.txt"));
}

// Windows drops a last name's trailing dots and blanks, and a single trailing dot of any other
// name; what a file's name cannot end in must not make another file of it.
TEST_F(PathsResolver, NamesLoseWhatWindowsDropsFromThem) {
  WriteFile(dir_ / "murek/bg../x", "two dots");
  WriteFile(dir_ / "murek/bg /x", "a blank");
  const struct {
    std::string_view system;
    std::u8string_view native;
  } cases[] = {
      {"murek\\a.txt ", u8"murek/a.txt"},
      {"murek\\A.TXT.", u8"murek/A.TXT"},
      {"murek\\BG\\BG01.PNG. . ", u8"murek/bg/bg01.png"},
      {"murek\\ソ\\X.TXT  ", u8"murek/ソ/x.txt"},
      {"murek\\ソ.", u8"murek/ソ"},
      {"murek\\new.txt.", u8"murek/new.txt"},
      {"murek.\\bg.\\bg01.png", u8"murek/bg/bg01.png"},
      {"murek\\bg..\\x", u8"murek/bg../x"},
      {"murek\\bg \\x", u8"murek/bg /x"},
      {"murek\\bg\\...", u8"murek/bg/"},
      {"murek\\bg\\ ", u8"murek/bg/"},
      {"murek\\bg\\..", u8"murek/bg/.."},
      {"murek\\bg\\.\\bg01.png", u8"murek/bg/./bg01.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    EXPECT_EQ(resolver_.Resolve(System(c.system)), dir_.Path() + Utf8(c.native));
  }
  EXPECT_TRUE(resolver_.FileExists(System("murek\\a.txt.")));
  EXPECT_TRUE(resolver_.DirectoryExists(System("murek\\bg\\ ")));
}

TEST_F(PathsResolver, ResolvesOtherPathsFromTheRootOrTheCurrentFolder) {
  const PathResolver elsewhere(MakeProgramFolder("/nonexistent-murek-folder/"));
  std::string windows = dir_.Path();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  EXPECT_EQ(elsewhere.Resolve(windows + "MUREK\\BG\\BG01.PNG"), dir_ / "murek/bg/bg01.png");
  EXPECT_EQ(elsewhere.Resolve(dir_.Path() + "MUREK/Save/"), dir_ / "murek/save/");
  EXPECT_EQ(elsewhere.Resolve("nonexistent-murek-folder\\A.TXT"), "nonexistent-murek-folder/A.TXT");
}

TEST_F(PathsResolver, ExistenceFollowsTheResolvedPath) {
  const struct {
    std::string_view system;
    bool file;
    bool directory;
  } cases[] = {
      {"murek\\BG\\BG01.PNG", true, false},
      {"murek\\ソ\\X.TXT", true, false},
      {"murek\\BG", false, true},
      {"murek\\bg\\", false, true},
      {"murek\\ソ", false, true},
      {"murek\\bg\\missing.png", false, false},
      {"murek\\bg\\bg01.png\\", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    EXPECT_EQ(resolver_.FileExists(System(c.system)), c.file);
    EXPECT_EQ(resolver_.DirectoryExists(System(c.system)), c.directory);
  }
}

// The folders read for other-case names are kept in an index; it must follow what happens
// on disk after it was read, whoever did it.
TEST_F(PathsResolver, TheIndexFollowsTheFolders) {
  const auto resolves = [&](std::string_view system, std::u8string_view native) {
    SCOPED_TRACE(system);
    EXPECT_EQ(resolver_.Resolve(System(system)), dir_.Path() + Utf8(native));
  };
  resolves("murek\\BG\\BG01.PNG", u8"murek/bg/bg01.png");
  resolves("MUREK\\bg\\Bg01.png", u8"murek/bg/bg01.png");
  resolves("murek\\Save\\001.SAV", u8"murek/save/001.sav");

  WriteFile(dir_ / "murek/bg/Later.png", "created after the index");
  resolves("murek\\BG\\LATER.PNG", u8"murek/bg/Later.png");

  ASSERT_EQ(unlink((dir_ / "murek/bg/bg01.png").c_str()), 0);
  resolves("murek\\BG\\BG01.PNG", u8"murek/bg/BG01.PNG");
  EXPECT_FALSE(resolver_.FileExists(System("murek\\bg\\Bg01.png")));

  ASSERT_EQ(rename((dir_ / "murek/bg/Later.png").c_str(), (dir_ / "murek/bg/LATER.png").c_str()),
            0);
  resolves("murek\\bg\\later.png", u8"murek/bg/LATER.png");

  // What the engine writes goes under names resolved here.
  WriteFileAtomic(resolver_.Resolve(System("murek\\Save\\Game.ini")), "written");
  resolves("MUREK\\SAVE\\GAME.INI", u8"murek/save/Game.ini");
  MakeFolder(resolver_.Resolve(System("murek\\Url\\")));
  WriteFileAtomic(resolver_.Resolve(System("murek\\URL\\Site.url")), "written");
  resolves("murek\\url\\site.URL", u8"murek/Url/Site.url");
  EXPECT_TRUE(resolver_.DirectoryExists(System("MUREK\\URL")));
}

// A resolver that reads each folder once sees its owner's entries, which it is told of, and
// those of others only once told to read the folders again; a match gone is still seen.
TEST_F(PathsResolver, ReadingOnceFollowsTheOwnersEntriesUntilReadAgain) {
  PathResolver once(MakeProgramFolder(dir_.Path()), PathResolver::Listing::ReadOnce);
  const auto resolves = [&](std::string_view system, std::u8string_view native) {
    SCOPED_TRACE(system);
    EXPECT_EQ(once.Resolve(System(system)), dir_.Path() + Utf8(native));
  };
  resolves("murek\\BG\\BG01.PNG", u8"murek/bg/bg01.png");

  WriteFile(dir_ / "murek/bg/Theirs.png", "made by another");
  resolves("murek\\bg\\THEIRS.PNG", u8"murek/bg/THEIRS.PNG");

  const std::string mine = once.Resolve(System("murek\\bg\\Mine.png"));
  WriteFile(mine, "made by the owner");
  once.Added(mine);
  resolves("MUREK\\BG\\MINE.PNG", u8"murek/bg/Mine.png");
  const std::string folder = once.Resolve(System("murek\\New\\"));
  MakeFolder(folder);
  once.Added(folder);
  resolves("MUREK\\NEW\\", u8"murek/New/");
  const std::string inside = once.Resolve(System("murek\\new\\Inside.txt"));
  WriteFile(inside, "made by the owner");
  once.Added(inside);
  resolves("murek\\NEW\\INSIDE.TXT", u8"murek/New/Inside.txt");

  ASSERT_EQ(unlink((dir_ / "murek/bg/bg01.png").c_str()), 0);
  resolves("murek\\BG\\BG01.PNG", u8"murek/bg/BG01.PNG");

  once.ReadFoldersAgain();
  resolves("murek\\bg\\THEIRS.PNG", u8"murek/bg/Theirs.png");
  resolves("murek\\bg\\MINE.png", u8"murek/bg/Mine.png");
}

TEST_F(PathsResolver, EntriesAreEveryNameOfTheFolder) {
  const auto sorted = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(sorted(resolver_.Entries(dir_ / "murek/")),
            (std::vector<std::string>{"A.TXT", "a.txt", "bg", "save", Utf8(u8"ソ"), "\xFD.dat"}));
  EXPECT_EQ(resolver_.Entries(dir_ / "murek/none/"), std::vector<std::string>{});
}

// A folder whose name CP932 cannot spell still works: its spelling is substituted back
// instead of being looked up.
TEST(PathsProgramFolderPrefix, UnmappableFolderIsSubstituted) {
  const TempDir dir;
  const std::string native = dir / Utf8(u8"\u1E9E game/");
  WriteFile(native + "murek/bg/bg01.png", "png");
  const PathResolver resolver(MakeProgramFolder(native));
  ASSERT_EQ(resolver.Folder().system, dir.Path() + "? game/");
  EXPECT_EQ(resolver.Resolve(resolver.Folder().system + "murek\\BG\\BG01.PNG"),
            native + "murek/bg/bg01.png");
  EXPECT_TRUE(resolver.FileExists(resolver.Folder().system + "Murek\\bg\\bg01.png"));
}

TEST_F(PathsResolver, ResolveInsideStaysInsideTheRoot) {
  const struct {
    std::string_view root;
    std::string_view name;
    std::optional<std::u8string_view> native;
  } cases[] = {
      {"murek\\Save\\", "001.SAV", u8"murek/save/001.sav"},
      {"murek\\Save", "001.sav", u8"murek/save/001.sav"},
      {"murek\\", "BG\\BG01.PNG", u8"murek/bg/bg01.png"},
      {"murek\\", "bg//.\\bg01.png", u8"murek/bg/bg01.png"},
      {"murek\\", "save\\..\\BG\\bg01.png", u8"murek/bg/bg01.png"},
      {"murek\\ソ", "X.TXT", u8"murek/ソ/x.txt"},
      {"murek\\Save\\", "new\\002.sav", u8"murek/save/new/002.sav"},
      {"murek\\Save\\", "sub\\", u8"murek/save/sub/"},
      {"murek\\", "save/sub\\001.sav", u8"murek/save/sub/001.sav"},
      {"murek\\", "ソ", u8"murek/ソ"},
      {"murek\\", "ソ\\X.TXT", u8"murek/ソ/x.txt"},
      {"murek\\Save\\", ".hidden", u8"murek/save/.hidden"},
      {"murek\\Save\\", "...\\001.sav", u8"murek/save/.../001.sav"},
      {"murek\\", "BG\\BG01.PNG. ", u8"murek/bg/bg01.png"},
      {"murek\\", "bg\\...", u8"murek/bg/"},
      {"murek\\", "bg.\\bg01.png", u8"murek/bg/bg01.png"},
      {"murek\\Save\\", "...", std::nullopt},
      {"murek\\Save\\", " ", std::nullopt},
      {"murek\\Save\\", "...\\.", std::nullopt},
      {"murek\\Save\\", "..\\bg\\bg01.png", std::nullopt},
      {"murek\\Save\\", "a\\..\\..\\bg\\bg01.png", std::nullopt},
      {"murek\\Save\\", "\\etc\\passwd", std::nullopt},
      {"murek\\Save\\", "/etc/passwd", std::nullopt},
      {"murek\\Save\\", "C:\\x", std::nullopt},
      {"murek\\Save\\", "", std::nullopt},
      {"murek\\Save\\", ".", std::nullopt},
      {"murek\\Save\\", "a\\..", std::nullopt},
      {"murek\\Save\\", "..", std::nullopt},
      {"murek\\Save\\", "C:x", std::nullopt},
      {"murek\\Save\\", "save\\a:b", std::nullopt},
      {"murek\\Save\\", std::string_view("a\0b", 3), std::nullopt},
      // The OS splits at this '/' whatever precedes it.
      {"murek\\Save\\", "\x83/..", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " + " + std::string(c.name));
    const std::optional<std::string> resolved = resolver_.ResolveInside(System(c.root), c.name);
    const std::optional<std::string> folded = PathResolver::FoldInside(System(c.root), c.name);
    if (!c.native) {
      EXPECT_EQ(resolved, std::nullopt);
      EXPECT_EQ(folded, std::nullopt);
    } else {
      EXPECT_EQ(resolved, dir_.Path() + Utf8(*c.native));
      ASSERT_TRUE(folded);
      EXPECT_EQ(resolver_.Resolve(*folded), *resolved) << "the fold is what gets resolved";
    }
  }
}

// A name from outside is read as Windows reads it: ".", ".." and doubled separators folded,
// the dots and blanks a name ends in dropped. What still names no file inside its folder is
// refused, for a cause of its own.
TEST(PathsFileNameFault, NamesAFileInsideOrSaysWhyNot) {
  constexpr std::string_view kBlank = "It is blank: it names the folder itself, not a file.";
  constexpr std::string_view kAbsolute = "It is an absolute path.";
  constexpr std::string_view kDrive = "It is a drive path.";
  constexpr std::string_view kClimbs = "Its \"..\" climbs out of the folder.";
  constexpr std::string_view kFolder = "It names a folder, not a file.";
  const auto refused = [](std::string_view shown) {
    return "It holds " + std::string(shown) + ", which Windows refuses in a file name.";
  };
  const struct {
    std::string_view name;
    std::optional<std::string> fault;
    std::string_view folded;  // the name FoldInside joins to "root\", when there is no fault
  } cases[] = {
      {"readme.txt", {}, "readme.txt"},
      {"murek\\BG\\bg01.png", {}, "murek/BG/bg01.png"},
      {"murek/save/sub/001.sav", {}, "murek/save/sub/001.sav"},
      {".hidden", {}, ".hidden"},
      {"...\\b", {}, ".../b"},
      {"a.\\b", {}, "a./b"},
      {"a.txt. ", {}, "a.txt. "},
      {"a b ", {}, "a b "},
      {"ソ", {}, "ソ"},
      {"ソ\\X.TXT", {}, "ソ/X.TXT"},
      {"\x83\x7C.txt", {}, "\x83\x7C.txt"},
      // Windows allows DEL in a name.
      {"a\x7F", {}, "a\x7F"},
      // What Windows folds.
      {"murek\\..\\murek\\words.kwl", {}, "murek/words.kwl"},
      {".\\murek\\words.kwl", {}, "murek/words.kwl"},
      {"murek\\.\\words.kwl", {}, "murek/words.kwl"},
      {"murek\\\\words.kwl", {}, "murek/words.kwl"},
      {"a//b", {}, "a/b"},
      {"a\\..\\b", {}, "b"},
      {"a\\.\\b", {}, "a/b"},
      // What still names no file inside.
      {"", std::string(kBlank), {}},
      {"...", std::string(kFolder), {}},
      {" ", std::string(kFolder), {}},
      {"a\\. .", std::string(kFolder), {}},
      {".", std::string(kFolder), {}},
      {"a\\..", std::string(kFolder), {}},
      {"a\\", std::string(kFolder), {}},
      {"a/", std::string(kFolder), {}},
      {"..", std::string(kClimbs), {}},
      {"..\\murek.bin", std::string(kClimbs), {}},
      {"murek\\..\\..\\x", std::string(kClimbs), {}},
      // The OS splits at this '/' whatever precedes it.
      {"\x83/..", std::string(kFolder), {}},
      {"\x83/..\\..", std::string(kClimbs), {}},
      {"\\etc\\passwd", std::string(kAbsolute), {}},
      {"/etc/passwd", std::string(kAbsolute), {}},
      {"C:\\x", std::string(kDrive), {}},
      {"C:x", std::string(kDrive), {}},
      // Each character Windows refuses in a name; a trail byte is no character.
      {std::string_view("a\0b", 3), refused("the control character \\x00"), {}},
      {"a\x01"
       "b",
       refused("the control character \\x01"),
       {}},
      {"a\tb", refused("the control character \\x09"), {}},
      {"a\x1F", refused("the control character \\x1F"), {}},
      {"a<b", refused("'<'"), {}},
      {"a>b", refused("'>'"), {}},
      {"a:b", std::string(kDrive), {}},
      {"ab:c", refused("':'"), {}},
      {"a\"b", refused("'\"'"), {}},
      {"a|b", refused("'|'"), {}},
      {"a?b", refused("'?'"), {}},
      {"a*b", refused("'*'"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(PathResolver::FileNameFault(c.name), c.fault);
    const std::optional<std::string> folded = PathResolver::FoldInside("root\\", c.name);
    if (!c.fault) {
      EXPECT_EQ(folded, "root\\" + std::string(c.folded));
    } else if (*c.fault == kBlank || *c.fault == kAbsolute || *c.fault == kDrive ||
               *c.fault == kClimbs) {
      EXPECT_EQ(folded, std::nullopt) << "nothing to resolve";
    }
  }
}

}  // namespace
}  // namespace murek::platform
