#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

// The tool's errors, in one form from the file operations and the table
// readers up to main: a Status says what went wrong and where; a Result
// is a value or the Status that kept it from being made; a ToolError,
// thrown, ends the command with the Status that main prints.
namespace unitrate::tool {

// Success, or an error: one line of words for standard error, and the
// place it is about, if any: a file (FILE: message), or a place in one
// (FILE:LINE:COLUMN: message, lines and columns counted from 1, columns
// in bytes). The exit status is the command's to give (2 for an error
// that ends it, 1 for a query's rows in error), never the error's, so a
// Status tells errors apart by their words and place, not by a code.
class Status {
 public:
  // Success.
  Status() = default;
  Status(const Status& other)
      : error_(other.ok() ? nullptr : std::make_unique<Error>(*other.error_)) {}
  Status& operator=(const Status& other) {
    if (this != &other) error_ = other.ok() ? nullptr : std::make_unique<Error>(*other.error_);
    return *this;
  }
  Status(Status&&) noexcept = default;
  Status& operator=(Status&&) noexcept = default;
  ~Status() = default;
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

  bool ok() const { return error_ == nullptr; }
  // What went wrong, without the place (empty for success).
  const std::string& message() const;
  // The file it is about (empty if none), and the place in it (line 0 if
  // none).
  const std::string& file() const;
  long line() const { return ok() ? 0 : error_->line; }
  long column() const { return ok() ? 0 : error_->column; }
  // The line for standard error, without the "unitrate: " that main puts
  // in front: the place, if any, then the message.
  std::string text() const;

 private:
  struct Error {
    std::string message;
    std::string file;
    long line;
    long column;
  };

  Status(std::string_view file, long line, long column, std::string message);

  // Null for success, so that a success costs a pointer to make and to
  // pass: the readers make one for every cell they read.
  std::unique_ptr<Error> error_;
};

// A value, or the error that kept it from being made, returned where the
// caller decides what an error means (report it and go on, or fail). Made
// for small values (a number, a view into the input), which the readers
// make for every cell: the value sits beside the Status, a null pointer
// for success, so that passing one costs little.
template <class T>
class Result {
 public:
  // Implicit both ways, so that a function returns its value or its error
  // as it is. The value is taken by reference: a float passed by value
  // may go through an x87 register on 32-bit x86, which makes a
  // signalling NaN quiet.
  Result(const T& value) : value_(value) {}            // NOLINT(google-explicit-constructor)
  Result(Status error) : status_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return status_.ok(); }
  // The value; T's default when not ok().
  const T& operator*() const { return value_; }
  // The error; success when ok().
  const Status& status() const { return status_; }

 private:
  T value_{};
  Status status_;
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
