#pragma once
// The general floating-point text of a number: the shortest of fixed and
// exponent notation with at most 15 significant digits, "." as decimal mark,
// trailing zeros dropped, exponent written as "E-7" / "E+20" ("1.5", "0.001",
// "1.25E-7", "1E+15"). Used where a value is shown without a fixed number of
// decimals (complex numbers as text, polynomial fit parameters).
#include <string>

namespace velmora {

// Significant digits of the general format.
inline constexpr int kGeneralFormatDigits = 15;

std::string FormatGeneral(double value);

}  // namespace velmora
