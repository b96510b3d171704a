#pragma once

#if defined(_WIN32)

#  include <windows.h>

#  include <string>

namespace unitrate::testing {

// The path of `name` in the directory of the running program. The
// Windows test programs find the built tool and DLL there, whatever the
// current directory, as Windows itself looks for DLLs there first.
inline std::string beside_program(const std::string& name) {
  char path[MAX_PATH * 4];
  const DWORD size = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string directory(path, size);
  directory.erase(directory.find_last_of("\\/") + 1);
  return directory + name;
}

}  // namespace unitrate::testing

#endif
