#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

// The tool's errors, in one form from the file operations and the table
// readers up to main: a Status says what went wrong and where; a Result
// is a value or the Status that kept it from being made; a ToolError,
// thrown, ends the command with the Status that main prints.
namespace unitrate::tool {

// Success, or an error: one line of words for standard error, and the
// place it is about, if any: a file (FILE: message), or a place in one
// (FILE:LINE:COLUMN: message, lines and columns counted from 1, columns
// in bytes). Every error ends the tool with exit status 2, so errors are
// told apart by their words and their place rather than by a code.
class Status {
 public:
  // Success.
  Status() = default;
  // An error about no file in particular (a wrong command line), or the
  // reason a system call gave ("Permission denied") for the caller to
  // put in its own words.
  static Status error(std::string message) { return {{}, 0, 0, std::move(message)}; }
  // An error about the file `file` as a whole: it cannot be opened, read
  // or written, or it is not what a command takes.
  static Status in_file(std::string_view file, std::string message) {
    return {file, 0, 0, std::move(message)};
  }
  // An error at a place in `file`.
  static Status at(std::string_view file, long line, long column, std::string message) {
    return {file, line, column, std::move(message)};
  }

  bool ok() const { return !failed_; }
  // What went wrong, without the place.
  const std::string& message() const { return message_; }
  // The file it is about (empty if none), and the place in it (line 0 if
  // none).
  const std::string& file() const { return file_; }
  long line() const { return line_; }
  long column() const { return column_; }
  // The line for standard error, without the "unitrate: " that main puts
  // in front: the place, if any, then the message.
  std::string text() const;

 private:
  Status(std::string_view file, long line, long column, std::string message)
      : failed_(true), message_(std::move(message)), file_(file), line_(line), column_(column) {}

  bool failed_ = false;
  std::string message_;
  std::string file_;
  long line_ = 0;
  long column_ = 0;
};

// A value, or the error that kept it from being made, returned where the
// caller decides what an error means (report it and go on, or fail).
template <class T>
class Result {
 public:
  // Implicit both ways, so that a function returns its value or its error
  // as it is. The value is taken by reference: a float passed by value
  // may go through an x87 register on 32-bit x86, which makes a
  // signalling NaN quiet.
  Result(const T& value) : held_(value) {}           // NOLINT(google-explicit-constructor)
  Result(T&& value) : held_(std::move(value)) {}     // NOLINT(google-explicit-constructor)
  Result(Status error) : held_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return held_.index() == 0; }
  // The value; only when ok().
  const T& operator*() const { return std::get<T>(held_); }
  T& operator*() { return std::get<T>(held_); }
  // The error; only when not ok().
  const Status& status() const { return std::get<Status>(held_); }

 private:
  std::variant<T, Status> held_;
};

// What ends a command with an error: thrown up to main, which prints the
// status's text after "unitrate: " and exits with status 2.
struct ToolError {
  Status status;
};

[[noreturn]] void fail(Status status);
[[noreturn]] void fail(std::string message);
[[noreturn]] void fail_at(std::string_view file, long line, long column, std::string_view message);

// The text of errno, for messages about files.
std::string errno_text();

}  // namespace unitrate::tool
