// Starts a program and sends it a signal the moment it first opens a file: in a program that
// loads shared libraries, before any of them is loaded, so before any code of the program's
// own has run. Whether the program ended by the signal or on its own tells whether it held the
// signal from its first moment. Ptrace stops the program at each system call until then, and
// lets it go with the signal pending.
//
// usage: signal_at_first_open SIGNAL PROGRAM [ARGUMENT...]
// Says on stderr the file and how the program ended; exits with the program's status, or 128
// and the signal's number when a signal ended it; 125 when the program cannot be traced.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kCannotTrace = 125;

bool IsOpen(unsigned long long number) {
#ifdef SYS_open
  if (number == SYS_open) return true;
#endif
  return number == SYS_openat || number == SYS_openat2;
}

// The path a call's argument points at in the traced process.
std::string PathAt(pid_t pid, unsigned long long address) {
  char buffer[512] = {};
  const iovec local{buffer, sizeof buffer - 1};
  const iovec remote{reinterpret_cast<void*>(address), sizeof buffer - 1};
  if (process_vm_readv(pid, &local, 1, &remote, 1, 0) < 0) return "?";
  return buffer;
}

int EndOf(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "signal_at_first_open: ended by signal %d\n", WTERMSIG(status));
    return 128 + WTERMSIG(status);
  }
  std::fprintf(stderr, "signal_at_first_open: ended with status %d\n", WEXITSTATUS(status));
  return WEXITSTATUS(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SIGNAL PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  const int signal = std::atoi(argv[1]);
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kCannotTrace);
    raise(SIGSTOP);
    execv(argv[2], argv + 2);
    std::fprintf(stderr, "signal_at_first_open: cannot start %s: %s\n", argv[2],
                 std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotTrace) {
      std::fprintf(stderr, "signal_at_first_open: ptrace is not allowed here\n");
    }
    return kCannotTrace;
  }
  // Gone with this tool should it end first.
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int pass = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid, nullptr, pass) != 0) return 1;
    pass = 0;
    if (waitpid(pid, &status, 0) != pid) return 1;
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      std::fprintf(stderr, "signal_at_first_open: the program ended before it opened a file\n");
      return 1;
    }
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      // The stop after an exec, and the initial SIGSTOP, are the tracing's own.
      if (WSTOPSIG(status) != SIGTRAP && WSTOPSIG(status) != SIGSTOP) pass = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info call{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call) <= 0) return 1;
    if (call.op != PTRACE_SYSCALL_INFO_ENTRY || !IsOpen(call.entry.nr)) continue;
    const std::string path = PathAt(pid, call.entry.nr == SYS_openat || call.entry.nr == SYS_openat2
                                             ? call.entry.args[1]
                                             : call.entry.args[0]);
    std::fprintf(stderr, "signal_at_first_open: signal %d as the program opens %s\n", signal,
                 path.c_str());
    kill(pid, signal);
    if (ptrace(PTRACE_DETACH, pid, nullptr, 0) != 0) return 1;
    return EndOf(pid);
  }
}
