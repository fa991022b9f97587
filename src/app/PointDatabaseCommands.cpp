/*
 * Wires the main window's point-database commands to one TCoordTable link. Attach asks the library
 * for its formats, lets the user choose a file through the chooser, attaches it into link_ and
 * then enables the menu item and tool button that the window holds under fixed object names. Show
 * hands the link to a database program; when none starts, it falls back to a point-list window
 * that is built once and refilled on each call. The constructor hooks the table view so that
 * leaving a cell looks the typed point up in the database. Until the first attach link_ is null,
 * and Show and that lookup then do nothing.
 */
#include "app/PointDatabaseCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QItemSelectionModel>
#include <QStringList>
#include <QTableView>
#include <QWidget>

#include "app/FileChooser.h"
#include "app/TPointListWindow.h"
#include "app/TopmostBand.h"
#include "app/WindowCommands.h"
#include "common/Language.h"
#include "common/UserDialogs.h"
#include "common/UserMessage.h"
#include "controlpoints/ZmGridModel.h"
#include "platform/ComponentTranslation.h"
#include "pointdb/CellLookup.h"

namespace velmora {
namespace {

// EnableControls finds these by object name, so they must match the names the window gives its
// menu item and tool button.
constexpr const char* kShowDbItemName = "MenuItemShowDb";
constexpr const char* kPickDbButtonName = "BtnPickDbPoint";
constexpr const char* kPointListCaption = "Baza współrzędnych";
// No CAD platform is set while the CAD link is not there.
constexpr int kNoCadPlatform = 0;

// "Opis (*.txt;*.pkt)" without its pattern part: Qt adds the patterns itself.
QString WithoutPatternPart(QString description) {
  // Example: "Opis (*.txt;*.pkt)" becomes "Opis". A text with no closing bracket, or with no "(",
  // is returned only trimmed.
  description = description.trimmed();
  if (description.endsWith(')')) {
    const qsizetype open = description.lastIndexOf('(');
    // With open == 0 the whole text is the bracket, and it is kept as it is so that the
    // description does not become empty.
    if (open > 0) description = description.left(open).trimmed();
  }
  return description;
}

}  // namespace

QString QtFilterFromLibraryFilter(const std::string& filter) {
  const QStringList parts = QString::fromUtf8(filter).split('|');
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      const QString p = pattern.trimmed();
      if (p.isEmpty()) continue;
      // "*.*" means every file, also those without a dot.
      patterns << (p == "*.*" ? QStringLiteral("*") : p);
    }
    // A pair whose patterns are all blank adds no entry, so Qt never gets an empty "()".
    if (patterns.isEmpty()) continue;
    entries << WithoutPatternPart(parts[i]) + " (" + patterns.join(' ') + ")";
  }
  return entries.join(";;");
}

PointDatabaseCommands::PointDatabaseCommands(QWidget* window, TopmostWindow* topmost,
                                             ZmGridModel& grid, QTableView* table,
                                             UserDialogs& dialogs,
                                             std::function<FileChooser&()> chooser)
    : QObject(window),
      window_(window),
      topmost_(topmost),
      grid_(grid),
      dialogs_(dialogs),
      chooser_(std::move(chooser)) {
  // The view's row r is the table's row r + 1 (row 0 is the header).
  connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex&, const QModelIndex& previous) {
            // previous is invalid when no cell was current before, for example on the first click,
            // and then there is nothing to look up.
            if (previous.isValid()) CellLeft(previous.column(), previous.row() + 1);
          });
}

PointDatabaseCommands::~PointDatabaseCommands() = default;

void PointDatabaseCommands::Install(WindowCommands& commands) {
  // Each lambda runs the call and, through the comma operator, gives false to WindowCommands.
  commands.Set(WindowCommand::AttachPointDatabase, [this] { return Attach(), false; });
  commands.Set(WindowCommand::ShowPointDatabase, [this] { return Show(), false; });
}

void PointDatabaseCommands::Attach() {
  const PointFormatsResult formats = PointDatabaseFormats(locate_);
  // The library's messages are shown whether the step succeeded or not, and a failed step stops
  // before any file dialog opens.
  ShowMessages(dialogs_, formats.step.messages);
  if (!formats.step) return;
  QStringList chosen;
  {
    // The scope covers only the file dialog, so the window is back in its band before the attach
    // messages appear.
    ModalScope scope(topmost_);
    chosen = chooser_().OpenFiles(window_, QtFilterFromLibraryFilter(formats.filter), false);
  }
  // An empty list means the dialog was cancelled, and nothing changes.
  if (chosen.isEmpty()) return;
  const StepResult loaded = AttachPointDatabase(link_, chosen.first().toStdString(), locate_);
  ShowMessages(dialogs_, loaded.messages);
  EnableControls();
  // An open point-list window is refilled so it shows the newly attached database and not the old
  // one.
  if (listWindow_ != nullptr) listWindow_->SetPoints(link_->Points());
}

void PointDatabaseCommands::EnableControls() {
  // A control missing from the window is skipped without notice.
  if (auto* item = window_->findChild<QAction*>(kShowDbItemName)) item->setEnabled(true);
  if (auto* button = window_->findChild<QAbstractButton*>(kPickDbButtonName))
    button->setEnabled(true);
}

void PointDatabaseCommands::Show() {
  if (!link_) return;
  // kNoCadPlatform is passed, and when the library starts a database program that program shows
  // the points and the fallback window is not used.
  if (ShowPointDatabase(*link_, kNoCadPlatform, start_)) return;
  // No database program beside the library: the loaded points in a window.
  if (listWindow_ == nullptr) {
    // Built only on the first fallback and parented to the main window; the Qt::Window flag makes
    // it a window of its own rather than a child widget.
    listWindow_ = new TPointListWindow(window_);
    listWindow_->setWindowFlag(Qt::Window);
    listWindow_->setObjectName("PointListWindow");
    listWindow_->setWindowTitle(QString::fromUtf8(kPointListCaption));
    // Translated once, at creation; later calls only refill it.
    TranslateComponents(Language(), {listWindow_});
  }
  listWindow_->SetPoints(link_->Points());
  listWindow_->show();
  // raise brings an already open window to the front.
  listWindow_->raise();
}

void PointDatabaseCommands::CellLeft(int col, int row) {
  if (!link_) return;
  // Called with the table's row numbering, in which row 0 is the header.
  FillCoordinatesFromDatabase(grid_, col, row, *link_);
}

}  // namespace velmora
