#pragma once
// Values of the dump files: trimmed lines, strict integers, numbers written
// with a point, and texts brought to UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Without leading and trailing blanks, tabs and control characters.
std::string_view TrimDumpValue(std::string_view text);

// A whole (trimmed) line that is an integer with an optional sign and at most
// 18 digits; nullopt for anything else.
std::optional<std::int64_t> ParseDumpInteger(std::string_view text);
// As ParseDumpInteger, limited to 32 bits.
std::optional<std::int32_t> ParseDumpInt32(std::string_view text);

// A number written with '.' as the decimal separator (an exponent allowed);
// other text is read tolerantly (ParseNumber), 0 when it holds no number.
double ParseDumpReal(std::string_view text);

// A plain decimal "[-]digits[.digits]" of at most 15 digits at the start of
// `text`, and in `used` the characters it takes: the digits as an exact
// integer divided by an exact power of ten, which rounds once, as a correct
// conversion does (Clinger's fast path). nullopt for any other start.
std::optional<double> PlainDecimalPrefix(std::string_view text, std::size_t& used);

// A text value as UTF-8: kept when it is valid UTF-8, else read as Windows-1250.
std::string DumpText(std::string_view text);

}  // namespace velmora
