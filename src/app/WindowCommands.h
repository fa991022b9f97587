#pragma once
// Commands of the main window whose work belongs to other subsystems (task
// files, the CAD link, picking, the point database, the update check, the
// systems dialog, the batch runs). Each subsystem installs its handler here;
// a command without one tells the user that the function is not available.
#include <functional>
#include <map>
#include <string>

namespace velmora {

class UserDialogs;

enum class WindowCommand {
  NewTask, OpenTask, SaveTask, SaveTaskAs,
  RecognizeSystem, ManageSystems, TransformClipboard, CadSettings, CheckForUpdates,
  PickPoint, PickDatabasePoint, ZoomToPoint, FindNearestPoint, ComputeParameters,
  MarkByRectangle, AttachPointDatabase, ShowPointDatabase, PointsFromLines,
  CalculatorPickPoint, CalculatorZoomToPoint,
  ImportCsv, ExportCsv,
  TransformCadNow, TransformFilesNow,
};

inline constexpr const char* kNotAvailableKey = "NotAvailableMsg";

class WindowCommands {
 public:
  // A handler returns true when it changed something the window shows (the
  // systems dialog: the catalogue; task files: the set-up).
  using Handler = std::function<bool()>;

  void Set(WindowCommand command, Handler handler) { handlers_[command] = std::move(handler); }
  bool Has(WindowCommand command) const { return handlers_.count(command) != 0; }

  // Runs the command's handler; without one shows the message kNotAvailableKey and
  // returns false.
  bool Run(WindowCommand command, UserDialogs& dialogs) const;

 private:
  std::map<WindowCommand, Handler> handlers_;
};

}  // namespace velmora
