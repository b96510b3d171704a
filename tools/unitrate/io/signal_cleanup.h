#pragma once

#include <string>

namespace unitrate::tool {

// What ends the tool from outside removes the temporary file that a
// replacement is being written to, if there is one, and leaves the file
// being replaced as it was:
// - on POSIX systems every signal whose default is to end the process
//   (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
//   SIGVTALRM, SIGPROF, SIGXCPU), which then ends it with exit status
//   128 + the signal's number; a signal that the caller ignores stays
//   ignored. SIGXFSZ is ignored, so that passing a file size limit is a
//   write error that the tool reports rather than a crash;
// - on Windows the console's Ctrl-C, Ctrl-Break and close events, which
//   end it with STATUS_CONTROL_C_EXIT (0xC000013A), as they end any
//   console program that does not handle them.
// SIGKILL, a crash or a power cut cannot be caught: the next replacement
// of the same file removes what such an end left (see output_file.h).
// main calls this first.
void install_signal_cleanup();

#if defined(_WIN32)
// The console control handler that install_signal_cleanup installs: for
// Ctrl-C, Ctrl-Break and the console's close it removes the temporary file
// and ends the process with CONSOLE_CONTROL_EXIT; other events it leaves
// to the next handler (returns 0). Named here for the tests: Wine sends a
// program no console events.
int __stdcall console_control_handler(unsigned long event);
#endif

// The exit status of a run ended by Ctrl-C, Ctrl-Break or the console's
// close on Windows.
constexpr unsigned long CONSOLE_CONTROL_EXIT = 0xC000013AUL;

// Creates a temporary file from `pattern` (ending in XXXXXX, filled in)
// as make_temporary_file does, and remembers it as the file to remove on
// the way out until forget_temporary_file is called. Both hold the
// handlers off meanwhile, so the file never exists unremembered. Returns
// the descriptor, or -1 with the reason in last_system_error().
int create_remembered_temporary_file(std::string& pattern);
void forget_temporary_file();

}  // namespace unitrate::tool
