// Task files on the main window: save, open, compare, the unsaved-task
// question and the four commands of the "&Pilk" menu.
#include <QCloseEvent>
#include <QComboBox>
#include <QRadioButton>
#include <QTabWidget>
#include <filesystem>

#include "app/TZmGrid.h"
#include "app/ControlState.h"
#include "app/TDalveroFrm.h"
#include "app/WorkspaceLink.h"
#include "common/FileHelpers.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/ProgramPaths.h"
#include "common/UserDialogs.h"
#include "session/TaskSetUp.h"

namespace velmora {

namespace {

// The filter is used by both the open and the save dialogs. The suffix is passed to SaveFile along
// with it.
constexpr const char* kTaskFilter = "Zadanie transformacji (*.tra)";
constexpr const char* kTaskSuffix = "tra";

// Every "%s" in the translated text is replaced by the data, e.g. kTaskNotSavedKey with "a.tra"
// names that file in the message.
std::string ProblemText(const TaskProblem& problem) {
  return ReplaceAll(TranslateMessage(problem.key), "%s", problem.data);
}

// This is a linear search where the first case-insensitive match wins. It returns -1 when nothing
// matches, which setCurrentIndex takes as no selection.
int IndexIgnoringCase(const QComboBox* list, const std::string& text) {
  const QString wanted = QString::fromStdString(text);
  for (int i = 0; i < list->count(); ++i)
    if (list->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

// The entries keep the order of kTaskControls, and each widget is looked up by object name among
// the window's descendants. Only the grid entry carries a model, the workspace table. Any other
// name not found gives a null widget.
std::vector<StoredControl> TDalveroFrm::TaskControls() {
  std::vector<StoredControl> controls;
  for (const TaskControl& control : kTaskControls) {
    if (control.name == std::string(kTaskGridName)) {
      // The table widget over the workspace's table, whatever its class.
      auto* grid = findChild<QWidget*>(kTaskGridName);
      // calGrd_ stands in when no descendant carries the grid's object name.
      controls.push_back({grid ? grid : calGrd_, &link_.Table()});
    } else {
      controls.push_back({findChild<QWidget*>(control.name), nullptr});
    }
  }
  return controls;
}

std::string TDalveroFrm::TaskTemplatePath() const {
  return ProgramFolder() + "/" + kNewTaskTemplate;
}

// The controls are written first, then the two system names under kTaskProjectionsSection. A
// failed write shows the file name in an error and returns false.
bool TDalveroFrm::SaveTask(const std::string& fileName) {
  TaskDocument file = TaskDocumentToUpdate(fileName);
  SaveControls(file, TaskControls());
  file.SetValue(kTaskProjectionsSection, kTaskSourceKey, proj1_->currentText().toStdString());
  file.SetValue(kTaskProjectionsSection, kTaskTargetKey, proj2_->currentText().toStdString());
  if (WriteTaskFile(fileName, file)) return true;
  dialogs_.ShowError(ProblemText({kTaskNotSavedKey, fileName}));
  return false;
}

bool TDalveroFrm::LoadTask(const std::string& fileName) {
  // A file that is no task, or whose table is beyond the bounds, changes nothing.
  const TaskFileRead read = ReadTaskFile(fileName, kTaskGridName);
  std::optional<TaskProblem> problem = read.problem;
  // The grid is checked only when the file itself was read, so at most one error is shown.
  if (!problem) problem = read.document->Grid(kTaskGridName, fileName).problem;
  if (problem) {
    dialogs_.ShowError(ProblemText(*problem));
    return false;
  }
  const TaskDocument& file = *read.document;
  pages_->hide();
  LoadControls(file, TaskControls());
  const std::string name1 = file.Projection(kTaskSourceKey);
  const std::string name2 = file.Projection(kTaskTargetKey);
  proj1_->setCurrentIndex(IndexIgnoringCase(proj1_, name1));
  proj2_->setCurrentIndex(IndexIgnoringCase(proj2_, name2));
  // A name counts as missing only when the file holds it but the list has no such entry. An empty
  // name is not reported.
  const std::string missing1 = !name1.empty() && proj1_->currentIndex() < 0 ? name1 : "";
  const std::string missing2 = !name2.empty() && proj2_->currentIndex() < 0 ? name2 : "";
  // The warning is shown only while radioProj_ is checked.
  if ((!missing1.empty() || !missing2.empty()) && radioProj_->isChecked()) {
    ModalScope scope(this);
    dialogs_.ShowWarning(SwitchedOffSystemsText(missing1, missing2));
  }
  pages_->show();
  ControlsUpdate();
  stale_ = true;
  update();
  return true;
}

// An unreadable file returns false, so ConfirmTaskSaved then asks the question.
bool TDalveroFrm::TaskMatchesFile(const std::string& fileName) {
  const std::optional<std::string> bytes = ReadFileBytes(fileName);
  return bytes && ControlsMatch(TaskDocument(*bytes), TaskControls());
}

std::string TDalveroFrm::ChooseTaskFileToSave() {
  ModalScope scope(this);
  return chooser_->SaveFile(this, QString::fromUtf8(kTaskFilter), kTaskSuffix).toStdString();
}

bool TDalveroFrm::SaveTaskAs() {
  const std::string name = ChooseTaskFileToSave();
  // An empty name means the dialog was cancelled, and the caption stays as it was.
  if (name.empty() || !SaveTask(name)) return false;
  SetTaskCaption(name);
  return true;
}

// The current task is compared with its own file, or with the template when it has no file yet.
// With no such file, or with no difference, it returns true without asking. "No" discards the
// changes, "Yes" saves, and any other answer returns false so the caller stops.
bool TDalveroFrm::ConfirmTaskSaved() {
  const std::string reference = taskFileName_.empty() ? TaskTemplatePath() : taskFileName_;
  std::error_code ec;
  if (!std::filesystem::exists(reference, ec)) return true;
  if (TaskMatchesFile(reference)) return true;
  DialogAnswer answer;
  {
    ModalScope scope(this);
    answer = dialogs_.AskYesNoCancel(TranslateMessage("TaskMsg6"), {}, MessageIcon::Warning);
  }
  switch (answer) {
    case DialogAnswer::No:
      return true;
    case DialogAnswer::Yes:
      // A save that fails leaves the user where he was.
      if (!taskFileName_.empty()) return SaveTask(taskFileName_);
      return SaveTaskAs();
    default:
      return false;
  }
}

void TDalveroFrm::InstallTaskCommands() {
  commands_.Set(WindowCommand::NewTask, [this] {
    ModalScope scope(this);
    if (!ConfirmTaskSaved()) return false;
    std::error_code ec;
    // Without a template the controls keep their values, but the task still loses its file name.
    if (std::filesystem::exists(TaskTemplatePath(), ec)) LoadTask(TaskTemplatePath());
    SetTaskCaption(std::string());
    return true;
  });
  commands_.Set(WindowCommand::OpenTask, [this] {
    ModalScope scope(this);
    if (!ConfirmTaskSaved()) return false;
    const QStringList chosen = chooser_->OpenFiles(this, QString::fromUtf8(kTaskFilter), false);
    // A cancelled dialog or a file that fails to load leaves the current task and its caption
    // untouched. Only the first chosen file is used.
    if (chosen.isEmpty()) return false;
    const std::string name = chosen.first().toStdString();
    if (!LoadTask(name)) return false;
    SetTaskCaption(name);
    return true;
  });
  commands_.Set(WindowCommand::SaveTask, [this] {
    ModalScope scope(this);
    if (taskFileName_.empty()) return SaveTaskAs();
    return SaveTask(taskFileName_);
  });
  commands_.Set(WindowCommand::SaveTaskAs, [this] {
    ModalScope scope(this);
    return SaveTaskAs();
  });
}

// Ignoring the event keeps the window open when the question is cancelled or a save fails.
void TDalveroFrm::closeEvent(QCloseEvent* event) {
  if (!ConfirmTaskSaved()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace velmora
