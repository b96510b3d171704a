/*
 * Finds the command a mistyped name is closest to and words the error for it. Each known command
 * is first measured by edit distance, and only if none is near enough is the name tried as an
 * abbreviation. The lookup keeps no state, so its answer depends only on the name and on the
 * commands and their order.
 */
#include "cli/command_suggestion.h"

#include <algorithm>

namespace unitrate::tool {

namespace {

// The optimal string alignment distance: insertions, deletions,
// substitutions and swaps of two neighbouring letters count one each.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i letters of a and the first j of b; row and column
  // 0 stand for an empty prefix, reached by i deletions or j insertions.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // A swap costs one on top of the prefixes before both letters: for "bulid" and "build",
      // d[4][4] is d[2][2] + 1 = 1, where two substitutions would give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> suggest_command(std::string_view name,
                                           const std::vector<std::string>& commands) {
  // An empty name is a prefix of any command, so it must not reach the search below.
  if (name.empty()) return std::nullopt;
  // At most one edit for short names, two from five letters on.
  const std::size_t allowed = name.size() >= 5 ? 2 : 1;
  std::optional<std::string> best;
  // Starting one above the limit lets a single strict comparison enforce the limit and keep the
  // earlier command on a tie.
  std::size_t best_distance = allowed + 1;
  for (const std::string& command : commands) {
    const std::size_t distance = edit_distance(name, command);
    if (distance < best_distance) {
      best = command;
      best_distance = distance;
    }
  }
  if (best) return best;
  // "du" is two edits from "dump", over its limit of one, but is found here as the only match; "d"
  // begins both "dump" and "diff" and gets no suggestion.
  std::optional<std::string> prefixed;
  for (const std::string& command : commands) {
    if (!command.starts_with(name)) continue;
    if (prefixed) return std::nullopt;  // more than one
    prefixed = command;
  }
  return prefixed;
}

std::string unknown_command_message(std::string_view name,
                                    const std::vector<std::string>& commands) {
  std::string message = "'" + std::string(name) + "' is not a unitrate command";
  if (const auto suggestion = suggest_command(name, commands)) {
    message += "; did you mean '" + *suggestion + "'?";
  }
  return message + " (see unitrate help)";
}

}  // namespace unitrate::tool
