#pragma once
// Splitting of text lines into fields: blanks, control characters and "|"
// separate fields, runs of separators count as one, double quotes group.
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum FieldFlags : unsigned {
  SpaceIsText = 1,        // a blank belongs to the field
  HighCharsSeparate = 2,  // every byte above 124 separates fields
  KeepEmptyFields = 4,    // a separator always closes a field, even an empty one
  QuotesIgnored = 8,      // quotes are dropped but do not protect separators
};

// The most fields GetField and FieldCount look at (highest index 1000).
inline constexpr int kMaxFieldIndex = 1000;

// Splits `line`; stops once more than `highestIndex` fields are closed.
// Field 1 is fields[0].
std::vector<std::string> SplitFields(std::string_view line, unsigned flags, int highestIndex);

// Field n (1-based), or empty text when the line has fewer fields.
std::string GetField(std::string_view line, unsigned flags, int n);

// The number of fields (at most kMaxFieldIndex + 1).
int FieldCount(std::string_view line, unsigned flags);

}  // namespace velmora
