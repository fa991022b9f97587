// The "Transformacja CAD" page: "Start !" hands the page's controls to the
// CAD page run and shows the rows' statuses as they change; the options follow
// the CAD platform.
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTreeWidgetItem>

#include "app/CadLinkProgram.h"
#include "app/TDalveroFrm.h"
#include "app/TFileListView.h"
#include "app/TValEdit.h"
#include "app/WorkspaceLink.h"
#include "cadlink/CadLink.h"
#include "cadtransform/CadPageRun.h"
#include "session/Workspace.h"

namespace velmora {
namespace {

// The MicroStation version from which the global origin is not set.
constexpr double kNoGlobalOriginFrom = 10;

bool Checked(const QObject* window, const char* name) {
  const auto* box = window->findChild<QCheckBox*>(name);
  return box && box->isChecked();
}

void Allow(QObject* window, const char* name, bool enabled) {
  auto* box = window->findChild<QCheckBox*>(name);
  if (!box) return;
  box->setEnabled(enabled);
  if (!enabled) box->setChecked(false);
}

}  // namespace

void TDalveroFrm::UpdateCadOptions() {
  const cadlink::CadLink& link = ProgramCadLink(this, dialogs_);
  const int p = link.platform;
  const bool none = p == 0;
  Allow(this, "CheckBoxMsSetGlobalOrigin",
        none || p == 1 || (p == 2 && link.cadVersionNumber < kNoGlobalOriginFrom));
  Allow(this, "CheckBoxProcessXrefs", none || p == 12 || p == 21);
  Allow(this, "CheckBoxProcessImages", none || p == 2 || p == 12 || p == 21);
}

void TDalveroFrm::BtnTransformCadNowClick() {
  cadlink::CadLink& link = ProgramCadLink(this, dialogs_);
  cadtransform::CadPageRequest request;
  request.fileList = radioMultipleDgn_->isChecked();
  request.backupCopies = MakeBackupCopies();
  request.windowHandle = static_cast<qint64>(winId());
  DrawingTransformOptions& o = request.options;
  o.noRotateUnrotatedText = Checked(this, "CheckBoxNoRotateUnrotatedText");
  o.noRotateUnrotatedSymbol = Checked(this, "CheckBoxNoRotateUnrotatedSymbol");
  o.noScaleSymbol = Checked(this, "CheckBoxNoScaleSymbol");
  o.processXrefs = Checked(this, "CheckBoxProcessXrefs");
  o.processImages = Checked(this, "CheckBoxProcessImages");
  o.setGlobalOrigin = msSetGlobalOrigin_->isChecked();
  o.globalOriginX = static_cast<double>(msOriginX_->Value());
  o.globalOriginY = static_cast<double>(msOriginY_->Value());
  o.globalOriginXText = msOriginX_->text().toStdString();
  o.globalOriginYText = msOriginY_->text().toStdString();

  std::vector<cadtransform::DrawingListRow> rows;
  for (int i = 0; i < listDgn_->Count(); ++i) {
    const QTreeWidgetItem* item = listDgn_->topLevelItem(i);
    rows.push_back({item->text(kFullPathColumn), item->text(kStatusColumn)});
  }
  Workspace& workspace = link_.GetWorkspace();
  cadtransform::CadPageHooks hooks;
  hooks.prepare = [this] {
    const bool prepared = link_.Prepare(CurrentSettings());
    ControlsUpdate();
    return prepared;
  };
  hooks.summary = [&workspace] { return workspace.Session().Summary(); };
  // The point service answers the run's macro with the run's own frozen copy:
  // a preparation made while the run lasts does not change its answers.
  std::unique_ptr<ServedTransformation::RunHold> served;
  hooks.freeze = [&workspace, &served] {
    std::unique_ptr<PointTransform> frozen = workspace.Session().Freeze();
    if (frozen) served = workspace.Served().HoldForRun(workspace.Session().Freeze());
    return frozen;
  };
  hooks.servedPoints = [&served] {
    const ServedTransformation::RunCounts counts = served ? served->Counts() : ServedTransformation::RunCounts{};
    return cadtransform::ServedPointCounts{counts.transformed, counts.refused};
  };
  hooks.topmost = [this](bool restore) {
    if (restore) {
      RestoreTopmostBand();
    } else {
      raise();
      LeaveTopmostBand();
    }
  };
  hooks.onStatus = [this, &rows](std::size_t row) {
    if (QTreeWidgetItem* item = listDgn_->topLevelItem(static_cast<int>(row)))
      item->setText(kStatusColumn, rows[row].status);
    // The run holds the window's thread: the new status is painted now.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  cadtransform::RunCadPage(link, ProgramCadAutomation(this, dialogs_), dialogs_, request, rows, hooks);
  ControlsUpdate();
}

}  // namespace velmora
