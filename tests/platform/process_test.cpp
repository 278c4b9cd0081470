/*
 * Tests RunAndWait and StartProgram by launching real programs: /bin/sh commands, and small
 * scripts written into temporary folders. RunAndWait is checked for the status it returns, for
 * passing arguments byte for byte, and for calling its callback again and again while the child
 * runs. StartProgram is checked for its working folder and its arguments, seen through a file that
 * the child writes. Both must throw FileError naming the program in quotes when it cannot start,
 * and marker files show that no shell ran anything.
 */
#include "platform/process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

// Each command runs under sh -c, where $$ is that shell's own id, so kill signals the shell
// itself. A death by signal N must come back as 128 + N.
TEST(ProcessTest, ReturnsTheExitStatusOr128PlusTheSignal) {
  struct Case {
    const char* command;
    int expected;
  };
  const Case cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      {"kill -9 $$", 128 + 9},
      {"kill -TERM $$", 128 + 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(RunAndWait("/bin/sh", {"-c", c.command}), c.expected);
  }
}

TEST(ProcessTest, ArgumentsArriveUnchanged) {
  const test::TempDir dir;
  // A space in the program's own path must not split it either.
  const std::string script = dir / "with space/show args.sh";
  // The script takes its first argument as the output path and shifts it off. It then prints $0
  // and every remaining argument, each in angle brackets, so an empty argument shows as <> and any
  // split or join changes the count of brackets.
  test::WriteFile(script, "#!/bin/sh\nout=$1\nshift\nprintf '<%s>' \"$0\" \"$@\" > \"$out\"\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  const std::string out = dir / "args.txt";
  // Each entry is something a shell would split, expand, glob or unquote, or an empty string, a
  // newline, a printf format or bytes that are not UTF-8. They arrive unchanged only if no shell
  // parses them.
  const std::vector<std::string> arguments = {
      "two words",   "it's", "\"quoted\"",       "a;b",  "$HOME", "`id`", "*", "", "line\nbreak",
      "back\\slash", "%s",   "\x83\x5C\x82\xA0", " lead"};

  std::vector<std::string> withOut = {out};
  withOut.insert(withOut.end(), arguments.begin(), arguments.end());
  ASSERT_EQ(RunAndWait(script, withOut), 0);

  // $0 is the script path exactly as it was passed to RunAndWait.
  std::string expected = "<" + script + ">";
  for (const std::string& argument : arguments) expected += "<" + argument + ">";
  EXPECT_EQ(test::ReadFile(out), expected);
}

TEST(ProcessTest, CallsWhileWaitingUntilTheProgramEnds) {
  int calls = 0;
  SystemClock clock;
  const std::uint32_t start = clock.Milliseconds();
  EXPECT_EQ(RunAndWait("/bin/sleep", {"0.1"}, [&calls] { ++calls; }), 0);
  // The subtraction is done in uint32_t before the cast, so a wrap of the millisecond counter
  // between the two readings still gives the small difference.
  const auto elapsed = static_cast<int>(clock.Milliseconds() - start);
  EXPECT_GE(elapsed, 100);
  // About every 10 ms; a loaded machine may manage fewer, but never just one or two.
  EXPECT_GE(calls, 3);
  // The upper bound allows one call per 10 ms of measured time plus 11. For an elapsed time of 100
  // ms that is at most 21 calls.
  EXPECT_LE(calls, 11 + elapsed / 10);
}

TEST(ProcessTest, AStartedProgramRunsInItsFolderWithItsArguments) {
  const test::TempDir dir;
  const std::string script = dir / "game folder/murek.bin";
  test::WriteFile(
      script, "#!/bin/sh\nprintf '<%s>' \"$(pwd)\" \"$@\" > ../out.tmp\nmv ../out.tmp ../out\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  StartProgram(script, {"a b", "$HOME", ""}, dir / "game folder");
  // StartProgram does not wait, so the test polls for the finished file.
  ASSERT_TRUE(test::WaitFor([&] { return access((dir / "out").c_str(), F_OK) == 0; }));
  // The expectation joins dir.Path() and the folder name with no separator, so Path() must end in
  // one.
  EXPECT_EQ(test::ReadFile(dir / "out"), "<" + dir.Path() + "game folder><a b><$HOME><>");
}

TEST(ProcessTest, AProgramThatCannotStartThrowsNamingIt) {
  const test::TempDir dir;
  test::WriteFile(dir / "plain.txt", "exit 0\n");
  ASSERT_EQ(chmod((dir / "plain.txt").c_str(), 0644), 0);
  // Executable but no program: a shell would run it, a direct start must not.
  test::WriteFile(dir / "no-shebang", "touch \"$0.ran\"\n");
  ASSERT_EQ(chmod((dir / "no-shebang").c_str(), 0755), 0);
  // Each entry must fail to start: a missing file, a folder, a file without execute permission, an
  // executable with no interpreter line, a bare name that would need PATH, and a string that only
  // a shell would split at the semicolon.
  const std::string programs[] = {
      dir / "missing.bin",
      dir.Path(),  // A folder.
      dir / "plain.txt",
      dir / "no-shebang",
      "sh",  // No search of PATH.
      "/bin/true; touch " + dir / "injected",
  };
  const std::function<void(const std::string&)> starts[] = {
      [](const std::string& program) { RunAndWait(program, {}); },
      [&dir](const std::string& program) { StartProgram(program, {}, dir.Path()); },
  };
  for (const auto& start : starts) {
    for (const std::string& program : programs) {
      SCOPED_TRACE(program);
      try {
        start(program);
        // This line is reached only if start returned, which means the program was launched.
        ADD_FAILURE() << "started";
      } catch (const FileError& error) {
        // The message must contain the program path inside double quotes.
        EXPECT_NE(std::string(error.what()).find("\"" + program + "\""), std::string::npos)
            << error.what();
      }
    }
  }
  // Nor in a folder that is not there.
  EXPECT_THROW(StartProgram("/bin/true", {}, dir / "missing"), FileError);
  // These marker files would exist only if the script without an interpreter line, or the injected
  // command, had been run by a shell.
  EXPECT_NE(access((dir / "no-shebang.ran").c_str(), F_OK), 0);
  EXPECT_NE(access((dir / "injected").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace murek::platform
