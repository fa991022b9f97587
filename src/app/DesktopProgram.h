#pragma once
// The desktop program put together: the dialogs, the link to the
// transformation set-up, the main window, the wait dialog and the point
// service. main() makes one; so do the end-to-end tests.
#include <memory>

#include "app/QtUserDialogs.h"
#include "app/TDalveroFrm.h"
#include "app/TWaitFrm.h"
#include "app/WorkspaceLink.h"

namespace velmora {

class PointService;
class PointServiceThread;
class VelmoraApplication;

class DesktopProgram {
 public:
  // Chooses the language and builds the window (not shown yet).
  explicit DesktopProgram(VelmoraApplication* application = nullptr);
  ~DesktopProgram();

  TDalveroFrm& Window() { return *window_; }
  QtUserDialogs& Dialogs() { return dialogs_; }
  WorkspaceLink& Link() { return link_; }
  PointService* Service();

  // Starts the point service under `name` (default: velmora-points-<user>)
  // on a thread of its own; false (with the reason on standard error) when
  // the name is taken by another running program.
  bool StartPointService(const QString& name = {});

 private:
  QtUserDialogs dialogs_;
  Workspace workspace_;
  WorkspaceLink link_;
  std::unique_ptr<TDalveroFrm> window_;
  std::unique_ptr<QtWaitDialog> wait_;
  std::unique_ptr<PointServiceThread> service_;
  VelmoraApplication* application_;
};

}  // namespace velmora
