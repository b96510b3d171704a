/*
 * Prints check's findings one a line, as text or JSON Lines, to standard output. CheckReport's
 * inline methods count a finding before line() decides whether to show it, so the exit status and
 * the totals do not depend on the severity shown.
 */
#include "commands/check_report.h"

#include <cstdio>

#include "formats/json_text.h"
#include "io/console_text.h"
#include "io/progress_line.h"
#include "io/rate_file_reader.h"
#include "tool_error.h"

namespace unitrate::tool {

namespace {

// Text that standard output does not take ends the command: a report that
// went missing must not pass for a clean file.
void print(const std::string& text) {
  if (!write_text(stdout, text)) {
    fail("cannot write the output: " + errno_text());
  }
}

const char* severity_name(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      break;
  }
  return "note";
}

std::string place_text(const FindingPlace& where) {
  // A record's place has its byte set too, so the record is tested first.
  if (where.record >= 0) {
    return "record " + std::to_string(where.record) + " at byte " + std::to_string(where.byte);
  }
  if (where.byte >= 0) return "byte " + std::to_string(where.byte);
  return where.part;
}

}  // namespace

FindingPlace FindingPlace::of_record(std::int64_t index) {
  return {"record", index, record_offset(index)};
}

void CheckReport::line(Severity severity, const FindingPlace& where, const std::string& message) {
  // Relies on the order of Severity: with `warning` as the lowest shown, a note returns here.
  if (severity < lowest_shown_) return;
  // The progress line must be gone before text is printed, or the two would share a line.
  progress_.finish();
  if (!json_) {
    const std::string kind = severity == Severity::note ? "" : severity_name(severity);
    print(file_ + ": " + place_text(where) + ": " + (kind.empty() ? "" : kind + ": ") + message +
          "\n");
    return;
  }
  std::string object = "{\"file\":";
  append_json_text(object, file_);
  object += R"(,"severity":")" + std::string(severity_name(severity)) + R"(","place":")" +
            where.part + "\"";
  // A place without a record or byte leaves that member out, instead of writing -1.
  if (where.record >= 0) object += ",\"record\":" + std::to_string(where.record);
  if (where.byte >= 0) object += ",\"byte\":" + std::to_string(where.byte);
  object += ",\"message\":";
  append_json_text(object, message);
  print(object + "}\n");
}

void CheckReport::summary(const std::string& message) {
  progress_.finish();
  print(file_ + ": summary: " + message + "\n");
}

void CheckReport::json_line(const std::string& object) {
  progress_.finish();
  print(object);
}

}  // namespace unitrate::tool
