/*
 * Main window. It builds its four tab pages, each inside a scroll area, builds its menus, connects
 * its controls and registers every window command in commands_. Some commands are delegated to
 * helpers it creates, PointDatabaseCommands and PickingCommands, which work on the same table as
 * link_. stale_ marks that the calculator's preparation must be rebuilt before the next result. It
 * is set by any change to the set-up, a swap, a page change or an import, and cleared only after a
 * successful Prepare. Settings are read on the first show, and each page's height is saved when
 * the page is left.
 */
#include "app/TDalveroFrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/TResidualPlot.h"
#include "app/TZmGrid.h"
#include "app/CadLinkProgram.h"
#include "app/ControlPointsFromLines.h"
#include "app/ClipboardCommand.h"
#include "app/FileListRun.h"
#include "app/DrawingPicker.h"
#include "app/PickingCommands.h"
#include "app/PointDatabaseCommands.h"
#include "app/LanguageChoice.h"
#include "app/TAboutBox.h"
#include "app/TFileListView.h"
#include "app/TProjectionsFrm.h"
#include "app/TTabSheet.h"
#include "app/TValEdit.h"
#include "app/WorkspaceLink.h"
#include "common/Language.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "update/UpdateCheck.h"
#include "common/ProgramIdentity.h"
#include "common/ProgramPaths.h"
#include "common/Settings.h"
#include "common/UserDialogs.h"
#include "controlpoints/ControlPointTable.h"
#include "controlpoints/ZmGridModel.h"
#include "files/TextFile.h"
#include "session/GlobalCorrections.h"
#include "session/SystemRecognition.h"
#include "platform/ComponentTranslation.h"

