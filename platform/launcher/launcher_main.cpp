// A program's launcher: starts the program beside it (MUREK_PROGRAM) with the signals that ask
// a program to end (SIGTERM, SIGINT, SIGHUP) blocked. A Qt program spends tens of milliseconds
// loading its libraries before any code of its own runs, and a signal then would end it by its
// default action. Blocked, the signal waits across the exec until the program catches the
// signals and lets them through (CloseSignals::Hold). Linked statically, so that it blocks them
// before it loads or opens anything.
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

int main(int, char** argv) {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGHUP);
  sigprocmask(SIG_BLOCK, &ending, nullptr);

  constexpr char kProgram[] = MUREK_PROGRAM;
  // The folder as the system found the launcher, links resolved: the one the program takes for
  // its own.
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  char* slash = length > 0 ? static_cast<char*>(memrchr(path, '/', length)) : nullptr;
  if (slash == nullptr ||
      static_cast<std::size_t>(slash + 1 - path) + sizeof kProgram > sizeof path) {
    std::fprintf(stderr, "%s: cannot find the folder this launcher is in\n", kProgram);
    return 127;
  }
  memcpy(slash + 1, kProgram, sizeof kProgram);
  execv(path, argv);
  std::fprintf(stderr, "%s: cannot start %s: %s\n", kProgram, path, strerror(errno));
  return 127;
}
