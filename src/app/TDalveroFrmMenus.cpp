// The main menu, the control-point table menu and the file-list menus.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "app/TDalveroFrm.h"
#include "app/TFileListView.h"
#include "app/TZmGrid.h"
#include "app/WorkspaceLink.h"
#include "controlpoints/ZmGridModel.h"

namespace velmora {

namespace {

// Captions hold Polish letters outside ASCII, so each literal is read as UTF-8 rather than as
// Latin-1.
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The menu is parented, so Qt deletes it with its parent. Its fixed object name lets it be found
// with findChild whatever its caption reads.
QMenu* Menu(QWidget* parent, const char* name, const char* title) {
  auto* menu = new QMenu(Text(title), parent);
  menu->setObjectName(name);
  return menu;
}

// addAction makes the menu own the new action. Giving it a name makes each item findable by name,
// like the menus themselves.
QAction* Item(QMenu* menu, const char* name, const char* caption) {
  QAction* action = menu->addAction(Text(caption));
  action->setObjectName(name);
  return action;
}

// The list menu of a file list: select all, invert, remove selected.
void AttachListMenu(TFileListView* list, const char* menuName, const char* prefix,
                    const std::function<void()>& afterRemove) {
  // A popup shows no title, so the caption is empty. Parenting to the list ties the menu's
  // lifetime to that list.
  QMenu* menu = Menu(list, menuName, "");
  // Object names are built by prefixing, e.g. "MenuItemDgn" + "SelectAll" gives
  // "MenuItemDgnSelectAll", so the items of the two lists never share a name.
  const std::string p = prefix;
  QAction* all = Item(menu, (p + "SelectAll").c_str(), "Zaznacz wszystkie");
  QAction* invert = Item(menu, (p + "InvertSelection").c_str(), "Odwróć zaznaczenie");
  menu->addSeparator();
  QAction* remove = Item(menu, (p + "ClearSelected").c_str(), "Usuń zaznaczone");
  QObject::connect(all, &QAction::triggered, list, [list] { list->SelectAll(); });
  QObject::connect(invert, &QAction::triggered, list, [list] { list->InvertSelection(); });
  // afterRemove runs only after the entries are gone, so the caller sees the reduced count.
  QObject::connect(remove, &QAction::triggered, list, [list, afterRemove] {
    list->RemoveSelected();
    afterRemove();
  });
  // The signal fires only because TFileListView sets the CustomContextMenu policy. The point
  // arrives in viewport coordinates, hence the mapping through viewport() and not the list itself.
  QObject::connect(list, &QWidget::customContextMenuRequested, list, [list, menu](QPoint at) {
    menu->popup(list->viewport()->mapToGlobal(at));
  });
}

}  // namespace

// Builds the menu bar and the two file-list popups. Most items forward to RunCommand with a
// WindowCommand; the rest call a member directly. clipboard_, saveCopy_ and stayOnTop_ are kept so
// other methods can reach those items. listDgn_ and listTxt_ are dereferenced here, so they must
// exist before this is called.
void TDalveroFrm::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu");

  QMenu* file = Menu(bar, "MenuFile", "&Pilk");
  connect(Item(file, "MenuItemNewTask", "&Nowe zadanie transformacji..."), &QAction::triggered,
          this, [this] { RunCommand(WindowCommand::NewTask); });
  connect(Item(file, "MenuItemOpenTask", "&Otwórz zadanie transformacji..."), &QAction::triggered,
          this, [this] { RunCommand(WindowCommand::OpenTask); });
  connect(Item(file, "MenuItemSaveTask", "&Zapisz zadanie transformacji"), &QAction::triggered,
          this, [this] { RunCommand(WindowCommand::SaveTask); });
  connect(Item(file, "MenuItemSaveTaskAs", "Z&apisz zadanie transformacji jako..."),
          &QAction::triggered, this, [this] { RunCommand(WindowCommand::SaveTaskAs); });
  file->addSeparator();
  // Closing goes through closeEvent, so the unsaved-task question is asked here too.
  connect(Item(file, "MenuItemExit", "&Koniec"), &QAction::triggered, this, &QWidget::close);
  bar->addMenu(file);

  QMenu* tools = Menu(bar, "MenuTools", "&Narzędzia");
  connect(Item(tools, "MenuItemSwapSystems", "&Zamień układy miejscami"), &QAction::triggered,
          this, [this] { SwapSystems(); });
  connect(Item(tools, "MenuItemManageSystems", "Z&arządzaj układami współrzędnych..."),
          &QAction::triggered, this, [this] { ManageSystems(); });
  clipboard_ = Item(tools, "MenuItemClipboard", "&Transformuj współrzędne w schowku...");
  connect(clipboard_, &QAction::triggered, this,
          [this] { RunCommand(WindowCommand::TransformClipboard); });
  QMenu* options = Menu(tools, "MenuOptions", "&Opcje");
  saveCopy_ = Item(options, "MenuItemSaveCopy", "&Twórz kopie transformowanych plików (*.bak)");
  // Qt flips the check mark before emitting triggered, so the slot sees the new state.
  saveCopy_->setCheckable(true);
  connect(saveCopy_, &QAction::triggered, this, [this] { ToggleSaveCopy(); });
  tools->addMenu(options);
  connect(Item(tools, "MenuItemCadSettings", "&Ustawienia CAD..."), &QAction::triggered, this,
          [this] { RunCommand(WindowCommand::CadSettings); });
  // ToolsMenuAboutToShow runs each time the menu opens, just before it appears.
  connect(tools, &QMenu::aboutToShow, this, [this] { ToolsMenuAboutToShow(); });
  bar->addMenu(tools);

