#pragma once
// The main window: the transformation set-up (page 0), the CAD drawings
// (page 1), the text and DXF files (page 2) and the one-point calculator
// (page 3), with the menus and the rules that show and enable the controls.
#include <QMainWindow>
#include <QStringList>
#include <string>

#include <memory>
#include <vector>

#include "app/FileChooser.h"
#include "app/TopmostBand.h"
#include "app/WindowCommands.h"
#include "session/TransformationSession.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace velmora {

class TZmGrid;
class DrawingPicker;
class PickingCommands;
struct StoredControl;
struct SystemRecognition;
class PointDatabaseCommands;
class TResidualPlotFrm;
class TFileListView;
class TValEdit;
class UserDialogs;
class WorkspaceLink;

enum MainPage : int { kPageSetup = 0, kPageCad = 1, kPageFiles = 2, kPageCalculator = 3 };

// Client height of the window as designed, and each page's default.
inline constexpr int kDesignedClientHeight = 262;
inline constexpr int kDefaultPageHeight = 249;      // pages 0 and 3
inline constexpr int kDefaultListPageHeight = 329;  // pages 1 and 2
inline constexpr int kDesignedClientWidth = 600;

// Settings of the window.
inline constexpr const char* kSetupSection = "setup";
inline constexpr const char* kStayOnTopKey = "StayOnTop";
inline constexpr const char* kSaveCopyKey = "SaveCopy";
inline constexpr const char* kPageSizeSection = "PageSize";
std::string PageHeightKey(int page);  // "Page<n>Height"
int DefaultPageHeight(int page);

class TDalveroFrm : public QMainWindow, public TopmostWindow {
  Q_OBJECT

 public:
  TDalveroFrm(WorkspaceLink& link, UserDialogs& dialogs, QWidget* parent = nullptr);
  ~TDalveroFrm() override;

  void RefreshPrjList();
  void ControlsUpdate();
  void SetTaskCaption(const std::string& fileName);
  const std::string& TaskFileName() const { return taskFileName_; }

  // Task files: the set-up of pages 0 and 1 with the systems chosen.
  bool SaveTask(const std::string& fileName);
  bool LoadTask(const std::string& fileName);
  // Whether the stored controls equal the file (the systems are not compared).
  bool TaskMatchesFile(const std::string& fileName);
  // The unsaved-task question; false: the caller must not go on.
  bool ConfirmTaskSaved();

  // Offers each path to the list of the active page (pages 1 and 2 only).
  void DropFiles(const QStringList& paths);

  // "Rozpoznaj układ": with files listed and a CAD program connected, a menu
  // under the button offers both samples; otherwise the first listed text or
  // DXF file, or the drawing when no file is listed.
  void RecognizeSystem();
  // The sample from the first listed file.
  void RecognizeFromFiles();
  // The sample from the drawing open in the CAD program.
  void RecognizeFromDrawing();

  // "Przelicz".
  void Calculate();
  // "&Zamień układy miejscami".
  void SwapSystems();
  void ShowAboutBox();
  void OpenHelp();

  bool ParametersStale() const { return stale_; }
  int KindCode() const { return kind_; }
  const std::string& SourceName() const { return sourceName_; }
  const std::string& TargetName() const { return targetName_; }
  // The set-up page 0 holds now.
  TransformationSettings CurrentSettings() const;
  // The backup-copy option ("&Twórz kopie transformowanych plików (*.bak)").
  bool MakeBackupCopies() const;
  const QString& HelpFilePath() const { return helpFile_; }

  int ClientHeight() const;
  void SetClientHeight(int height);

  WindowCommands& Commands() { return commands_; }
  // The open and save dialogs (tests put their own in place).
  void SetFileChooser(std::unique_ptr<FileChooser> chooser) { chooser_ = std::move(chooser); }
  WorkspaceLink& Link() { return link_; }
  PointDatabaseCommands& PointDatabase() { return *pointDb_; }
  // Where the drawing commands take points from (tests put their own in place).
  void SetDrawingPicker(std::unique_ptr<DrawingPicker> picker);
  DrawingPicker& Picker();
  PickingCommands& Picking() { return *picking_; }

