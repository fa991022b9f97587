#pragma once
// The point-database commands of the main window: "Podłącz bazę
// współrzędnych...", "Wyświetl bazę współrzędnych" and the control-point
// table's lookup of a typed point number when its cell is left.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "pointdb/PointDatabaseLink.h"
#include "pointdb/TCoordTable.h"

class QTableView;
class QWidget;

namespace velmora {

class FileChooser;
class UserDialogs;
class WindowCommands;
class ZmGridModel;
class TopmostWindow;
class TPointListWindow;

// The library's open-dialog filter ("description|pattern|..." with patterns
// separated by ";") as Qt takes it ("description (pattern pattern);;...").
QString QtFilterFromLibraryFilter(const std::string& filter);

class PointDatabaseCommands : public QObject {
  Q_OBJECT
 public:
  // `window` holds the menu item "MenuItemShowDb" and the tool button
  // "BtnPickDbPoint"; `table` shows `grid`.
  PointDatabaseCommands(QWidget* window, TopmostWindow* topmost, ZmGridModel& grid,
                        QTableView* table, UserDialogs& dialogs,
                        std::function<FileChooser&()> chooser);
  ~PointDatabaseCommands() override;

  void Install(WindowCommands& commands);

  // Test seams: where the access library is, how a program is started.
  void SetLibraryLocator(TCoordTable::LibraryLocator locate) { locate_ = std::move(locate); }
  void SetProcessStarter(ProcessStarter start) { start_ = std::move(start); }

  // The attached database; nullptr before the first attach.
  const TCoordTable* Link() const { return link_.get(); }
  // The window of the loaded points shown when no database program is found.
  TPointListWindow* PointListWindow() const { return listWindow_; }

  void Attach();
  void Show();

 private:
  void CellLeft(int col, int row);
  void EnableControls();

  QWidget* window_;
  TopmostWindow* topmost_;
  ZmGridModel& grid_;
  UserDialogs& dialogs_;
  std::function<FileChooser&()> chooser_;
  TCoordTable::LibraryLocator locate_;
  ProcessStarter start_;
  std::unique_ptr<TCoordTable> link_;
  TPointListWindow* listWindow_ = nullptr;
};

}  // namespace velmora
