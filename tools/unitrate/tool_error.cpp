/*
 * Gives access to the words and place held in a Status, joins them into one line for printing, and
 * ends a command by throwing the Status in a ToolError, the one throw that all forms of `fail`
 * lead to.
 */
#include "tool_error.h"

#include <cerrno>
#include <system_error>

namespace unitrate::tool {

namespace {

// Static, so that the reference `message` and `file` hand out for a success stays valid.
const std::string& no_text() {
  static const std::string none;
  return none;
}

}  // namespace

Status::Status(std::string_view file, long line, long column, std::string message)
    : error_(std::make_unique<Error>(Error{std::move(message), std::string(file), line, column})) {}

const std::string& Status::message() const { return ok() ? no_text() : error_->message; }

const std::string& Status::file() const { return ok() ? no_text() : error_->file; }

std::string Status::text() const {
  if (ok()) return {};
  const Error& e = *error_;
  if (e.file.empty()) return e.message;
  if (e.line == 0) return e.file + ": " + e.message;
  return e.file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message;
}

void fail(Status status) { throw ToolError{std::move(status)}; }

void fail(std::string message) { fail(Status::error(std::move(message))); }

void fail_at(std::string_view file, long line, long column, std::string_view message) {
  fail(Status::at(file, line, column, std::string(message)));
}

// Use this before any other call that may set errno, or the text will be about that one.
std::string errno_text() { return std::generic_category().message(errno); }

}  // namespace unitrate::tool
