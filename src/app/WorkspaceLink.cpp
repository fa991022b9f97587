#include "app/WorkspaceLink.h"

#include "controlpoints/ControlPointFit.h"
#include "controlpoints/ControlPointTable.h"
#include "controlpoints/ZmGridModel.h"
#include "session/TableControlPoints.h"
#include "systems/Catalogue.h"
#include "systems/Engine.h"

namespace velmora {

WorkspaceLink::WorkspaceLink(UserDialogs& dialogs)
    : catalogue_(std::make_unique<Catalogue>(&dialogs)),
      engine_(std::make_unique<TransformationEngine>(*catalogue_, dialogs)),
      session_(std::make_unique<TransformationSession>(*engine_, *catalogue_, dialogs)),
      table_(std::make_unique<ZmGridModel>(MakeCalGrd())),
      fit_(std::make_unique<ControlPointFit>()),
      controlPoints_(std::make_unique<TableControlPoints>(*table_, *fit_)) {
  session_->SetControlPoints(controlPoints_.get());
}

WorkspaceLink::~WorkspaceLink() = default;

void WorkspaceLink::SetDialogs(UserDialogs& dialogs) {
  catalogue_->SetDialogs(&dialogs);
  engine_->SetDialogs(dialogs);
  session_->SetDialogs(dialogs);
}

void WorkspaceLink::UseCatalogueFile(const std::string& path) {
  catalogue_->UseCatalogueFile(path);
}

SystemListResult WorkspaceLink::ListSystems() {
  SystemListResult result;
  result.found = catalogue_->FindCatalogueFolder();
  if (!result.found) return result;
  if (!catalogue_->ReadLines()) {
    result.error = MessageWithData{"ProjectionsMsg3", catalogue_->CatalogueFilePath()};
    return result;
  }
  result.names = catalogue_->ListSystemNames();
  return result;
}

bool WorkspaceLink::Prepare(const TransformationSettings& settings) {
  ++preparations_;
  return session_->PrepareTransformation(settings);
}

TransformedPoint WorkspaceLink::TransformPoint(double x, double y) {
  return session_->TransformPoint(x, y);
}

bool WorkspaceLink::ResultInDegrees() const { return session_->ResultInDegrees(); }
int WorkspaceLink::ResultDecimals() const { return session_->ResultDecimals(); }
bool WorkspaceLink::IsPrepared() const { return session_->IsPrepared(); }

}  // namespace velmora