  QMenu* view = Menu(bar, "MenuView", "&Widok");
  stayOnTop_ = Item(view, "MenuStayOnTop", "&Zawsze na wierzchu");
  stayOnTop_->setCheckable(true);
  connect(stayOnTop_, &QAction::triggered, this, [this] { ToggleStayOnTop(); });
  bar->addMenu(view);

  QMenu* help = Menu(bar, "MenuHelp", "P&omoc");
  connect(Item(help, "MenuItemHelp", "&Pomoc"), &QAction::triggered, this, [this] { OpenHelp(); });
  connect(Item(help, "MenuItemCheckUpdates", "&Sprawdź aktualizacje..."), &QAction::triggered,
          this, [this] { RunCommand(WindowCommand::CheckForUpdates); });
  help->addSeparator();
  connect(Item(help, "MenuItemAbout", "&O programie..."), &QAction::triggered, this,
          [this] { ShowAboutBox(); });
  bar->addMenu(help);

  // Removing entries from either list is followed by ControlsUpdate, so the window reacts to the
  // new list contents.
  AttachListMenu(listDgn_, "PopupMenuListViewDGN", "MenuItemDgn", [this] { ControlsUpdate(); });
  AttachListMenu(listTxt_, "PopupMenuListViewTXT", "MenuItemTxt", [this] { ControlsUpdate(); });
}

// The lambdas keep a reference to the model that link_.Table() returns, so that model must outlive
// the menu's actions.
QMenu* TDalveroFrm::BuildTableMenu() {
  QMenu* menu = Menu(this, "PopupMenuCalGrd", "");
  ZmGridModel& table = link_.Table();
  QAction* mark = Item(menu, "MenuItemMarkPoint", "Zaznacz punkt");
  mark->setShortcut(QKeySequence(Qt::Key_F5));
  // WindowShortcut makes F5 fire whenever this window is active, not only while the menu has
  // focus.
  mark->setShortcutContext(Qt::WindowShortcut);
  addAction(mark);  // F5 works while the menu is closed
  connect(mark, &QAction::triggered, this, [&table] { table.ToggleMarkAndAdvance(); });
  connect(Item(menu, "MenuItemMarkAll", "Zaznacz wszystkie"), &QAction::triggered, this,
          [&table] { table.MarkAll(); });
  connect(Item(menu, "MenuItemUnmarkAll", "Odznacz wszystkie"), &QAction::triggered, this,
          [&table] { table.UnmarkAll(); });
  connect(Item(menu, "MenuItemInvertMarks", "Odwróć zaznaczenie"), &QAction::triggered, this,
          [&table] { table.InvertMarks(); });
  // Deleting goes through the grid widget calGrd_, unlike marking, which acts on the model
  // directly.
  connect(Item(menu, "MenuItemDeleteMarked", "Usuń zaznaczone"), &QAction::triggered, this,
          [this] { calGrd_->DeleteMarkedRows(); });
  menu->addSeparator();
  connect(Item(menu, "MenuItemMarkByRectangle", "Zaznacz wskazując prostokątem na rysunku"),
          &QAction::triggered, this, [this] { RunCommand(WindowCommand::MarkByRectangle); });
  menu->addSeparator();
  connect(Item(menu, "MenuItemAttachDb", "Podłącz bazę współrzędnych..."), &QAction::triggered,
          this, [this] { RunCommand(WindowCommand::AttachPointDatabase); });
  // The item starts disabled and nothing in this method enables it. It is kept in showDb_ so
  // another method can.
  showDb_ = Item(menu, "MenuItemShowDb", "Wyświetl bazę współrzędnych");
  showDb_->setEnabled(false);
  connect(showDb_, &QAction::triggered, this,
          [this] { RunCommand(WindowCommand::ShowPointDatabase); });
  connect(Item(menu, "MenuItemPointsFromLines", "Pobierz punkty dostosowania z linii na rysunku"),
          &QAction::triggered, this, [this] { RunCommand(WindowCommand::PointsFromLines); });
  menu->addSeparator();
  connect(Item(menu, "MenuItemImportCsv", "Import CSV..."), &QAction::triggered, this,
          [this] { RunCommand(WindowCommand::ImportCsv); });
  connect(Item(menu, "MenuItemExportCsv", "Eksport CSV..."), &QAction::triggered, this,
          [this] { RunCommand(WindowCommand::ExportCsv); });
  return menu;
}

// Opens the menu at the bottom-left corner of the moreOptions_ button, (0, height) in its own
// coordinates. tableMenu_ must already hold the menu that BuildTableMenu built.
void TDalveroFrm::ShowPopupTableMenu() {
  tableMenu_->popup(moreOptions_->mapToGlobal(QPoint(0, moreOptions_->height())));
}

}  // namespace velmora