namespace velmora {

namespace {

// The help beside the program.
constexpr const char* kHelpFile = "help/index.html";

// Columns exchanged by "&Zamień układy miejscami": number, X, Y of each side.
constexpr std::pair<int, int> kSwappedColumns[] = {
    {kColNumberP, kColNumberW}, {kColXp, kColXw}, {kColYp, kColYw}};

// Matches without regard to case and returns -1 when absent, which setCurrentIndex takes as no
// selection.
int Index(const QComboBox* list, const std::string& text) {
  const QString wanted = QString::fromStdString(text);
  for (int i = 0; i < list->count(); ++i)
    if (list->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

constexpr const char* kCsvFilter = "Pliki tekstowe CSV (*.csv);;Wszystkie pliki (*.*)";

// A keyed message with its "%s" filled in.
std::string KeyedText(const std::string& key, const std::string& data) {
  // Every "%s" in the translated text is replaced, not only the first.
  return ReplaceAll(TranslateMessage(key), "%s", data);
}

}  // namespace

// Example: page 2 gives "Page2Height".
std::string PageHeightKey(int page) { return "Page" + std::to_string(page) + "Height"; }

int DefaultPageHeight(int page) {
  // The CAD and files pages hold file lists and get the taller default.
  return page == kPageCad || page == kPageFiles ? kDefaultListPageHeight : kDefaultPageHeight;
}

TDalveroFrm::TDalveroFrm(WorkspaceLink& link, UserDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), link_(link), dialogs_(dialogs) {
  setObjectName("DalveroFrm");
  // An empty display name leaves Qt nothing to add to the window title.
  QApplication::setApplicationDisplayName(QString());
  setWindowTitle(QString::fromStdString(FullProductTitle()));
  setAcceptDrops(true);

  auto* central = new QWidget(this);
  central->setObjectName("CentralPanel");
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  pages_ = new QTabWidget(central);
  pages_->setObjectName("PageControl");
  layout->addWidget(pages_);
  setCentralWidget(central);

  struct PageDefinition {
    const char* name;
    const char* caption;
    QWidget* (TDalveroFrm::*build)();
  };
  // The order of this array sets each tab's index.
  const PageDefinition pages[] = {
      {"TabSheetSetup", "Dane transformacji", &TDalveroFrm::BuildSetupPage},
      {"TabSheetDGN", "Transformacja CAD", &TDalveroFrm::BuildCadPage},
      {"TabSheetTXT", "Transformacja TXT, DXF", &TDalveroFrm::BuildFilesPage},
      {"TabSheetCalc", "Kalkulator", &TDalveroFrm::BuildCalculatorPage},
  };
  for (const PageDefinition& page : pages) {
    auto* sheet = new TTabSheet(pages_, page.name, QString::fromUtf8(page.caption));
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    // A page taller than the height kept for it scrolls.
    auto* scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Calls the page's build member on this window; each builder creates the widgets that the
    // later steps use.
    scroll->setWidget((this->*page.build)());
    sheetLayout->addWidget(scroll);
  }
  BuildMenus();
  // Must come after the pages are built, because it connects signals of widgets that the builders
  // create.
  ConnectControls();
  commands_.Set(WindowCommand::ComputeParameters, [this] { return ComputeParameters(), false; });
  commands_.Set(WindowCommand::ImportCsv, [this] { return ImportCsv(), false; });
  commands_.Set(WindowCommand::ExportCsv, [this] { return ExportCsv(), false; });
  commands_.Set(WindowCommand::CheckForUpdates, [this] { return CheckForUpdates(dialogs_), false; });
  InstallTaskCommands();
  pointDb_ = new PointDatabaseCommands(this, this, link_.Table(), calGrd_, dialogs_,
                                       [this]() -> FileChooser& { return *chooser_; });
  pointDb_->Install(commands_);
  commands_.Set(WindowCommand::TransformFilesNow, [this] {
    // The settings are read through a lambda, so the run uses the lists as they are when it
    // starts.
    const FileListRunSetUp setUp{[this] { return CurrentSettings(); }, MakeBackupCopies()};
    RunFileList(*listTxt_, link_, setUp, this);
    return false;
  });
  commands_.Set(WindowCommand::TransformCadNow, [this] { return BtnTransformCadNowClick(), false; });
  commands_.Set(WindowCommand::ManageSystems, [this] {
    return ShowSystemsDialog(link_.GetWorkspace().SystemCatalogue(), dialogs_, this);
  });
  commands_.Set(WindowCommand::RecognizeSystem, [this] { return RecognizeSystem(), false; });
  BuildRecognizeMenu();
  // Created after pointDb_, which its database getter calls; the calculator edits are taken from
  // the built calculator page.
  picking_ = new PickingCommands(
      this, this, link_.Table(), CalculatorEdits{xp_, yp_, xw_, yw_},
      [this]() -> DrawingPicker& { return Picker(); },
      [this] { return pointDb_->Link(); });
  picking_->Install(commands_);
  InstallCadLinkCommands(commands_, this, dialogs_);
  InstallControlPointsFromLines(commands_, [this]() -> DrawingPicker& { return Picker(); }, link_.Table(), calGrd_);
  commands_.Set(WindowCommand::TransformClipboard,
                [this] { return TransformClipboard(link_, dialogs_, CurrentSettings()), false; });
  // The menu bar's height is added so that the client area below it gets the designed size.
  resize(kDesignedClientWidth, kDesignedClientHeight + menuBar()->sizeHint().height());
}

TDalveroFrm::~TDalveroFrm() = default;

void TDalveroFrm::ConnectControls() {
  // toggled fires for both radio buttons of a pair, so one click can run ControlsUpdate twice; it
  // has no side effect beyond recomputing the controls.
  connect(radioProj_, &QRadioButton::toggled, this, [this] { ControlsUpdate(); });
  connect(radioPoints_, &QRadioButton::toggled, this, [this] { ControlsUpdate(); });
  connect(transMet_, &QComboBox::currentIndexChanged, this, [this] { ControlsUpdate(); });
  connect(radioSingleDgn_, &QRadioButton::toggled, this, [this] { ControlsUpdate(); });
  connect(radioMultipleDgn_, &QRadioButton::toggled, this, [this] { ControlsUpdate(); });
  connect(msSetGlobalOrigin_, &QCheckBox::toggled, this, [this] { ControlsUpdate(); });
  connect(proj1_, &QComboBox::currentIndexChanged, this, [this] { SystemListChanged(); });
  connect(proj2_, &QComboBox::currentIndexChanged, this, [this] { SystemListChanged(); });
  // Any change of the set-up makes the calculator prepare again.
  connect(globCor_, &QCheckBox::toggled, this, [this] { stale_ = true; });
  connect(hausbrandt_, &QCheckBox::toggled, this, [this] { stale_ = true; });
  connect(pages_, &QTabWidget::currentChanged, this, [this](int page) { PageChanged(page); });
}

// ---------------------------------------------------------------- first showing

void TDalveroFrm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // showEvent comes again after each hide and show, but settings are read and lists filled only
  // once.
  if (!firstShown_) {
    firstShown_ = true;
    FirstShow();
  }
}

void TDalveroFrm::FirstShow() {
  // With a language file chosen the window takes its texts too.
  TranslateWindows({this});
  const QString help = QString::fromStdString(ProgramFolder()) + "/" + kHelpFile;
  // An empty path means no help file was found; OpenHelp checks for the file again before opening
  // it.
  helpFile_ = QFileInfo::exists(help) ? help : QString();
  const bool onTop = ReadSettingBool(kSetupSection, kStayOnTopKey, false);
  stayOnTop_->setChecked(onTop);
  SetStayOnTop(this, onTop);
  saveCopy_->setChecked(ReadSettingBool(kSetupSection, kSaveCopyKey, false));
  // Index 0 makes ControlsUpdate compute kind 1 when points are chosen.
  transMet_->setCurrentIndex(0);
  RefreshPrjList();
  ControlsUpdate();
}

// ---------------------------------------------------------------- system lists

void TDalveroFrm::RefreshPrjList() {
  const SystemListResult systems = link_.ListSystems();
  // With no result found the lists keep their entries.
  if (!systems.found) return;
  if (systems.error) dialogs_.ShowError(KeyedText(systems.error->key, systems.error->data));
  if (!systems.warnings.empty()) {
    std::string text;
    // Warnings are joined one per line into a single box.
    for (const std::string& warning : systems.warnings) text += (text.empty() ? "" : "\n") + warning;
    dialogs_.ShowWarning(text);
  }
  const std::string selected1 = proj1_->currentText().toStdString();
  const std::string selected2 = proj2_->currentText().toStdString();
  const bool had1 = proj1_->currentIndex() >= 0;
  const bool had2 = proj2_->currentIndex() >= 0;
  {
    // Signals are blocked so that clearing and filling do not run SystemListChanged for every
    // item; it runs once at the end.
    const QSignalBlocker block1(proj1_);
    const QSignalBlocker block2(proj2_);
    proj1_->clear();
    proj2_->clear();
    for (const std::string& name : systems.names) {
      proj1_->addItem(QString::fromStdString(name));
      proj2_->addItem(QString::fromStdString(name));
    }
    // A list that had a selection gets the same name back by text, or -1 if the name is gone; a
    // list without a selection stays empty.
    proj1_->setCurrentIndex(had1 ? Index(proj1_, selected1) : -1);
    proj2_->setCurrentIndex(had2 ? Index(proj2_, selected2) : -1);
  }
  SystemListChanged();
}

void TDalveroFrm::SystemListChanged() {
  // Names are kept only while a list has a selection, so a name missing after a refresh survives
  // in sourceName_ and targetName_.
  if (proj1_->currentIndex() >= 0) sourceName_ = proj1_->currentText().toStdString();
  if (proj2_->currentIndex() >= 0) targetName_ = proj2_->currentText().toStdString();
  const bool applies = GlobalCorrectionsApply(sourceName_, targetName_);
  globCor_->setEnabled(applies);
  // Global corrections are turned off whenever they do not apply to the pair, so a stale tick is
  // not carried over.
  if (!applies) globCor_->setChecked(false);
  stale_ = true;
}

TransformationSettings TDalveroFrm::CurrentSettings() const {
  TransformationSettings settings;
  settings.kind = kind_;
  // The lists are read again: a swap exchanges their entries only.
  settings.sourceName =
      proj1_->currentIndex() >= 0 ? proj1_->currentText().toStdString() : sourceName_;
  settings.targetName =
      proj2_->currentIndex() >= 0 ? proj2_->currentText().toStdString() : targetName_;
  // A box that is ticked but disabled counts as off.
  settings.globalCorrections = globCor_->isEnabled() && globCor_->isChecked();
  settings.hausbrandt = hausbrandt_->isChecked();
  return settings;
}

void TDalveroFrm::SwapSystems() {
  {
    const QSignalBlocker block1(proj1_);
    const QSignalBlocker block2(proj2_);
    // With signals blocked SystemListChanged does not run, which is why CurrentSettings reads the
    // lists again instead of using the stored names.
    const int source = proj1_->currentIndex();
    proj1_->setCurrentIndex(proj2_->currentIndex());
    proj2_->setCurrentIndex(source);
  }
  ZmGridModel& table = link_.Table();
  // Row 0 is the header and is not swapped. Each data row exchanges its number, X and Y between
  // the two sides.
  for (int row = 1; row < table.RowCount(); ++row) {
    for (const auto& [a, b] : kSwappedColumns) {
      const std::string first = table.Cell(a, row);
      table.SetCell(a, row, table.Cell(b, row));
      table.SetCell(b, row, first);
    }
  }
  // The calculator must not go on with the preparation of the other direction.
  stale_ = true;
}

void TDalveroFrm::ManageSystems() {
  bool changed = false;
  {
    ModalScope scope(this);
    // The scope takes the window out of the topmost band for the dialog; the lists are refreshed
    // only when the command reports a change.
    changed = commands_.Run(WindowCommand::ManageSystems, dialogs_);
  }
  if (changed) RefreshPrjList();
}

// ---------------------------------------------------------------- control rules

void TDalveroFrm::ControlsUpdate() {
  const bool betweenSystems = radioProj_->isChecked();
  panelProj_->setVisible(betweenSystems);
  panelCp_->setVisible(!betweenSystems);
  // Example: the third method (index 2) gives kind 3, and any change of kind marks the preparation
  // stale.
  const int kind = betweenSystems ? kKindBetweenSystems : transMet_->currentIndex() + 1;
  if (kind != kind_) stale_ = true;
  kind_ = kind;
  clearFilesTxt_->setEnabled(listTxt_->Count() > 0);

  // The CAD page: the list and its buttons only for "Lista plików"; with no
  // CAD platform detected every option is open.
  const bool list = radioMultipleDgn_->isChecked();
  // The CAD list and its buttons are shown only for the multiple-file choice, and the origin edits
  // only when the origin box is ticked.
  listDgn_->setVisible(list);
  addFilesCad_->setVisible(list);
  clearFilesCad_->setVisible(list);
  clearFilesCad_->setEnabled(listDgn_->Count() > 0);
  const bool origin = msSetGlobalOrigin_->isChecked();
  msOriginX_->setVisible(origin);
  msOriginY_->setVisible(origin);
  UpdateCadOptions();
}

// ---------------------------------------------------------------- pages

int TDalveroFrm::ClientHeight() const {
  // The menu bar is left out, so a height saved and restored through SetClientHeight does not
  // depend on whether the menu is shown.
  return height() - (menuBar()->isVisible() ? menuBar()->height() : 0);
}

void TDalveroFrm::SetClientHeight(int height) {
  resize(width(), height + (menuBar()->isVisible() ? menuBar()->height() : 0));
}

void TDalveroFrm::PageChanged(int page) {
  // The height of the page being left is kept for it.
  const SettingWriteResult written =
      WriteSettingInt(kPageSizeSection, PageHeightKey(page_), ClientHeight());
  page_ = page;
  if (!written) ReportSettingFailure(false, written.message);
  // A page with no saved height gets its default size.
  SetClientHeight(ReadSettingInt(kPageSizeSection, PageHeightKey(page), DefaultPageHeight(page)));
  ControlsUpdate();
  stale_ = true;
}

// ---------------------------------------------------------------- calculator

void TDalveroFrm::Calculate() {
  // Letters typed instead of a coordinate are not read as 0.
  for (const TValEdit* edit : {xp_, yp_}) {
    // Text the edit refused comes first. Otherwise the edit's own text is checked when it holds no
    // number, and any non-blank text stops the calculation with an error.
    const QString typed = edit->RejectedText().isEmpty() && edit->HoldsNoNumber()
                              ? edit->text()
                              : edit->RejectedText();
    if (!typed.trimmed().isEmpty()) {
      dialogs_.ShowError(KeyedText("CalcMsg1", typed.toStdString()));
      return;
    }
  }
  if (stale_) {
    // A failed preparation leaves stale_ set, so the next Calculate tries again.
    if (!link_.Prepare(CurrentSettings())) return;
    stale_ = false;
  }
  const TransformedPoint result =
      link_.TransformPoint(static_cast<double>(xp_->Value()), static_cast<double>(yp_->Value()));
  if (!result.ok) {
    // A point the transformation cannot reach has no result to show.
    dialogs_.ShowWarning(KeyedText("CalcMsg2", xp_->text().toStdString() + " " +
                                                   yp_->text().toStdString()));
    return;
  }
  // Both results are formatted with the number of decimals the link gives for the current
  // preparation.
  const int decimals = link_.ResultDecimals();
  xw_->setText(QString::fromStdString(FormatFixed(decimals, result.x)));
  yw_->setText(QString::fromStdString(FormatFixed(decimals, result.y)));
}

// ---------------------------------------------------------------- menus

void TDalveroFrm::ToggleStayOnTop() {
  const bool on = stayOnTop_->isChecked();
  // The window changes at once, and the choice is then saved; a failed write only shows its
  // message.
  SetStayOnTop(this, on);
  const SettingWriteResult written = WriteSettingBool(kSetupSection, kStayOnTopKey, on);
  ReportSettingFailure(written.ok, written.message);
}

void TDalveroFrm::ToggleSaveCopy() {
  const SettingWriteResult written =
      WriteSettingBool(kSetupSection, kSaveCopyKey, saveCopy_->isChecked());
  ReportSettingFailure(written.ok, written.message);
}

bool TDalveroFrm::MakeBackupCopies() const { return saveCopy_->isChecked(); }

void TDalveroFrm::ToolsMenuAboutToShow() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  // Checked each time the Tools menu opens, so the item follows the clipboard's current content.
  clipboard_->setEnabled(data && data->hasText());
}

void TDalveroFrm::RunCommand(WindowCommand command) { commands_.Run(command, dialogs_); }

void TDalveroFrm::ReportSettingFailure(bool ok, const std::string& message) {
  if (!ok) dialogs_.ShowError(message);
}

void TDalveroFrm::LeaveTopmostBand() { SetStayOnTop(this, false); }

// Returns to the ticked choice, not always to on top.
void TDalveroFrm::RestoreTopmostBand() { SetStayOnTop(this, stayOnTop_->isChecked()); }

void TDalveroFrm::SetTaskCaption(const std::string& fileName) {
  taskFileName_ = fileName;
  QString caption = QString::fromStdString(FullProductTitle());
  if (!fileName.empty())
    caption += " [" + QFileInfo(QString::fromStdString(fileName)).fileName() + "]";
  setWindowTitle(caption);
}

void TDalveroFrm::ShowAboutBox() {
  ModalScope scope(this);
  TAboutBox box(this);
  // The box gets the chosen language before it opens.
  TranslateComponents(Language(), {&box});
  box.exec();
}

void TDalveroFrm::OpenHelp() {
  if (helpFile_.isEmpty() || !QFileInfo::exists(helpFile_)) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile_));
}

