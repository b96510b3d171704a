/*
 * Draws a progress line on standard error and wipes it again. The header's update() passes one
 * call in 1024 to show(), which checks the clock before drawing; finish() erases the line. Both
 * rely on shown_, true while a line is on the screen.
 */
#include "io/progress_line.h"

#include <cstdio>

#include <unistd.h>

#include "io/console_text.h"

namespace unitrate::tool {

namespace {

constexpr auto FIRST_SHOWN_AFTER = std::chrono::seconds(1);
constexpr auto SHOWN_EVERY = std::chrono::milliseconds(200);

}  // namespace

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

ProgressLine::ProgressLine(std::string what, bool enabled)
    : what_(std::move(what)),
      enabled_(enabled && stderr_is_terminal()),
      start_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::show(std::uint64_t items, std::uint64_t bytes, std::uint64_t total_bytes) {
  const auto now = std::chrono::steady_clock::now();
  // After finish() the 200 ms wait does not apply, so the line can return at the next clock read.
  if (now - start_ < FIRST_SHOWN_AFTER || (shown_ && now - last_shown_ < SHOWN_EVERY)) return;
  last_shown_ = now;
  shown_ = true;
  constexpr double MIB = 1024.0 * 1024.0;
  char counts[128];
  if (total_bytes > 0) {
    std::snprintf(counts, sizeof counts, ": %llu records, %.0f of %.0f MiB (%.0f%%)",
                  static_cast<unsigned long long>(items), static_cast<double>(bytes) / MIB,
                  static_cast<double>(total_bytes) / MIB,
                  100.0 * static_cast<double>(bytes) / static_cast<double>(total_bytes));
  } else {
    std::snprintf(counts, sizeof counts, ": %llu records, %.0f MiB",
                  static_cast<unsigned long long>(items), static_cast<double>(bytes) / MIB);
  }
  // The closing escape clears to the line's end, so a shorter text leaves no tail of a longer one.
  write_text(stderr, "\runitrate: " + what_ + counts + "\x1b[K");
  std::fflush(stderr);
}

void ProgressLine::finish() {
  // A repeated call, such as the destructor's after an explicit finish(), writes nothing.
  if (!shown_) return;
  shown_ = false;
  write_text(stderr, "\r\x1b[K");
  std::fflush(stderr);
}

}  // namespace unitrate::tool
