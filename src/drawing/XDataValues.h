#pragma once
// The program's attached data of an element, as the AutoCAD-family object
// model hands it out: the values of the data's items, the application name first.
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The program's own application name of attached data.
inline constexpr std::string_view kXDataApplication = "ZELMAT";
// The application whose data are pairs of key and value between "{" and "}".
inline constexpr std::string_view kPairsApplication = "MSG40";

// The text of attached data: the values after the application name joined; of
// application MSG40 the values other than "{" and "}" as "key=value;key=value".
std::string JoinXDataValues(std::string_view appName, const std::vector<std::string>& values);

}  // namespace velmora
