#include "app/FileListRun.h"

#include <QApplication>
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

}  // namespace

bool RunFileList(TFileListView& list, WorkspaceLink& link, UserDialogs& dialogs,
                 const FileListRunSetUp& setUp, QWidget* /*progressParent*/) {
  std::vector<FileListEntry> entries;
  for (int i = 0; i < list.Count(); ++i) {
    const QTreeWidgetItem* item = list.topLevelItem(i);
    entries.push_back({item->text(kFullPathColumn).toStdString(),
                       StatusOf(item->text(kStatusColumn))});
  }
  ListTransformation transformation(link, setUp.settings());
  BatchOptions options;
  options.makeBackups = setUp.makeBackups;
  const BatchOutcome outcome = RunFileBatch(
      entries, transformation, dialogs, options, [&list](std::size_t index, FileStatus status) {
        if (QTreeWidgetItem* item = list.topLevelItem(static_cast<int>(index)))
          item->setText(kStatusColumn, QString::fromUtf8(FileStatusText(status)));
        QApplication::processEvents();  // the list shows the status at once
      });
  return outcome.ran;
}

}  // namespace velmora
