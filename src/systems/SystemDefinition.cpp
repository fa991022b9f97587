/*
 * Resolves the source and target systems of one preparation from a single catalogue reading.
 * ResolveSystems reads both definitions together, then ResolveEnd fills each end the same way from
 * its name, PROJ text and options, and adds the catalogue's extent for that name.
 */
#include "systems/SystemDefinition.h"

#include "systems/EngineOptions.h"

namespace velmora {
namespace {

void ResolveEnd(const CatalogueSnapshot& catalogue, const std::string& name,
                const std::string& definition, const std::string& options,
                SystemDefinition& out) {
  out.name = name;
  out.builtIn = IsBuiltInSystem(name);
  // Built-in parameters are loaded only for built-in names, because && skips LoadBuiltInSystem
  // otherwise; a failed load leaves builtInKnown false.
  out.builtInKnown = out.builtIn && LoadBuiltInSystem(name, false, out.builtInParameters);
  // Order matters: the fixed Google text is set first and a non-empty catalogue definition then
  // replaces it, so the fixed text stays only when the catalogue gives none.
  if (name == kGoogleProjectionName) out.projDefinition = kGoogleProjectionDefinition;
  if (!definition.empty()) out.projDefinition = definition;
  out.options = options;
  // Both corrections come from the same option text; without the option both keep their defaults.
  if (const auto text = FindOptionValue(options, kLocalTransOption)) {
    ParseLocalCorrection(*text, LocalCorrectionEnd::Source, out.localAsSource);
    ParseLocalCorrection(*text, LocalCorrectionEnd::Target, out.localAsTarget);
  }
  out.kor65Zone = ReadKor65Zone(options);
  out.extent = catalogue.GetSystemExtent(name);
}

}  // namespace

ResolvedSystems ResolveSystems(const CatalogueSnapshot& catalogue, const std::string& sourceName,
                               const std::string& targetName) {
  ResolvedSystems systems;
  // Any state other than NoCatalogue counts as found, whatever the reading then yields.
  systems.catalogueFound = catalogue.GetState() != CatalogueSnapshot::State::NoCatalogue;
  const SystemDefinitions read = catalogue.ReadSystemDefinitions(sourceName, targetName);
  ResolveEnd(catalogue, sourceName, read.sourceDefinition, read.sourceOptions, systems.source);
  ResolveEnd(catalogue, targetName, read.targetDefinition, read.targetOptions, systems.target);
  return systems;
}

}  // namespace velmora
