/*
 * Parses a catalogue entry's options string. FindOptionValue walks the ';'-separated items, trims
 * blanks and returns the text after the first exact "name=". ReadKor65Zone turns that value into a
 * non-negative whole number.
 */
#include "systems/EngineOptions.h"

#include <charconv>

namespace velmora {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr char kItemSeparator = ';';

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  // An item made only of blanks becomes empty and matches nothing.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> FindOptionValue(std::string_view options, std::string_view name) {
  while (!options.empty()) {
    const auto end = options.find(kItemSeparator);
    const std::string_view item = Trim(options.substr(0, end));
    // The size check keeps item[name.size()] in range. The name must be followed directly by '=',
    // so "kor65 = 3" and "kor65x=3" do not match. "kor65= 3" does, and gives " 3".
    if (item.size() > name.size() && item.substr(0, name.size()) == name &&
        item[name.size()] == '=') {
      return std::string(item.substr(name.size() + 1));
    }
    // The last item has no separator after it.
    if (end == std::string_view::npos) break;
    options.remove_prefix(end + 1);
  }
  return std::nullopt;
}

int ReadKor65Zone(std::string_view options) {
  const auto value = FindOptionValue(options, kKor65Option);
  if (!value) return 0;
  const std::string_view text = Trim(*value);
  int zone = 0;
  // The whole trimmed text must be digits: "3a" and "+3" give 0, "-1" parses but is rejected. A
  // zone above 5 is returned as it is.
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), zone);
  if (error != std::errc() || rest != text.data() + text.size() || zone < 0) return 0;
  return zone;
}

}  // namespace velmora
