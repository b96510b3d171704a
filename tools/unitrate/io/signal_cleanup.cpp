#include "io/signal_cleanup.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <unistd.h>
#endif

#include "io/platform_files.h"

namespace unitrate::tool {

#if defined(_WIN32)

namespace {

// The temporary file's name as the handler deletes it, and the lock that
// keeps the handler (a thread of its own) from seeing it half written.
wchar_t temporary_path[32768] = {};
SRWLOCK temporary_lock = SRWLOCK_INIT;

}  // namespace

BOOL WINAPI console_control_handler(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  AcquireSRWLockExclusive(&temporary_lock);
  // The file was opened shared for deletion: it goes when the process's
  // handles close, which ExitProcess does.
  if (temporary_path[0] != L'\0') DeleteFileW(temporary_path);
  ExitProcess(CONSOLE_CONTROL_EXIT);
}

void install_signal_cleanup() { SetConsoleCtrlHandler(console_control_handler, TRUE); }

int create_remembered_temporary_file(std::string& pattern) {
  AcquireSRWLockExclusive(&temporary_lock);
  const int fd = make_temporary_file(pattern);
  if (fd >= 0) {
    const std::wstring name = native_path(pattern).native();
    const std::size_t length = std::min(name.size(), std::size(temporary_path) - 1);
    std::wmemcpy(temporary_path, name.c_str(), length);
    temporary_path[length] = L'\0';
  }
  ReleaseSRWLockExclusive(&temporary_lock);
  return fd;
}

void forget_temporary_file() {
  AcquireSRWLockExclusive(&temporary_lock);
  temporary_path[0] = L'\0';
  ReleaseSRWLockExclusive(&temporary_lock);
}

#else

namespace {

// The one place the handler can reach: the name of the temporary file, if
// any. Written only with the signals blocked.
char temporary_path[PATH_MAX + 1] = {};

// The signals whose default action ends the process and that come from
// outside it (the ones raised by a fault, such as SIGSEGV, are left to
// their default, a core dump).
constexpr int CLEANUP_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGUSR1,
                                   SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF};

extern "C" void remove_temporary_and_exit(int signal_number) {
  if (temporary_path[0] != '\0') ::unlink(temporary_path);
  ::_exit(128 + signal_number);
}

sigset_t cleanup_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : CLEANUP_SIGNALS) sigaddset(&set, s);
  return set;
}

// Runs `change` with the cleanup signals blocked.
template <class Change>
void with_signals_blocked(Change change) {
  const sigset_t set = cleanup_signals();
  sigset_t previous;
  ::pthread_sigmask(SIG_BLOCK, &set, &previous);
  change();
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void install_signal_cleanup() {
  struct sigaction action {};
  action.sa_handler = remove_temporary_and_exit;
  action.sa_mask = cleanup_signals();
  for (const int s : CLEANUP_SIGNALS) {
    // A signal that the caller ignores (nohup, a background job) stays so.
    struct sigaction old {};
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

int create_remembered_temporary_file(std::string& pattern) {
  int fd = -1;
  with_signals_blocked([&] {
    if (pattern.size() >= sizeof temporary_path) {
      errno = ENAMETOOLONG;
      return;
    }
    fd = make_temporary_file(pattern);
    if (fd >= 0) std::memcpy(temporary_path, pattern.c_str(), pattern.size() + 1);
  });
  return fd;
}

void forget_temporary_file() {
  with_signals_blocked([] { temporary_path[0] = '\0'; });
}

#endif

}  // namespace unitrate::tool
