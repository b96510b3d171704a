#pragma once

#include <string>
#include <string_view>

#include "io/input_file.h"

namespace unitrate::tool {

// The file a command writes, which must never destroy what it replaces:
// - a regular file (or a name not yet taken) is written to a temporary
//   file beside it and renamed over it by commit(), so that readers see
//   the old file or the whole new one, and anything short of commit()
//   (an error, a signal, a failed write) leaves the old one as it was;
// - a symbolic link is written through: the file it names is replaced
//   that way, and the link stays;
// - anything else (a character device such as /dev/null, a FIFO,
//   /dev/stdout on a pipe) is written straight into, with no temporary
//   file and no rename;
// - "-" is standard output, refused when it is a terminal.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path, bool quiet = false);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends bytes; fails with a message (removing the temporary file)
  // if they cannot be written.
  void write(std::string_view bytes);
  // Makes the output final: for a replacement, syncs the temporary file
  // and renames it into place.
  void commit();

 private:
  [[noreturn]] void fail_write(const std::string& reason);
  void discard();

  std::string path_;       // as given, for messages
  std::string target_;     // the file replaced, symbolic links followed
  std::string temporary_;  // empty when written straight into
  int fd_ = -1;
  bool owned_ = true;  // false for standard output
};

// The identity of the file that `path` ("-": standard output) would write
// to, if it exists: compared with the inputs' before anything is read.
FileIdentity output_identity(const std::string& path);

// Fails when `output` is the file that `input` ("-": standard input)
// names, through a link or another name: writing it would destroy what
// `command` reads. Called before anything is read or written.
void refuse_output_over_input(const std::string& output, const std::string& input,
                              std::string_view command);

}  // namespace unitrate::tool
