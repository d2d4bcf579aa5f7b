// Decimal text of a double as descriptions print it: the shortest digits that read back to the
// same value, a whole number with a trailing ".0", exponent form only for very small or very
// large magnitudes ("1e-05", "1e+16"), and "nan", "inf", "-inf".
//
//   numberText(10.0);   // "10.0"
//   numberText(0.1);    // "0.1"
#pragma once

#include <string>

namespace zanthe::internal {

std::string numberText(double value);

}  // namespace zanthe::internal