// ---------------------------------------------------------------- files

void TDalveroFrm::AddFiles(TFileListView* list, const QString& filter, bool textAndDxfOnly) {
  QStringList chosen;
  {
    ModalScope scope(this);
    // Several files may be chosen; with textAndDxfOnly set, files that are not text or DXF are
    // left out.
    chosen = chooser_->OpenFiles(this, filter, true);
  }
  for (const QString& path : chosen)
    if (!textAndDxfOnly || IsTextOrDxfFile(path.toStdString())) list->AddFile(path);
  ControlsUpdate();
}

// ---------------------------------------------------------------- control points

void TDalveroFrm::ComputeParameters() {
  if (!link_.Prepare(CurrentSettings())) return;
  // Marked fresh only after a successful Prepare, so the calculator then uses the same preparation
  // as the plot.
  stale_ = false;
  ShowResidualPlot();
  dialogs_.ShowInformation(link_.Session().Summary());
}

void TDalveroFrm::ShowResidualPlot() {
  // Created once and placed at the main window's top-right corner; later calls only replot it and
  // bring it forward.
  if (residualPlot_ == nullptr) {
    residualPlot_ = new TResidualPlotFrm(this, dialogs_, [this]() -> FileChooser& { return *chooser_; });
    TranslateComponents(Language(), {residualPlot_});
    residualPlot_->resize(residualPlot_->sizeHint());
    residualPlot_->move(frameGeometry().topRight());
  }
  residualPlot_->Plot()->SetPoints(ResidualsOf(link_.GetWorkspace().Fit().Points()));
  residualPlot_->show();
  residualPlot_->raise();
}

