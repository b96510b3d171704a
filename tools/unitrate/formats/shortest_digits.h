#pragma once

namespace unitrate::tool {

// The shortest decimal digits that read back as a float, and where the
// decimal point goes: "d.ddd" times ten to the `exponent`. Among digits
// of that length, the nearest to the float (as std::to_chars chooses).
struct ShortestDigits {
  char digits[16] = {};  // a float needs at most 9
  int count = 0;
  int exponent = 0;
};

// The digits of |value|, for a finite value.
ShortestDigits shortest_digits(float value);

}  // namespace unitrate::tool
