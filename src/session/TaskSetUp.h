#pragma once
// The controls a task file stores, in the order they are written, and the
// set-up the main window prepares after opening a task: between the two
// stored systems with "Korekty globalne", or the stored control-point table
// with the stored method and "Poprawki Hausbrandta".
#include <array>
#include <optional>
#include <string>

#include "session/TaskFile.h"
#include "session/TransformationSession.h"

namespace velmora {

// The section of the control-point table in a task file.
inline constexpr const char* kTaskGridName = "CalGrd";

struct TaskControl {
  const char* name;       // the control's name, the key in its section
  const char* className;  // its class as the task file knows it
};

inline constexpr std::array<TaskControl, 11> kTaskControls{{
    {kTaskGridName, "TZmGrid"},
    {"RadioButtonTtProj", "TRadioButton"},
    {"RadioButtonTtPoints", "TRadioButton"},
    {"CheckBoxGlobCor", "TCheckBox"},
    {"CheckBoxHausbrandt", "TCheckBox"},
    {"CheckBoxMsSetGlobalOrigin", "TCheckBox"},
    {"ValEditMsGlobalOriginX", "TValEdit"},
    {"ValEditMsGlobalOriginY", "TValEdit"},
    {"CheckBoxProcessXrefs", "TCheckBox"},
    {"CheckBoxProcessImages", "TCheckBox"},
    {"ComboBoxTransMet", "TComboBox"},
}};

// Entries of the method list ("ComboBoxTransMet").
inline constexpr int kTaskMethodCount = 5;

// The warning for stored systems the catalogue does not list (switched off);
// `source` or `target` empty when that one is listed.
std::string SwitchedOffSystemsText(const std::string& source, const std::string& target);

struct TaskSetUp {
  TransformationSettings settings;  // the names as stored
  std::optional<TaskGrid> grid;     // nullopt: the table stays as it is
};

// The set-up of a task, from the state of a window just started (between
// systems, the first method, nothing checked) and the stored values over it.
// A stored method outside the list keeps the first one.
struct TaskSetUpRead {
  std::optional<TaskSetUp> setUp;
  std::optional<TaskProblem> problem;
};
TaskSetUpRead ReadTaskSetUp(const TaskDocument& document, const std::string& fileName);

}  // namespace velmora
