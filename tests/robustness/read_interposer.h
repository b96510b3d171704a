#pragma once

#include <functional>

namespace unitrate::testing {

// The program that links read_interposer.cpp has its own read(), which
// the library's file input calls: it forwards to the system call, but
// first runs the hook set here, which may change the file being read (to
// make it shrink or grow between two reads) and decide what this one read
// does.
enum class ReadAction {
  proceed,
  interrupt,  // fail with EINTR, as a signal arriving during the read would
  fail,       // fail with EIO, a read error
};

// `hook` gets the number of the read() call, counting from 1 since it was
// set, and the descriptor.
using ReadHook = std::function<ReadAction(int call, int fd)>;

void set_read_hook(ReadHook hook);
void clear_read_hook();

}  // namespace unitrate::testing
