#pragma once
// A coordinate system as one preparation uses it, resolved once from its name:
// built-in parameters or the catalogue's PROJ text, the catalogue extent, the
// local correction of either end and the 1965 zone of its options.
#include <string>

#include "systems/BuiltInSystems.h"
#include "systems/Catalogue.h"
#include "systems/LocalCorrection.h"

namespace velmora {

struct SystemDefinition {
  std::string name;
  bool builtIn = false;                 // IsBuiltInSystem(name)
  bool builtInKnown = false;            // builtInParameters hold the system
  BuiltInParameters builtInParameters;  // without the 1965 corrections (the engine adds them)
  std::string projDefinition;           // field 7; fixed for "Google Projection" when missing
  std::string options;                  // field 8 of the same line
  LocalCorrection localAsSource;        // "localtrans" when the system is the source
  LocalCorrection localAsTarget;        // ... and when it is the target
  int kor65Zone = 0;                    // "kor65"
  SystemExtent extent;                  // fields 2-5 of the first line of the name
};

// Both ends of a preparation, resolved from one reading of the catalogue.
struct ResolvedSystems {
  SystemDefinition source;
  SystemDefinition target;
  bool catalogueFound = false;  // the catalogue file was found (read or not)
};

ResolvedSystems ResolveSystems(const CatalogueSnapshot& catalogue, const std::string& sourceName,
                               const std::string& targetName);

}  // namespace velmora
