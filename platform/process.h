// Starting another program: the font maker, waited for, and the engine after an update, not.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace murek::platform {

// Runs the executable at the path `program` (no PATH search, never through a shell) with
// argv[0] = `program` followed by `arguments`, and waits for it to end. While it runs,
// `whileWaiting` (when given; it must not throw) is called about every 10 ms so the caller
// can keep its event loop alive. Returns the exit status (0-255), or 128 + the signal number
// when a signal ended the program (-1 when SIGCHLD is ignored and the status is lost). Throws
// FileError naming the program and the cause when it cannot be started (missing, not executable,
// not a program).
int RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
               const std::function<void()>& whileWaiting = {});

// Starts the executable at the path `program` as RunAndWait does, in the folder
// `workingFolder`, and returns at once. Nothing reaps the child: the caller is a tool that
// ends right after. Throws FileError naming the program when it cannot be started, a working
// folder that cannot be entered included.
void StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder);

}  // namespace murek::platform
