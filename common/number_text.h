#pragma once
#include <string>

namespace vx {

// A single-precision number as the surface prints it: a blank for a value that
// is not negative or "-", the shortest decimal digits that give the value back
// (at most 7 significant digits), and one trailing blank. 3 -> " 3 ",
// -7 -> "-7 ", 3.5 -> " 3.5 ", 0.25 -> " .25 ", 1e7 -> " 1E+07 ".
std::string number_text(float value);

// The same text without the trailing blank (sign position and digits only).
std::string number_digits(float value);

}  // namespace vx
