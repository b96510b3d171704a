#include "io/signal_cleanup.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace unitrate::tool {

#if defined(_WIN32)

// Windows has none of these signals. Ctrl-C ends the program there, and a
// temporary file being written at that moment stays behind (named
// .NAME.tmp-XXXXXX beside its target); the target is left as it was.
void install_signal_cleanup() {}

int create_remembered_temporary_file(char* pattern) { return ::mkstemp(pattern); }

void forget_temporary_file() {}

#else

namespace {

// The one place the handler can reach: the name of the temporary file, if
// any. Written only with the signals blocked.
char temporary_path[PATH_MAX + 1] = {};

constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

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

int create_remembered_temporary_file(char* pattern) {
  int fd = -1;
  with_signals_blocked([&] {
    const std::size_t length = std::strlen(pattern);
    if (length >= sizeof temporary_path) {
      errno = ENAMETOOLONG;
      return;
    }
    fd = ::mkstemp(pattern);
    if (fd >= 0) std::memcpy(temporary_path, pattern, length + 1);
  });
  return fd;
}

void forget_temporary_file() {
  with_signals_blocked([] { temporary_path[0] = '\0'; });
}

#endif

}  // namespace unitrate::tool
