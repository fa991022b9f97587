/*
 * Turns a double into general text. std::to_chars rounds the value to 15 significant digits in
 * scientific form. The digit string and exponent are then taken from that text and rebuilt as
 * either exponent or fixed notation. NaN, the infinities and zero return fixed strings before any
 * of this.
 */
#include "controlpoints/GeneralFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace velmora {
namespace {

// Exponent notation is used below this decimal exponent (0.0001 stays fixed).
constexpr int kSmallestFixedExponent = -4;

}  // namespace

std::string FormatGeneral(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  // Round to 15 significant digits first: "d.dddddddddddddde±x".
  char buffer[64];
  // Precision 14 after the point gives 15 significant digits in total.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, kGeneralFormatDigits - 1);
  std::string text(buffer, result.ptr);
  const auto ePos = text.find('e');
  const int exponent = std::atoi(text.c_str() + ePos + 1);
  const bool negative = text[0] == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < ePos; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  // Exponent notation is used outside −4..14. For example, 1e15 has digits "1" and exponent 15,
  // which gives "1E+15".
  if (exponent < kSmallestFixedExponent || exponent >= kGeneralFormatDigits) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "E-" : "E+";
    out += std::to_string(std::abs(exponent));
    return out;
  }
  if (exponent < 0) {
    // For example, 0.001 has exponent −3 and digits "1", which gives "0." + "00" + "1".
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    return out;
  }
  const size_t integerDigits = static_cast<size_t>(exponent) + 1;
  // Missing integer places are padded with zeros. For example, 1200 has digits "12" and exponent
  // 3, so integerDigits is 4 and the result is "1200".
  if (digits.size() <= integerDigits) {
    out += digits + std::string(integerDigits - digits.size(), '0');
  } else {
    out += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
  }
  return out;
}

}  // namespace velmora
