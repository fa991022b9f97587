#include "app/FileListRun.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTreeWidgetItem>

#include "app/TFileListView.h"
#include "app/WorkspaceLink.h"
#include "files/FileBatch.h"

namespace velmora {

namespace {

// The set-up of page 0 as the batch run asks for it.
class ListTransformation : public BatchTransformation {
 public:
  ListTransformation(WorkspaceLink& link, TransformationSettings settings)
      : link_(link), settings_(std::move(settings)) {}
  bool Prepare() override { return link_.Prepare(settings_); }
  std::string Summary() const override { return link_.Session().Summary(); }
  PointTransform& Points() override { return link_.Session(); }

 private:
  WorkspaceLink& link_;
  TransformationSettings settings_;
};

FileStatus StatusOf(const QString& text) {
  if (text == FileStatusText(FileStatus::Done)) return FileStatus::Done;
  if (text == FileStatusText(FileStatus::Transforming)) return FileStatus::Transforming;
  return FileStatus::NotDone;
}

// Steps of the progress bar within one file.
constexpr int kProgressSteps = 1000;

}  // namespace

bool RunFileList(TFileListView& list, WorkspaceLink& link, UserDialogs& dialogs,
                 const FileListRunSetUp& setUp, QWidget* progressParent) {
  std::vector<FileListEntry> entries;
  for (int i = 0; i < list.Count(); ++i) {
    const QTreeWidgetItem* item = list.topLevelItem(i);
    entries.push_back({item->text(kFullPathColumn).toStdString(),
                       StatusOf(item->text(kStatusColumn))});
  }
  ListTransformation transformation(link, setUp.settings());
  BatchOptions options;
  options.makeBackups = setUp.makeBackups;

  // The progress of the file being done; "Anuluj" stops the run between two
  // lines and leaves that file as it was. The window keeps repainting and the
  // point service keeps answering while the files are worked through.
  QProgressDialog progress(QString(), QString::fromUtf8("Anuluj"), 0, kProgressSteps,
                           progressParent);
  progress.setObjectName("ProgressFrm");
  progress.setWindowTitle(QString::fromUtf8("Transformacja plików"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.reset();  // hidden until the first file starts
  CancellationToken& cancel = link.GetWorkspace().Cancellation();
  cancel.Reset();
  QObject::connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel.Cancel(); });

  const FileRunControl control = link.GetWorkspace().RunControl([&progress](const FileRunProgress& p) {
    if (p.bytesTotal > 0)
      progress.setValue(static_cast<int>(p.bytesDone * kProgressSteps / p.bytesTotal));
    QApplication::processEvents();
  });
  const BatchOutcome outcome = RunFileBatch(
      entries, transformation, dialogs, options,
      [&](std::size_t index, FileStatus status) {
        if (QTreeWidgetItem* item = list.topLevelItem(static_cast<int>(index))) {
          item->setText(kStatusColumn, QString::fromUtf8(FileStatusText(status)));
          if (status == FileStatus::Transforming) {
            progress.setLabelText(item->text(kFileNameColumn) +
                                  QString(" (%1/%2)").arg(index + 1).arg(list.Count()));
            progress.setValue(0);
            progress.show();
          }
        }
        if (status == FileStatus::Done) progress.hide();
        QApplication::processEvents();  // the list shows the status at once
      },
      control);
  progress.hide();
  cancel.Reset();
  return outcome.ran;
}

}  // namespace velmora
