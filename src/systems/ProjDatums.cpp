/*
 * Rewrites a blank-separated PROJ definition by looking up its first +datum item in a fixed table
 * of classic datums. When the name is found, that item is dropped and the table's ellipsoid and
 * +towgs84 items are appended at the end. Each is added only if the definition does not already
 * give it.
 */
#include "systems/ProjDatums.h"

#include <array>
#include <sstream>
#include <string_view>
#include <vector>

namespace velmora {
namespace {

// One table row: the name as written after "+datum=", the PROJ ellipsoid name, and the +towgs84
// parameter list.
struct ClassicDatum {
  const char* name;
  const char* ellipsoid;
  const char* towgs84;
};

// The datum table of the classic PROJ 4 library (pj_datums.c), the entries
// defined by +towgs84. NAD27 (defined by grids) is left to PROJ itself.
constexpr std::array kClassicDatums = {
    ClassicDatum{"WGS84", "WGS84", "0,0,0"},
    ClassicDatum{"GGRS87", "GRS80", "-199.87,74.79,246.62"},
    ClassicDatum{"NAD83", "GRS80", "0,0,0"},
    ClassicDatum{"potsdam", "bessel", "598.1,73.7,418.2,0.202,0.045,-2.455,6.7"},
    ClassicDatum{"carthage", "clrk80ign", "-263.0,6.0,431.0"},
    ClassicDatum{"hermannskogel", "bessel", "577.326,90.129,463.919,5.137,1.474,5.297,2.4232"},
    ClassicDatum{"ire65", "mod_airy", "482.530,-130.596,564.557,-1.042,-0.214,-0.631,8.15"},
    ClassicDatum{"nzgd49", "intl", "59.47,-5.04,187.44,0.47,-0.1,1.024,-4.5993"},
    ClassicDatum{"OSGB36", "airy", "446.448,-125.157,542.060,0.1502,0.2470,0.8421,-20.4894"},
};

// Splits on any run of whitespace, so a rewritten definition comes back joined with single spaces.
std::vector<std::string> SplitBlanks(const std::string& text) {
  std::vector<std::string> items;
  std::istringstream stream(text);
  std::string item;
  while (stream >> item) items.push_back(item);
  return items;
}

// The parameter's key: "+datum=potsdam" -> "datum", "+no_defs" -> "no_defs".
std::string_view KeyOf(std::string_view item) {
  if (!item.empty() && item.front() == '+') item.remove_prefix(1);
  return item.substr(0, item.find('='));
}

bool HasKey(const std::vector<std::string>& items, std::string_view key) {
  for (const auto& item : items) {
    if (KeyOf(item) == key) return true;
  }
  return false;
}

}  // namespace

std::string ExpandClassicDatum(const std::string& definition) {
  const std::vector<std::string> items = SplitBlanks(definition);
  const ClassicDatum* found = nullptr;
  std::size_t datumIndex = 0;
  // Only the first datum item is examined: the loop ends once its name matches a row, and a first
  // datum name missing from the table returns the text unchanged.
  for (std::size_t i = 0; i < items.size() && !found; ++i) {
    if (KeyOf(items[i]) != "datum") continue;
    const std::string_view item = items[i];
    // Without an '=' in the item, find gives npos and npos + 1 wraps to 0, so the name is the
    // whole item and matches no row.
    const std::string_view name = item.substr(item.find('=') + 1);
    for (const auto& datum : kClassicDatums) {
      if (name == datum.name) {
        found = &datum;
        datumIndex = i;
      }
    }
    if (!found) return definition;
  }
  if (!found) return definition;

  std::string result;
  // For example, "+proj=longlat +datum=potsdam +no_defs" becomes "+proj=longlat +no_defs
  // +ellps=bessel +towgs84=598.1,73.7,418.2,0.202,0.045,-2.455,6.7".
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i == datumIndex) continue;
    if (!result.empty()) result += ' ';
    result += items[i];
  }
  // The key tests run over the original items; the dropped item has the key "datum" and matches
  // none of them.
  if (!HasKey(items, "ellps") && !HasKey(items, "a") && !HasKey(items, "R")) {
    result += std::string(" +ellps=") + found->ellipsoid;
  }
  if (!HasKey(items, "towgs84") && !HasKey(items, "nadgrids")) {
    result += std::string(" +towgs84=") + found->towgs84;
  }
  return result;
}

}  // namespace velmora
