/*
 * Joins an element's attached-data values, skipping the application name; for the pairs
 * application, keys and values alternate into "key=value;key=value".
 */
#include "drawing/XDataValues.h"

namespace velmora {

std::string JoinXDataValues(std::string_view appName, const std::vector<std::string>& values) {
  std::string text;
  if (appName != kPairsApplication) {
    for (std::size_t i = 1; i < values.size(); ++i) text += values[i];
    return text;
  }
  bool key = true;
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (values[i] == "{" || values[i] == "}") continue;
    text += key ? ';' : '=';
    text += values[i];
    key = !key;
  }
  // Removes the ';' put before the first key: values "a", "b" build ";a=b", returned as "a=b".
  if (!text.empty()) text.erase(0, 1);
  return text;
}

}  // namespace velmora
