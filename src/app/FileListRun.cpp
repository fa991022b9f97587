/*
 * Runs the listed files through the batch transformer on a worker thread while the GUI thread runs
 * a local event loop. The view's rows are copied into the workspace's file list, the session is
 * frozen, and the file sizes are summed for the whole-list bar. The worker sends status changes to
 * the GUI thread as queued calls and byte progress through atomics that a timer reads. The loop
 * quits when the worker posts its end; then the thread is joined and the outcome reported.
 */
#include "app/FileListRun.h"

#include <QEventLoop>
#include <QTimer>
#include <QTreeWidgetItem>
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "app/TFileListView.h"
#include "app/TFileRunProgressFrm.h"
#include "app/WorkspaceLink.h"
#include "files/FileBatch.h"
#include "session/Workspace.h"

namespace velmora {

namespace {

// Any text other than the done or transforming status text reads as NotDone, for example an empty
// status column.
FileStatus StatusOf(const QString& text) {
  if (text == FileStatusText(FileStatus::Done)) return FileStatus::Done;
  if (text == FileStatusText(FileStatus::Transforming)) return FileStatus::Transforming;
  return FileStatus::NotDone;
}

// How often the progress window reads the run's progress.
constexpr int kProgressIntervalMs = 50;

// A file that cannot be sized counts as 0 bytes and adds nothing to the whole list's total.
std::uint64_t SizeOf(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<std::uint64_t>(size);
}

// What the worker thread reports and the progress window reads.
struct RunProgress {
  // Atomics, because the worker writes these values while the timer on the GUI thread reads them.
  std::atomic<std::size_t> index{0};
  std::atomic<std::uint64_t> fileDone{0};
  std::atomic<std::uint64_t> fileTotal{0};
};

}  // namespace

bool RunFileList(TFileListView& list, WorkspaceLink& link, const FileListRunSetUp& setUp,
                 QWidget* progressParent) {
  Workspace& workspace = link.GetWorkspace();
  std::vector<FileListEntry>& entries = workspace.FileList();
  // Rebuilt from the view's rows in view order, so entry i and row i name the same file, which the
  // status callback's row lookup relies on.
  entries.clear();
  for (int i = 0; i < list.Count(); ++i) {
    const QTreeWidgetItem* item = list.topLevelItem(i);
    entries.push_back({item->text(kFullPathColumn).toStdString(),
                       StatusOf(item->text(kStatusColumn))});
  }
  BatchOptions options;
  options.makeBackups = setUp.makeBackups;
  options.reportEachFile = true;
  if (!workspace.ConfirmFileListRun(setUp.settings())) return false;
  // The run's own copy: the point service may prepare the session meanwhile.
  const std::unique_ptr<PointTransform> frozen = workspace.Session().Freeze();
  if (!frozen) return false;

  // Bytes of the files before each entry, for the whole list's bar.
  std::vector<std::uint64_t> bytesBefore;
  std::uint64_t bytesTotal = 0;
  for (const FileListEntry& entry : entries) {
    // For example, sizes 100, 50 and 30 give bytesBefore 0, 100 and 150, and bytesTotal 180.
    bytesBefore.push_back(bytesTotal);
    bytesTotal += SizeOf(entry.path);
  }

  TFileRunProgressFrm progress(progressParent);
  CancellationToken& cancel = workspace.Cancellation();
  // Reset before the run so that an earlier cancel does not stop this one, and again after it.
  cancel.Reset();
  QObject::connect(&progress, &TFileRunProgressFrm::CancelRequested, [&cancel] { cancel.Cancel(); });
  RunProgress state;
  const std::size_t count = entries.size();

  // Called on the worker thread: the list and the window are changed on theirs.
  const FileStatusCallback onStatus = [&](std::size_t index, FileStatus status) {
    // The byte counts are zeroed before the index moves, so the timer does not show the previous
    // file's bytes under the new file.
    if (status == FileStatus::Transforming) {
      state.fileDone = 0;
      state.fileTotal = 0;
      state.index = index;
    }
    // Queued so that the tree item and the progress window are changed only on the GUI thread; a
    // row index past the list's end is ignored.
    QMetaObject::invokeMethod(
        &progress,
        [&list, &progress, index, status, count] {
          QTreeWidgetItem* item = list.topLevelItem(static_cast<int>(index));
          if (!item) return;
          item->setText(kStatusColumn, QString::fromUtf8(FileStatusText(status)));
          if (status == FileStatus::Transforming)
            progress.StartFile(item->text(kFileNameColumn), index, count);
        },
        Qt::QueuedConnection);
  };
  const FileRunControl control = workspace.RunControl([&state](const FileRunProgress& p) {
    state.fileDone = p.bytesDone;
    state.fileTotal = p.bytesTotal;
  });
  QTimer ticks;
  // The file bar shows the current file's bytes, and the list bar adds them to the bytes before
  // that file. For example, index 1 with 20 bytes done gives 120 of 180.
  QObject::connect(&ticks, &QTimer::timeout, &progress, [&] {
    const std::size_t index = state.index;
    const std::uint64_t done = state.fileDone;
    progress.ShowProgress(done, state.fileTotal,
                          (index < bytesBefore.size() ? bytesBefore[index] : 0) + done, bytesTotal);
  });

  QEventLoop loop;
  BatchOutcome outcome;
  // The worker touches no widget; it writes only `outcome` and the atomics, and posts queued
  // calls.
  std::thread worker([&] {
    try {
      outcome = TransformFileBatch(entries, *frozen, options, onStatus, control);
    } catch (const std::exception& e) {
      // The file being done keeps its content; the run ends like a failed file.
      outcome.ran = true;
      outcome.failed = true;
      outcome.error = e.what();
    }
    // Posted rather than called, so the quit runs on the loop's thread.
    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  progress.show();
  ticks.start(kProgressIntervalMs);
  // Blocks here while still handling events, so the window repaints and the queued status updates
  // run.
  loop.exec();
  // Joined before the locals the worker captures by reference go out of scope.
  worker.join();
  ticks.stop();
  progress.hide();
  cancel.Reset();
  ReportFileBatch(outcome, workspace.Dialogs(), options);
  // `ran` comes from the batch outcome, or is forced true when the batch threw.
  return outcome.ran;
}

}  // namespace velmora
