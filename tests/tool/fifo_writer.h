// The writing end of a FIFO for the POSIX-only tool tests, which feed the
// tool through one while it runs.
#pragma once

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>

namespace unitrate::testing {

// Opens a FIFO for writing, blocking writes, once a reader has it open (or
// throws after a minute, when the reader never came).
inline int open_fifo_for_writing(const std::string& path) {
  for (int attempt = 0; attempt < 6000; ++attempt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, 0);
      return fd;
    }
    if (errno != ENXIO) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("no reader opened " + path);
}

}  // namespace unitrate::testing
