#pragma once

#include <cctype>
#include <string>
#include <utility>

#include "tool_error.h"

namespace unitrate::tool::testing {

// The text of the ToolError that `call` ends with (as main prints it,
// place and message), or a text that no expected message equals when it
// returns normally.
template <typename Call>
std::string tool_error_of(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const ToolError& error) {
    return error.status.text();
  }
  return "(no error)";
}

// Names the cases of a parameterised test after their `name` member, for
// INSTANTIATE_TEST_SUITE_P.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    std::string name;
    for (const char c : std::string(info.param.name)) {
      name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
  }
};

}  // namespace unitrate::tool::testing
