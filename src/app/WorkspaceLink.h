#pragma once
// The desktop program's one way to its workspace (the catalogue, the engine,
// the control-point table with its fit, and the session that prepares and
// transforms). The window reaches nothing of these but through this class.
#include <optional>
#include <string>
#include <vector>

#include "common/PointTransform.h"
#include "session/TransformationSession.h"
#include "session/Workspace.h"

namespace velmora {

// A keyed message and the text that takes its "%s".
struct MessageWithData {
  std::string key;
  std::string data;
};

// What a refill of the system lists found.
struct SystemListResult {
  bool found = false;              // a catalogue was found (else its error has been shown)
  std::vector<std::string> names;  // the listed systems, in file order
  std::optional<MessageWithData> error;  // the catalogue exists but cannot be read
  std::vector<std::string> warnings;     // lines not read as meant, with file and line
};

class WorkspaceLink {
 public:
  explicit WorkspaceLink(Workspace& workspace) : workspace_(workspace) {}
  WorkspaceLink(const WorkspaceLink&) = delete;
  WorkspaceLink& operator=(const WorkspaceLink&) = delete;

  Workspace& GetWorkspace() { return workspace_; }
  // Uses this catalogue file instead of searching for proj.txt (empty: search).
  void UseCatalogueFile(const std::string& path);

  SystemListResult ListSystems();

  // PrepareTransformation; it shows its own errors. True when prepared.
  bool Prepare(const TransformationSettings& settings);
  TransformedPoint TransformPoint(double x, double y);
  bool ResultInDegrees() const;
  int ResultDecimals() const;
  bool IsPrepared() const;
  // How many preparations were run (successful or not).
  int PreparationCount() const { return preparations_; }

  ZmGridModel& Table() { return workspace_.ControlPointTable(); }
  TransformationSession& Session() { return workspace_.Session(); }

 private:
  Workspace& workspace_;
  int preparations_ = 0;
};

}  // namespace velmora
