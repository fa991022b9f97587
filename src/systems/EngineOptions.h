#pragma once
// The options field of a catalogue entry (field 8): "name=value" items
// separated by ";". The engine reads two of them: "localtrans" (a local
// correction, see LocalCorrection.h) and "kor65" (a 1965 zone whose
// correction polynomials apply to the system's coordinates).
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kLocalTransOption = "localtrans";
inline constexpr std::string_view kKor65Option = "kor65";

// The value of the first item whose name is exactly `name` (case-sensitive,
// blanks around the item ignored); the value runs to the next ";" or the end.
std::optional<std::string> FindOptionValue(std::string_view options, std::string_view name);

// The "kor65" zone: the value as a whole number, 0 when the option is missing,
// is not a whole number, or is negative.
int ReadKor65Zone(std::string_view options);

}  // namespace velmora
