// "Rozpoznaj układ": the source system from a sample point of the first
// listed file or of the drawing open in the CAD program, and where the
// window's drawing commands take their points from.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include "app/DrawingPicker.h"
#include "app/TDalveroFrm.h"
#include "app/TFileListView.h"
#include "app/WorkspaceLink.h"
#include "common/UserDialogs.h"
#include "session/SystemRecognition.h"

namespace velmora {

void TDalveroFrm::SetDrawingPicker(std::unique_ptr<DrawingPicker> picker) {
  picker_ = std::move(picker);
}

DrawingPicker& TDalveroFrm::Picker() {
  if (!picker_) picker_ = MakeProgramDrawingPicker(this, dialogs_);
  return *picker_;
}

void TDalveroFrm::BuildRecognizeMenu() {
  recognizeMenu_ = new QMenu(this);
  recognizeMenu_->setObjectName("PopupMenuRecognize");
  QAction* files = recognizeMenu_->addAction(
      QString::fromUtf8("Na podstawie transformowanych plików TXT / DXF"));
  files->setObjectName("MenuItemRecognizeFromFiles");
  QAction* drawing =
      recognizeMenu_->addAction(QString::fromUtf8("Na podstawie aktywnego rysunku CAD"));
  drawing->setObjectName("MenuItemRecognizeFromDrawing");
  connect(files, &QAction::triggered, this, [this] { RecognizeFromFiles(); });
  connect(drawing, &QAction::triggered, this, [this] { RecognizeFromDrawing(); });
}

void TDalveroFrm::RecognizeSystem() {
  const bool filesListed = listTxt_->Count() > 0;
  if (filesListed && Picker().Connected()) {
    recognizeMenu_->popup(recognize_->mapToGlobal(QPoint(0, recognize_->height())));
    return;
  }
  if (filesListed)
    RecognizeFromFiles();
  else
    RecognizeFromDrawing();
}

void TDalveroFrm::RecognizeFromFiles() {
  if (listTxt_->Count() == 0) return;
  const std::string first = listTxt_->Paths().front().toStdString();
  SelectRecognisedSystem(RecognizeSystemFromFile(link_.GetWorkspace().SystemCatalogue(), first));
}

void TDalveroFrm::RecognizeFromDrawing() {
  DrawingPicker& picker = Picker();
  cadlink::DrawingSamplePoint sample;
  {
    ModalScope scope(this);
    if (!picker.EnsurePlatform()) return;
    sample = picker.GetDrawingSamplePoint();
  }
  // The link has reported why it could not take a point.
  if (!sample.ok) return;
  SelectRecognisedSystem(
      RecognizeSystemAt(link_.GetWorkspace().SystemCatalogue(), PlanePoint{sample.x, sample.y}));
}

void TDalveroFrm::SelectRecognisedSystem(const SystemRecognition& found) {
  switch (found.outcome) {
    case RecognitionOutcome::NoSample:
      return;  // nothing to go by, nothing to say
    case RecognitionOutcome::NotRecognised:
      dialogs_.ShowWarning(kNotRecognisedText);
      return;
    case RecognitionOutcome::NotListed:
      proj1_->setCurrentIndex(-1);
      return;
    case RecognitionOutcome::Recognised:
      proj1_->setCurrentIndex(
          proj1_->findText(QString::fromStdString(found.systemName), Qt::MatchFixedString));
      return;
  }
}

}  // namespace velmora