void TDalveroFrm::ImportCsv() {
  QStringList chosen;
  {
    ModalScope scope(this);
    chosen = chooser_->OpenFiles(this, QString::fromUtf8(kCsvFilter), false);
  }
  if (chosen.isEmpty()) return;
  // The first line is a header line; the rows are replaced from row 1.
  if (!link_.Table().ImportCsv(chosen.first().toStdString(), false, true))
    dialogs_.ShowError(KeyedText("CsvMsg1", chosen.first().toStdString()));
  // The preparation is marked stale even when the import fails.
  stale_ = true;
}

void TDalveroFrm::ExportCsv() {
  QString file;
  {
    ModalScope scope(this);
    file = chooser_->SaveFile(this, QString::fromUtf8(kCsvFilter), "csv");
  }
  if (file.isEmpty()) return;
  // A header line, without the format codes.
  if (!link_.Table().ExportCsv(file.toStdString(), true, false))
    dialogs_.ShowError(KeyedText("CsvMsg2", file.toStdString()));
}

void TDalveroFrm::DropFiles(const QStringList& paths) {
  const int page = pages_->currentIndex();
  // Drops count only on the CAD and files pages; the CAD list takes any file, the files list only
  // text or DXF.
  if (page != kPageCad && page != kPageFiles) return;
  for (const QString& path : paths) {
    if (page == kPageCad)
      listDgn_->AddFile(path);
    else if (IsTextOrDxfFile(path.toStdString()))
      listTxt_->AddFile(path);
  }
  ControlsUpdate();
}

void TDalveroFrm::dragEnterEvent(QDragEnterEvent* event) {
  const int page = pages_->currentIndex();
  // Other pages do not accept the drag, so no drop is offered there.
  if (event->mimeData()->hasUrls() && (page == kPageCad || page == kPageFiles))
    event->acceptProposedAction();
}

void TDalveroFrm::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  DropFiles(paths);
  event->acceptProposedAction();
}

}  // namespace velmora
