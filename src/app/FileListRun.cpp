#include "app/FileListRun.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTreeWidgetItem>

#include "app/TFileListView.h"
#include "app/WorkspaceLink.h"
#include "files/FileBatch.h"
#include "session/Workspace.h"

namespace velmora {

namespace {

FileStatus StatusOf(const QString& text) {
  if (text == FileStatusText(FileStatus::Done)) return FileStatus::Done;
  if (text == FileStatusText(FileStatus::Transforming)) return FileStatus::Transforming;
  return FileStatus::NotDone;
}

// Steps of the progress bar within one file.
constexpr int kProgressSteps = 1000;

}  // namespace

bool RunFileList(TFileListView& list, WorkspaceLink& link, const FileListRunSetUp& setUp,
                 QWidget* progressParent) {
  Workspace& workspace = link.GetWorkspace();
  std::vector<FileListEntry>& entries = workspace.FileList();
  entries.clear();
  for (int i = 0; i < list.Count(); ++i) {
    const QTreeWidgetItem* item = list.topLevelItem(i);
    entries.push_back({item->text(kFullPathColumn).toStdString(),
                       StatusOf(item->text(kStatusColumn))});
  }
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
  CancellationToken& cancel = workspace.Cancellation();
  QObject::connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel.Cancel(); });

  const BatchOutcome outcome = workspace.RunFileList(
      setUp.settings(), options,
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
      [&progress](const FileRunProgress& p) {
        if (p.bytesTotal > 0)
          progress.setValue(static_cast<int>(p.bytesDone * kProgressSteps / p.bytesTotal));
        QApplication::processEvents();
      });
  progress.hide();
  cancel.Reset();
  return outcome.ran;
}

}  // namespace velmora
