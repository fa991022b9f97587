#pragma once
// Errors raised by the complex and matrix arithmetic: dimension mismatches,
// inversion of a non-square matrix, division by a zero complex number.
#include <stdexcept>
#include <string>

namespace velmora {

// A matrix operation whose operands do not fit ("Matrix Not Square." and the
// product dimension messages).
class MathError : public std::domain_error {
 public:
  explicit MathError(const std::string& what) : std::domain_error(what) {}
};

// Division by 0 + 0i.
class ComplexDivisionByZero : public MathError {
 public:
  explicit ComplexDivisionByZero(const std::string& what) : MathError(what) {}
};

}  // namespace velmora
