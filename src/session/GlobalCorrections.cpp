#include "session/GlobalCorrections.h"

#include "systems/Catalogue.h"

namespace velmora {
namespace {

constexpr const char* k1965Marker = "1965";

bool Is1965BuiltIn(const std::string& name) {
  return name.find(k1965Marker) != std::string::npos && IsBuiltInSystem(name);
}

}  // namespace

bool GlobalCorrectionsApply(const std::string& sourceName, const std::string& targetName) {
  return Is1965BuiltIn(sourceName) || Is1965BuiltIn(targetName);
}

}  // namespace velmora
