#pragma once
// Everything one set-up of the program works with: the catalogue, the 1965
// correction tables, the engine, the control-point table and its fit, the
// transformation session and the file list. Each program's main() makes one
// and hands it on by reference; two workspaces share nothing, so a process may
// hold several side by side.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Cancellation.h"
#include "common/UserDialogs.h"
#include "controlpoints/ControlPointFit.h"
#include "controlpoints/ZmGridModel.h"
#include "files/FileBatch.h"
#include "files/FileRunControl.h"
#include "session/ServedTransformation.h"
#include "session/TableControlPoints.h"
#include "session/TransformationSession.h"
#include "systems/Catalogue.h"
#include "systems/Corrections1965.h"
#include "systems/Engine.h"

namespace velmora {

// Messages of the set-up (the CLI shows them when a name or a file is wrong).
std::string UnknownSystemText(const std::string& name, const std::string& catalogueFile);
std::string MissingControlPointsText(const std::string& file);
std::string UnreadableControlPointsText(const std::string& file);

class Workspace {
 public:
  // `dialogs` shows every message and question of this workspace.
  explicit Workspace(UserDialogs& dialogs);
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  UserDialogs& Dialogs() const { return *dialogs_; }
  Catalogue& SystemCatalogue() { return catalogue_; }
  CorrectionTableSet& Corrections() { return corrections_; }
  TransformationEngine& Engine() { return engine_; }
  ZmGridModel& ControlPointTable() { return table_; }
  ControlPointFit& Fit() { return fit_; }
  TransformationSession& Session() { return session_; }
  const TransformationSession& Session() const { return session_; }

  // True when the catalogue lists both names (one reading); otherwise shows
  // which name it lacks.
  bool CheckSystemNames(const std::string& sourceName, const std::string& targetName);

  // Replaces the control-point table's rows by a CSV export (the first line a
  // header, as "Import CSV..."); shows why it cannot.
  bool LoadControlPoints(const std::string& csvFile);

  // Opens a task file as the main window does: the control-point table takes
  // the stored table and `settings` the stored set-up. In the between-systems
  // mode both stored systems must be listed in the catalogue (the warning
  // names those that are not; `catalogueReady`, when given, is asked first
  // and ends the load when false). Shows why the task cannot be used.
  bool LoadTask(const std::string& taskFile, TransformationSettings& settings,
                const std::function<bool()>& catalogueReady = {});

  // PrepareTransformation of the session; "Korekty globalne" only counts where
  // it applies, as on the main window.
  bool Prepare(const TransformationSettings& settings);

  // The preparation the point service answers with, from its own thread.
  // After StartServing every Prepare hands it a frozen copy.
  ServedTransformation& Served() { return served_; }
  void StartServing();

  // The file list ("Lista plików") and its run with `settings`, through this
  // workspace's dialogs; `onProgress` follows each file, Cancellation() stops
  // the run (the file being done is left as it was).
  std::vector<FileListEntry>& FileList() { return fileList_; }
  BatchOutcome RunFileList(const TransformationSettings& settings, const BatchOptions& options,
                           const FileStatusCallback& onStatus = {},
                           std::function<void(const FileRunProgress&)> onProgress = {});

  // The questions of a run of the file list with `settings` (it prepares
  // first): true when the files are to be transformed. A front end then works
  // the list through with a frozen copy of the session (TransformFileBatch)
  // and closes with ReportFileBatch.
  bool ConfirmFileListRun(const TransformationSettings& settings);

  // The request to stop the running file work (a Cancel button, Ctrl+C).
  CancellationToken& Cancellation() { return cancel_; }
  // A run control that stops on Cancellation() and reports to `onProgress`.
  FileRunControl RunControl(std::function<void(const FileRunProgress&)> onProgress = {}) const;

 private:
  UserDialogs* dialogs_;
  Catalogue catalogue_;
  CorrectionTableSet corrections_;
  TransformationEngine engine_;
  ZmGridModel table_;
  ControlPointFit fit_;
  TableControlPoints controlPoints_;
  TransformationSession session_;
  std::vector<FileListEntry> fileList_;
  CancellationToken cancel_;
  ServedTransformation served_;
  bool serving_ = false;
};

}  // namespace velmora
