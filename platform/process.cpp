#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/files.h"

extern char** environ;

namespace murek::platform {
namespace {

constexpr long kPollNanoseconds = 10'000'000;

// The finished child's status, or nothing while it still runs (only when `block` is false).
std::optional<int> Reap(pid_t child, bool block) {
  for (;;) {
    int status = 0;
    const pid_t result = waitpid(child, &status, block ? 0 : WNOHANG);
    // Without WUNTRACED only an ended child is reported.
    if (result == child) return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    if (result == 0) return std::nullopt;
    if (errno == EINTR) continue;
    // With SIGCHLD ignored the kernel reaps the child itself and its status is lost.
    return -1;
  }
}

// Starts `program` in `workingFolder` (when given) and returns its process id.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::string* workingFolder) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (workingFolder != nullptr) {
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder->c_str());
  }
  // glibc reports a failed exec (missing file, no permission, no program) or a failed change
  // of folder as the result of posix_spawn itself, and never retries through a shell.
  pid_t child = 0;
  const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    throw FileError("Cannot start program \"" + program + "\". " + std::strerror(error), error,
                    FileAction::Start, program);
  }
  return child;
}

}  // namespace

int RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
               const std::function<void()>& whileWaiting) {
  const pid_t child = Spawn(program, arguments, nullptr);
  if (!whileWaiting) return *Reap(child, true);
  for (;;) {
    if (const std::optional<int> status = Reap(child, false)) return *status;
    whileWaiting();
    const timespec pause{0, kPollNanoseconds};
    nanosleep(&pause, nullptr);
  }
}

void StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder) {
  Spawn(program, arguments, &workingFolder);
}

}  // namespace murek::platform
