/*
 * Global corrections apply when either system name passes both Names1965System and
 * IsBuiltInSystem.
 */
#include "session/GlobalCorrections.h"

#include "systems/BuiltInSystems.h"

namespace velmora {
namespace {

bool Is1965BuiltIn(const std::string& name) {
  return Names1965System(name) && IsBuiltInSystem(name);
}

}  // namespace

bool GlobalCorrectionsApply(const std::string& sourceName, const std::string& targetName) {
  return Is1965BuiltIn(sourceName) || Is1965BuiltIn(targetName);
}

}  // namespace velmora
