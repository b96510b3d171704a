#pragma once

namespace unitrate::tool {

// SIGINT, SIGTERM and SIGHUP end the tool with exit status 128 + the
// signal's number, after removing the temporary file that a replacement
// is being written to, if there is one; the file being replaced is left as
// it was. SIGXFSZ is ignored, so that passing a file size limit is a write
// error that the tool reports rather than a crash. main calls this first.
void install_signal_cleanup();

// Creates a temporary file from `pattern` (ending in XXXXXX, filled in)
// as mkstemp does, and remembers it as the file a signal must remove until
// forget_temporary_file is called. Both block the signals meanwhile, so
// the file never exists unremembered. Returns the descriptor, or -1 with
// errno set.
int create_remembered_temporary_file(char* pattern);
void forget_temporary_file();

}  // namespace unitrate::tool
