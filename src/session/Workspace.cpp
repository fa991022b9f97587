/*
 * Builds one workspace from a set of members that refer to each other, and routes every
 * preparation through Prepare. Prepare filters the global-corrections flag and, once serving has
 * started, publishes a frozen copy to the point service. The file-list run uses a batch adapter
 * that prepares through this workspace, and it shares the workspace's cancellation token, which is
 * reset at the start of each run.
 */
#include "session/Workspace.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/Messages.h"
#include "common/Numbers.h"
#include "controlpoints/ControlPointTable.h"
#include "session/GlobalCorrections.h"
#include "session/TaskSetUp.h"

namespace velmora {
namespace {

// The file list's view of the workspace's session with fixed settings.
class WorkspaceBatch : public BatchTransformation {
 public:
  WorkspaceBatch(Workspace& workspace, const TransformationSettings& settings)
      : workspace_(workspace), settings_(settings) {}
  // Each Prepare goes back through Workspace::Prepare, so a batch gets the same corrections filter
  // and service publishing as any other preparation.
  bool Prepare() override { return workspace_.Prepare(settings_); }
  std::string Summary() const override { return workspace_.Session().Summary(); }
  // This is the live session, not a frozen copy, so a later Prepare changes what it transforms.
  PointTransform& Points() override { return workspace_.Session(); }

 private:
  Workspace& workspace_;
  // Held as a copy, so the batch keeps its settings whatever happens to the caller's object.
  TransformationSettings settings_;
};

}  // namespace

std::string UnknownSystemText(const std::string& name, const std::string& catalogueFile) {
  return "Układu współrzędnych \"" + name +
         "\" nie ma w pliku definicji układów współrzędnych: " + catalogueFile;
}

std::string MissingControlPointsText(const std::string& file) {
  return "Nie znaleziono pliku punktów dostosowania: " + file;
}

std::string UnreadableControlPointsText(const std::string& file) {
  return "Nie można odczytać pliku punktów dostosowania: " + file;
}

// Members are built in declaration order, so corrections_ exists before engine_ takes it, and
// table_ and fit_ exist before controlPoints_; reordering the header's fields would hand over
// unbuilt objects.
Workspace::Workspace(UserDialogs& dialogs)
    : dialogs_(&dialogs),
      catalogue_(&dialogs),
      engine_(corrections_),
      table_(MakeCalGrd()),
      controlPoints_(table_, fit_),
      session_(engine_, catalogue_, dialogs) {
  // The session keeps a pointer to a member, and copying is deleted, so the pointer stays valid
  // for the workspace's life.
  session_.SetControlPoints(&controlPoints_);
}

bool Workspace::CheckSystemNames(const std::string& sourceName, const std::string& targetName) {
  // One catalogue reading serves both names; only the first missing one is reported, checking the
  // source before the target.
  const std::vector<std::string> names = catalogue_.ListSystemNames();
  for (const std::string& name : {sourceName, targetName}) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      dialogs_->ShowError(UnknownSystemText(name, catalogue_.CatalogueFilePath()));
      return false;
    }
  }
  return true;
}

bool Workspace::LoadControlPoints(const std::string& csvFile) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(csvFile, ec)) {
    dialogs_->ShowError(MissingControlPointsText(csvFile));
    return false;
  }
  // As "Import CSV...": the first line is a header, rows replaced from row 1.
  if (!table_.ImportCsv(csvFile, false, true)) {
    dialogs_->ShowError(UnreadableControlPointsText(csvFile));
    return false;
  }
  return true;
}

bool Workspace::LoadTask(const std::string& taskFile, TransformationSettings& settings,
                         const std::function<bool()>& catalogueReady) {
  // Returns false so that each failure below ends the load in one statement; %s in the translated
  // text is replaced by the problem's data.
  const auto show = [this](const TaskProblem& problem) {
    dialogs_->ShowError(ReplaceAll(TranslateMessage(problem.key), "%s", problem.data));
    return false;
  };
  const TaskFileRead file = ReadTaskFile(taskFile, kTaskGridName);
  if (file.problem) return show(*file.problem);
  TaskSetUpRead read = ReadTaskSetUp(*file.document, taskFile);
  if (read.problem) return show(*read.problem);
  // The caller's settings are overwritten here, before the checks below, so they hold the stored
  // set-up even when the load then fails.
  settings = read.setUp->settings;
  if (!IsControlPointKind(settings.kind)) {
    if (catalogueReady && !catalogueReady()) return false;
    // The catalogue's own spelling of each stored name (letter case ignored).
    const std::vector<std::string> names = catalogue_.ListSystemNames();
    std::string missing[2];
    std::string* stored[2] = {&settings.sourceName, &settings.targetName};
    for (int i = 0; i < 2; ++i) {
      const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
        return EqualsIgnoringCase(name, *stored[i]);
      });
      // An empty stored name ends the load at once with the error box, before any missing-name
      // warning.
      if (stored[i]->empty()) {
        dialogs_->ShowError(kInvalidSystemsText);  // no system stored: nothing to select
        return false;
      }
      // For example, a stored "abc" becomes "ABC" when the catalogue lists "ABC"; a name that is
      // not listed is kept and remembered.
      if (found == names.end())
        missing[i] = *stored[i];
      else
        *stored[i] = *found;
    }
    // Both missing names go into one warning, and the stored grid is then not applied.
    if (!missing[0].empty() || !missing[1].empty()) {
      dialogs_->ShowWarning(SwitchedOffSystemsText(missing[0], missing[1]));
      return false;
    }
  }
  if (read.setUp->grid) ApplyTaskGrid(*read.setUp->grid, table_);
  return true;
}

bool Workspace::Prepare(const TransformationSettings& settings) {
  TransformationSettings applied = settings;
  // A set flag counts only where GlobalCorrectionsApply accepts the pair; the caller's settings
  // stay unchanged.
  applied.globalCorrections =
      settings.globalCorrections && GlobalCorrectionsApply(settings.sourceName, settings.targetName);
  const bool prepared = session_.PrepareTransformation(applied);
  // Publishes whatever Freeze gives, also after a failed preparation, so the service never keeps
  // answering with an older preparation.
  if (serving_) served_.Publish(session_.Freeze());
  return prepared;
}

void Workspace::StartServing() {
  serving_ = true;
  // Publishes at once, so the service has an answer before the next Prepare.
  served_.Publish(session_.Freeze());
}

BatchOutcome Workspace::RunFileList(const TransformationSettings& settings,
                                    const BatchOptions& options,
                                    const FileStatusCallback& onStatus,
                                    std::function<void(const FileRunProgress&)> onProgress) {
  cancel_.Reset();  // a stop asked for before this run does not end it
  WorkspaceBatch batch(*this, settings);
  return RunFileBatch(fileList_, batch, *dialogs_, options, onStatus, RunControl(onProgress));
}

bool Workspace::ConfirmFileListRun(const TransformationSettings& settings) {
  WorkspaceBatch batch(*this, settings);
  return ConfirmFileBatch(fileList_, batch, *dialogs_);
}

FileRunControl Workspace::RunControl(
    std::function<void(const FileRunProgress&)> onProgress) const {
  FileRunControl control;
  control.onProgress = std::move(onProgress);
  // The control holds a pointer to the member token, so it must not be used after the workspace is
  // gone.
  control.cancel = &cancel_;
  return control;
}

}  // namespace velmora
