/*
 * Opens a private copy of the built library through the system's dynamic loader and calls it by
 * the two entry points found by name. Each LibraryUnderTest keeps its copy's path for its whole
 * life, so reload after unload opens the same file again. LookupOutputs fills its buffers with
 * known patterns before a lookup, so that a test can tell afterwards which outputs were written
 * and whether a write went past its field.
 */
#include "support/library_under_test.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#if defined(_WIN32)
#  include <windows.h>

#  include "support/beside_program.h"
#else
#  include <dlfcn.h>
#  include <unistd.h>
#endif

namespace unitrate::testing {

namespace {

// The few calls of the system's dynamic loader.
#if defined(_WIN32)
constexpr const char* LIBRARY_SUFFIX = ".dll";
// The Windows test programs are built beside unitrate.dll, which
// UNITRATE_LIBRARY_PATH names.
std::string built_library() { return beside_program(UNITRATE_LIBRARY_PATH); }
void* open_library(const std::string& path) { return LoadLibraryA(path.c_str()); }
std::string open_error() { return "LoadLibrary: error " + std::to_string(GetLastError()); }
bool close_library(void* handle) { return FreeLibrary(static_cast<HMODULE>(handle)) != 0; }
void* entry_point(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
// GetModuleHandleA takes no reference, so asking does not itself keep the DLL loaded.
bool is_loaded_from(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }
#else
constexpr const char* LIBRARY_SUFFIX = ".so";
std::string built_library() { return UNITRATE_LIBRARY_PATH; }
// RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps one
// copy's symbols from serving libraries loaded later.
void* open_library(const std::string& path) {
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
std::string open_error() { return std::string("dlopen: ") + ::dlerror(); }
bool close_library(void* handle) { return ::dlclose(handle) == 0; }
void* entry_point(void* handle, const char* name) { return ::dlsym(handle, name); }
// Looks for the path in the process's memory map, because a successful dlclose only says that a
// reference was dropped, not that the library is gone.
bool is_loaded_from(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(path) != std::string::npos) return true;
  }
  return false;
}
#endif

// Opening the same file twice gives the same mapping and the same static data, so each object
// needs a file of its own to start with fresh state. Process id and counter make the name, for
// example libunitrate-under-test-4711-0.so, distinct among running processes and among the objects
// of this one.
std::string fresh_copy_of_library(const std::string& path) {
  namespace fs = std::filesystem;
  static std::atomic<int> counter{0};
  const fs::path copy =
      fs::temp_directory_path() / ("libunitrate-under-test-" + std::to_string(::getpid()) + "-" +
                                   std::to_string(counter++) + LIBRARY_SUFFIX);
  // A file left behind by an earlier process with the same id would otherwise make the copy throw.
  fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
  return copy.string();
}

}  // namespace

LibraryUnderTest::LibraryUnderTest() : LibraryUnderTest(built_library()) {}

LibraryUnderTest::LibraryUnderTest(const std::string& path) : path_(fresh_copy_of_library(path)) {
  open();
}

// The handle is null after an unload without a reload. Closing comes before removing, since
// Windows does not delete a DLL that is loaded, and the error_code overload keeps a failed removal
// from throwing out of the destructor.
LibraryUnderTest::~LibraryUnderTest() {
  if (handle_ != nullptr) close_library(handle_);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void LibraryUnderTest::open() {
  handle_ = open_library(path_);
  if (handle_ == nullptr) throw std::runtime_error(open_error());
  load_ = reinterpret_cast<LoadFunction>(entry_point(handle_, "load_unit_rate_data"));
  lookup_ = reinterpret_cast<LookupFunction>(entry_point(handle_, "get_unit_rate_data"));
  if (load_ == nullptr || lookup_ == nullptr) throw std::runtime_error("entry point missing");
}

int LibraryUnderTest::load(const char* expected_tag, int metric, int mode, int scan_only) const {
  return load_(expected_tag, metric, mode, scan_only);
}

// Needs an open library. The entry points are cleared with the handle because they would point
// into unmapped code; load and lookups have to wait for reload.
void LibraryUnderTest::unload() {
  if (!close_library(handle_)) throw std::runtime_error("unloading the library failed");
  handle_ = nullptr;
  load_ = nullptr;
  lookup_ = nullptr;
}

void LibraryUnderTest::reload() { open(); }

bool LibraryUnderTest::is_mapped() const { return is_loaded_from(path_); }

LookupOutputs::LookupOutputs() : value1(0), value2(0) {
  text.fill(TEXT_FILL);
  code.fill(CODE_FILL);
  std::memcpy(&value1, &VALUE_FILL, sizeof value1);
  std::memcpy(&value2, &VALUE_FILL, sizeof value2);
}

namespace {

bool all_bytes(const char* begin, const char* end, char fill) {
  for (const char* p = begin; p != end; ++p) {
    if (*p != fill) return false;
  }
  return true;
}

// Compares bits, which works for any fill pattern, even a NaN that would not equal itself as a
// float.
bool still_filled(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == LookupOutputs::VALUE_FILL;
}

}  // namespace

bool LookupOutputs::text_untouched() const {
  return all_bytes(text.data(), text.data() + text.size(), TEXT_FILL);
}
bool LookupOutputs::code_untouched() const {
  return all_bytes(code.data(), code.data() + code.size(), CODE_FILL);
}
bool LookupOutputs::value1_untouched() const { return still_filled(value1); }
bool LookupOutputs::value2_untouched() const { return still_filled(value2); }
bool LookupOutputs::all_untouched() const {
  return text_untouched() && code_untouched() && value1_untouched() && value2_untouched();
}
// Takes the field by count, so a zero byte does not end the string early.
std::string LookupOutputs::text_field() const { return std::string(text.data(), 29); }
std::string LookupOutputs::code_field() const { return std::string(code.data(), 6); }
// The field is the first 29 bytes; one changed byte after them shows a write past its end.
bool LookupOutputs::text_tail_untouched() const {
  return all_bytes(text.data() + 29, text.data() + text.size(), TEXT_FILL);
}
bool LookupOutputs::code_tail_untouched() const {
  return all_bytes(code.data() + 6, code.data() + code.size(), CODE_FILL);
}

// The entry point takes the code before the subcategory; swapped integers would still compile.
int lookup(const LibraryUnderTest& library, const Query& query, LookupOutputs& out) {
  return library.lookup_function()(query.category, query.code, query.subcategory, query.selector1,
                                   query.selector2, query.selector3, query.selector4,
                                   out.text.data(), out.code.data(), &out.value1, &out.value2);
}

}  // namespace unitrate::testing
