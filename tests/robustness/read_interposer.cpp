/*
 * Replaces read() for the whole program, so that a test can act before a read and let it through,
 * interrupt it or fail it. One mutex guards the hook and its call count, and is held while the
 * hook runs; a flag per thread lets the hook's own reads pass.
 */
#include "read_interposer.h"

#include <cerrno>
#include <mutex>
#include <utility>

#include <sys/syscall.h>
#include <unistd.h>

namespace unitrate::testing {

namespace {

std::mutex hook_mutex;
ReadHook current_hook;
int calls = 0;

thread_local bool in_hook = false;

ReadAction run_hook(int fd) {
  // Must come before the lock: this thread already holds hook_mutex, which is not recursive.
  if (in_hook) return ReadAction::proceed;  // a read the hook itself makes
  const std::lock_guard<std::mutex> lock(hook_mutex);
  if (!current_hook) return ReadAction::proceed;
  in_hook = true;
  const ReadAction action = current_hook(++calls, fd);
  in_hook = false;
  return action;
}

}  // namespace

void set_read_hook(ReadHook hook) {
  const std::lock_guard<std::mutex> lock(hook_mutex);
  current_hook = std::move(hook);
  calls = 0;
}

void clear_read_hook() { set_read_hook(nullptr); }

}  // namespace unitrate::testing

// Takes the place of the C library's read() for the whole program.
extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  using unitrate::testing::ReadAction;
  switch (unitrate::testing::run_hook(fd)) {
    case ReadAction::interrupt:
      errno = EINTR;
      return -1;
    case ReadAction::fail:
      errno = EIO;
      return -1;
    case ReadAction::proceed:
      break;
  }
  // Goes to the kernel directly, since calling read() here would recurse.
  return static_cast<ssize_t>(::syscall(SYS_read, fd, buffer, size));
}
