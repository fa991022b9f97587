#pragma once
// The text that describes a prepared transformation between systems. It is
// shown by "Oblicz parametry transformacji" and put in front of the
// confirmation questions of the batch commands.
#include <string>

namespace velmora {

// Lines are separated by a single carriage return.
inline constexpr const char* kSummaryLineBreak = "\r";
inline constexpr const char* kSummarySourceLabel = "Układ pierwotny: ";
inline constexpr const char* kSummaryTargetLabel = "Układ wtórny: ";
inline constexpr const char* kSummaryGlobalCorrections = "Korekty globalne";

// "Układ pierwotny: <source>" CR "Układ wtórny: <target>", then CR
// "Korekty globalne" when that box is ticked.
std::string SystemsSummary(const std::string& sourceName, const std::string& targetName,
                           bool globalCorrections);

}  // namespace velmora
