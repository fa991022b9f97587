#pragma once
// The file lists of the CAD page and the text/DXF page: "Nazwa pliku",
// "Status", "Pełna ścieżka", several entries selectable, one entry per added
// path (the same path may be listed twice).
#include <QStringList>
#include <QTreeWidget>

namespace velmora {

inline constexpr int kFileNameColumn = 0;
inline constexpr int kStatusColumn = 1;
inline constexpr int kFullPathColumn = 2;

class TFileListView : public QTreeWidget {
  Q_OBJECT
  Q_PROPERTY(QStringList columns READ Columns WRITE SetColumns)

 public:
  explicit TFileListView(QWidget* parent = nullptr);

  QStringList Columns() const;
  void SetColumns(const QStringList& captions);

  void AddFile(const QString& path);
  QStringList Paths() const;
  int Count() const { return topLevelItemCount(); }

  void SelectAll();
  void InvertSelection();
  // Removes the selected entries, from the last one upwards.
  void RemoveSelected();
  void Clear();
};

}  // namespace velmora
