/*
 * Arithmetic and text output for Tcomplex; Divide throws ComplexDivisionByZero only when the
 * divisor is exactly 0 + 0i.
 */
#include "controlpoints/Complex.h"

#include "controlpoints/GeneralFormat.h"
#include "controlpoints/MathErrors.h"

namespace velmora {

Tcomplex Add(const Tcomplex& a, const Tcomplex& b) { return {a.re + b.re, a.im + b.im}; }

Tcomplex Subtract(const Tcomplex& a, const Tcomplex& b) { return {a.re - b.re, a.im - b.im}; }

Tcomplex Multiply(const Tcomplex& a, const Tcomplex& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + b.re * a.im};
}

// Divides by multiplying by the conjugate of b: (1+2i)/(3+4i) has denominator 25 and gives 11/25 +
// (2/25)i = 0.44 + 0.08i.
Tcomplex Divide(const Tcomplex& a, const Tcomplex& b) {
  const double denominator = b.re * b.re + b.im * b.im;
  if (denominator == 0) {
    throw ComplexDivisionByZero("Evaluting Can't Complete Because Descriminant of " +
                                AsText(b) + " Equal Zero");
  }
  return {(a.re * b.re + a.im * b.im) / denominator, (a.im * b.re - a.re * b.im) / denominator};
}

Tcomplex Negate(const Tcomplex& a) { return {-a.re, -a.im}; }

bool IsZero(const Tcomplex& a) { return a.re == 0 && a.im == 0; }

std::string AsText(const Tcomplex& a) {
  if (IsZero(a)) return "0";
  std::string text;
  // A negative imaginary part gets its minus from FormatGeneral, so {0, -3} gives "-3i" with no
  // "+".
  if (a.re != 0) text = FormatGeneral(a.re);
  if (a.im != 0) {
    if (a.im > 0 && !text.empty()) text += "+";
    text += FormatGeneral(a.im) + "i";
  }
  return text;
}

}  // namespace velmora