  void LeaveTopmostBand() override;
  void RestoreTopmostBand() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  QWidget* BuildSetupPage();
  QWidget* BuildCadPage();
  QWidget* BuildFilesPage();
  QWidget* BuildCalculatorPage();
  QMenu* BuildTableMenu();
  void ConnectControls();

  void FirstShow();
  void SystemListChanged();
  void PageChanged(int page);
  void ToggleStayOnTop();
  void ToggleSaveCopy();
  void ToolsMenuAboutToShow();
  void RunCommand(WindowCommand command);
  void ManageSystems();
  void ShowPopupTableMenu();
  void AddFiles(TFileListView* list, const QString& filter, bool textAndDxfOnly);
  void ReportSettingFailure(bool ok, const std::string& message);
  void ComputeParameters();
  std::vector<StoredControl> TaskControls();
  std::string TaskTemplatePath() const;
  void InstallTaskCommands();
  // "Start !" of the CAD page, and the page's options by the CAD platform.
  void BtnTransformCadNowClick();
  void UpdateCadOptions();
  // The save dialog for a task; empty when cancelled.
  std::string ChooseTaskFileToSave();
  bool SaveTaskAs();
  void ShowResidualPlot();
  void ImportCsv();
  void ExportCsv();
  void BuildRecognizeMenu();
  void SelectRecognisedSystem(const SystemRecognition& found);

  WorkspaceLink& link_;
  UserDialogs& dialogs_;
  WindowCommands commands_;
  std::unique_ptr<FileChooser> chooser_ = std::make_unique<QtFileChooser>();
  PointDatabaseCommands* pointDb_ = nullptr;  // a child of the window
  std::unique_ptr<DrawingPicker> picker_;     // made on first use
  PickingCommands* picking_ = nullptr;        // a child of the window

  QTabWidget* pages_ = nullptr;
  // Page 0.
  QRadioButton* radioProj_ = nullptr;
  QRadioButton* radioPoints_ = nullptr;
  QWidget* panelProj_ = nullptr;
  QWidget* panelCp_ = nullptr;
  QComboBox* proj1_ = nullptr;
  QComboBox* proj2_ = nullptr;
  QPushButton* recognize_ = nullptr;
  QMenu* recognizeMenu_ = nullptr;
  QCheckBox* globCor_ = nullptr;
  QComboBox* transMet_ = nullptr;
  QCheckBox* hausbrandt_ = nullptr;
  QToolButton* moreOptions_ = nullptr;
  TZmGrid* calGrd_ = nullptr;
  QMenu* tableMenu_ = nullptr;
  TResidualPlotFrm* residualPlot_ = nullptr;  // made at the first fit
  // Page 1.
  QRadioButton* radioSingleDgn_ = nullptr;
  QRadioButton* radioMultipleDgn_ = nullptr;
  QCheckBox* msSetGlobalOrigin_ = nullptr;
  TValEdit* msOriginX_ = nullptr;
  TValEdit* msOriginY_ = nullptr;
  TFileListView* listDgn_ = nullptr;
  QToolButton* addFilesCad_ = nullptr;
  QToolButton* clearFilesCad_ = nullptr;
  // Page 2.
  TFileListView* listTxt_ = nullptr;
  QToolButton* clearFilesTxt_ = nullptr;
  // Page 3.
  TValEdit* xp_ = nullptr;
  TValEdit* yp_ = nullptr;
  QLineEdit* xw_ = nullptr;
  QLineEdit* yw_ = nullptr;
  // Menus.
  QAction* stayOnTop_ = nullptr;
  QAction* saveCopy_ = nullptr;
  QAction* clipboard_ = nullptr;
  QAction* showDb_ = nullptr;

  bool firstShown_ = false;
  bool stale_ = true;
  int kind_ = kKindBetweenSystems;
  int page_ = kPageSetup;
  std::string sourceName_;
  std::string targetName_;
  std::string taskFileName_;
  QString helpFile_;
};

}  // namespace velmora
