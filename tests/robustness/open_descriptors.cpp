/*
 * Lists the process's open descriptors from /proc/self/fd, leaving out the one that the listing
 * itself holds, so that sets taken at different times can be compared.
 */
#include "open_descriptors.h"

#include <cstdlib>
#include <stdexcept>

#include <dirent.h>

namespace unitrate::testing {

std::set<int> open_descriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) throw std::runtime_error("cannot list /proc/self/fd");
  std::set<int> fds;
  const int own = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != own) fds.insert(fd);
  }
  ::closedir(dir);
  return fds;
}

}  // namespace unitrate::testing
