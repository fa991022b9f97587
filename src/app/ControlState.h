#pragma once
// The generic control-state writer and reader of task files over the
// window's widgets: each control stores its state under the section of its
// class as the task file names it ("TCheckBox", "TRadioButton", "TEdit",
// "TComboBox", "TSpinEdit", a memo and a grid under the control's own name).
#include <string>
#include <vector>

#include "session/TaskFile.h"

class QWidget;

namespace velmora {

class ZmGridModel;

struct StoredControl {
  QWidget* widget = nullptr;    // named by its objectName
  ZmGridModel* grid = nullptr;  // for the control-point table: its data
};

// The class a task file knows the control by ("TCheckBox", "TValEdit",
// "TZmGrid"...); empty for a class it does not store.
std::string StoredClassName(const StoredControl& control);

void SaveControls(TaskDocument& file, const std::vector<StoredControl>& controls);
// A grid beyond the bounds of a task file stays as it is.
void LoadControls(const TaskDocument& file, const std::vector<StoredControl>& controls);
bool ControlsMatch(const TaskDocument& file, const std::vector<StoredControl>& controls);

}  // namespace velmora
