#pragma once
// Complex numbers of the matrix arithmetic and of the local corrections.
#include <string>

namespace velmora {

struct Tcomplex {
  double re = 0;
  double im = 0;
};

Tcomplex Add(const Tcomplex& a, const Tcomplex& b);
Tcomplex Subtract(const Tcomplex& a, const Tcomplex& b);
Tcomplex Multiply(const Tcomplex& a, const Tcomplex& b);
// Throws ComplexDivisionByZero ("Evaluting Can't Complete Because Descriminant
// of <b> Equal Zero") when b is 0 + 0i.
Tcomplex Divide(const Tcomplex& a, const Tcomplex& b);
Tcomplex Negate(const Tcomplex& a);
// True when both parts are exactly 0.
bool IsZero(const Tcomplex& a);
// "1.5+2i", "-3i", "4", "0": real part (left out when 0), "+" before a positive
// imaginary part that follows a real part, imaginary part with "i" (left out when 0).
std::string AsText(const Tcomplex& a);

}  // namespace velmora
