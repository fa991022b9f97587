/*
 * Splits a line in one pass. A double quote toggles quoting and is dropped; quoted bytes are kept
 * unless QuotesIgnored is set, and each unquoted separator closes the current field. Runs of
 * separators give one break because empty fields are dropped unless KeepEmptyFields is set.
 */
#include "common/Fields.h"

namespace velmora {
namespace {

constexpr unsigned char kLastControlSeparator = 30;  // code 31 is an ordinary character
constexpr unsigned char kLastLowChar = 124;          // "|" and below

bool IsSeparator(unsigned char c, unsigned flags) {
  if (c <= kLastControlSeparator) return true;
  if (c == '|') return true;
  if (c == ' ' && !(flags & SpaceIsText)) return true;
  if (c > kLastLowChar && (flags & HighCharsSeparate)) return true;
  return false;
}

}  // namespace

std::vector<std::string> SplitFields(std::string_view line, unsigned flags, int highestIndex) {
  std::vector<std::string> fields;
  std::string current;
  bool quoted = false;
  for (char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted && !(flags & QuotesIgnored)) {
      current += ch;
      continue;
    }
    if (!IsSeparator(c, flags)) {
      current += ch;
      continue;
    }
    if (!current.empty() || (flags & KeepEmptyFields)) {
      fields.push_back(std::move(current));
      current.clear();
      // Splitting stops once highestIndex + 1 fields exist; with kMaxFieldIndex 1000 that is at
      // most 1001, the cap of FieldCount.
      if (static_cast<int>(fields.size()) > highestIndex) return fields;
    }
  }
  // The last field needs no separator after it; an empty trailing field is dropped even with
  // KeepEmptyFields, so "a|" gives one field.
  if (!current.empty()) fields.push_back(std::move(current));
  return fields;
}

std::string GetField(std::string_view line, unsigned flags, int n) {
  if (n < 1) return {};
  const auto fields = SplitFields(line, flags, kMaxFieldIndex);
  if (n > static_cast<int>(fields.size())) return {};
  return fields[static_cast<std::size_t>(n) - 1];
}

int FieldCount(std::string_view line, unsigned flags) {
  return static_cast<int>(SplitFields(line, flags, kMaxFieldIndex).size());
}

}  // namespace velmora
