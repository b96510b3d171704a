#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace unitrate::tool {

// A line on standard error that tells how far a long piece of work has
// come: shown only when standard error is a terminal, only once the work
// has taken more than about a second, and rewritten in place a few times
// a second; finish() (or the destructor) erases it. Whatever else is
// written to the terminal meanwhile calls finish() first, and the line
// comes back with a later update.
class ProgressLine {
 public:
  // `what` names the work ("build rates.csv"); `enabled` is false under
  // --quiet.
  ProgressLine(std::string what, bool enabled);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // `items` done so far (rows or records), `bytes` of `total_bytes` read
  // (0 when the size is unknown). Cheap: the clock is read only now and
  // then.
  void update(std::uint64_t items, std::uint64_t bytes, std::uint64_t total_bytes) {
    if (enabled_ && ++calls_ % CALLS_PER_CLOCK_READ == 0) show(items, bytes, total_bytes);
  }
  void finish();

 private:
  static constexpr std::uint64_t CALLS_PER_CLOCK_READ = 1024;
  void show(std::uint64_t items, std::uint64_t bytes, std::uint64_t total_bytes);

  std::string what_;
  bool enabled_;
  bool shown_ = false;
  std::uint64_t calls_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_shown_;
};

// Whether standard error is a terminal.
bool stderr_is_terminal();

}  // namespace unitrate::tool
