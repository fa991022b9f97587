#pragma once
// Tolerant number reading and locale-free fixed-point writing. Every number a
// user, a file or the catalogue supplies is read with ParseNumber; every number
// the program writes goes through FormatFixed or FormatRounded (always a point).
#include <string>
#include <string_view>

namespace velmora {

// Reads a number from free text: "." and "," are both decimal marks (the first
// one is the decimal point, later ones are dropped), every character other than
// digits, ",", ".", "-", "E", "e" is removed, leading "E"/"e" are dropped. Text
// without digits gives 0. Never throws; text that is still not a number after
// the clean-up gives the value of its longest readable prefix (or 0).
long double ParseNumber(std::string_view text);

// Fixed-point text with exactly `decimals` digits after a ".", no thousands
// separators, "-" for negative values; a result that reads as zero has no "-".
// Non-finite values are written as "nan", "inf" or "-inf".
std::string FormatFixed(int decimals, double value);

// Rounds half to even at `decimals` places (0..20), then formats as FormatFixed.
// A value whose scaled magnitude is too large to round is left unrounded.
// Throws std::invalid_argument for decimals outside 0..20.
std::string FormatRounded(int decimals, double value);

// Replaces every occurrence of `searched`, left to right, case-sensitively. The
// replacement may be empty and may itself contain the searched text.
std::string ReplaceAll(std::string_view text, std::string_view searched,
                       std::string_view replacement);

}  // namespace velmora
