#include "session/Workspace.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "controlpoints/ControlPointTable.h"
#include "session/GlobalCorrections.h"

namespace velmora {
namespace {

// The file list's view of the workspace's session with fixed settings.
class WorkspaceBatch : public BatchTransformation {
 public:
  WorkspaceBatch(Workspace& workspace, const TransformationSettings& settings)
      : workspace_(workspace), settings_(settings) {}
  bool Prepare() override { return workspace_.Prepare(settings_); }
  std::string Summary() const override { return workspace_.Session().Summary(); }
  PointTransform& Points() override { return workspace_.Session(); }

 private:
  Workspace& workspace_;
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

Workspace::Workspace(UserDialogs& dialogs)
    : dialogs_(&dialogs),
      catalogue_(&dialogs),
      engine_(corrections_),
      table_(MakeCalGrd()),
      controlPoints_(table_, fit_),
      session_(engine_, catalogue_, dialogs) {
  session_.SetControlPoints(&controlPoints_);
}

bool Workspace::CheckSystemNames(const std::string& sourceName, const std::string& targetName) {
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

bool Workspace::Prepare(const TransformationSettings& settings) {
  TransformationSettings applied = settings;
  applied.globalCorrections =
      settings.globalCorrections && GlobalCorrectionsApply(settings.sourceName, settings.targetName);
  return session_.PrepareTransformation(applied);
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
  control.cancel = &cancel_;
  return control;
}

}  // namespace velmora
