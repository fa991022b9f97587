/*
 * Passes the window's requests on to the workspace: catalogue lookups, counted preparations, and
 * point transforms through the session.
 */
#include "app/WorkspaceLink.h"

#include "systems/Catalogue.h"

namespace velmora {

void WorkspaceLink::UseCatalogueFile(const std::string& path) {
  workspace_.SystemCatalogue().UseCatalogueFile(path);
}

SystemListResult WorkspaceLink::ListSystems() {
  Catalogue& catalogue = workspace_.SystemCatalogue();
  SystemListResult result;
  result.found = catalogue.FindCatalogueFolder();
  // Without a catalogue folder, found stays false and nothing else is filled.
  if (!result.found) return result;
  const CatalogueSnapshot snapshot = catalogue.ReadSnapshot();
  if (!snapshot.IsRead()) {
    // An unreadable catalogue gives the ProjectionsMsg3 message, with the catalogue file path as
    // its data, and no names.
    result.error = MessageWithData{"ProjectionsMsg3", catalogue.CatalogueFilePath()};
    return result;
  }
  result.names = snapshot.ListSystemNames();
  for (const CatalogueWarning& warning : snapshot.Warnings()) result.warnings.push_back(warning.text);
  return result;
}

bool WorkspaceLink::Prepare(const TransformationSettings& settings) {
  // The count goes up before the call, so failed preparations are counted too.
  ++preparations_;
  return workspace_.Prepare(settings);
}

TransformedPoint WorkspaceLink::TransformPoint(double x, double y) {
  return workspace_.Session().TransformPoint(x, y);
}

bool WorkspaceLink::ResultInDegrees() const { return workspace_.Session().ResultInDegrees(); }
int WorkspaceLink::ResultDecimals() const { return workspace_.Session().ResultDecimals(); }
bool WorkspaceLink::IsPrepared() const { return workspace_.Session().IsPrepared(); }

}  // namespace velmora
