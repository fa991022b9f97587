/*
 * Saves, restores and compares the state of a list of window widgets against a task document. Each
 * control is first named by StoredClassName, then mapped through the kStoredClasses table to a
 * kind and a section by Resolve. SaveControls, LoadControls and ControlsMatch each switch on that
 * kind, so they stay in step only while they use the same section and key for a kind. Null
 * widgets, unnamed classes and grid widgets without a model resolve to None and are skipped by all
 * three.
 */
#include "app/ControlState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>

#include "app/TValEdit.h"
#include "controlpoints/ZmGridModel.h"

namespace velmora {
namespace {

// None marks a control that is neither saved, loaded nor compared.
enum class StoredKind { None, ComboBox, Edit, Check, Grid, Memo, SpinEdit };

// Classes and the section each one is stored under (a grid and a memo: the
// control's own name).
struct StoredClass {
  const char* className;
  StoredKind kind;
  // Null means the section is the control's objectName, as for grids and memos.
  const char* section;
};

// Several class names share one kind and section, but only names that StoredClassName can return
// are ever matched; for example, a plain QLineEdit is found as TEdit.
constexpr StoredClass kStoredClasses[] = {
    {"TComboBox", StoredKind::ComboBox, kTaskComboBoxSection},
    {"TEdit", StoredKind::Edit, kTaskEditSection},
    {"TValEdit", StoredKind::Edit, kTaskEditSection},
    {"TFilenameEdit", StoredKind::Edit, kTaskEditSection},
    {"TDirectoryEdit", StoredKind::Edit, kTaskEditSection},
    {"TCheckBox", StoredKind::Check, kTaskCheckBoxSection},
    {"TRadioButton", StoredKind::Check, kTaskRadioButtonSection},
    {"TStringGrid", StoredKind::Grid, nullptr},
    {"TCGrid", StoredKind::Grid, nullptr},
    {"TZmGrid", StoredKind::Grid, nullptr},
    {"TMemo", StoredKind::Memo, nullptr},
    {"TRichEdit", StoredKind::Memo, nullptr},
    {"TSpinEdit", StoredKind::SpinEdit, kTaskSpinEditSection},
};

struct Resolved {
  StoredKind kind = StoredKind::None;
  std::string section;
  std::string name;
};

// Looks up the control's class name in kStoredClasses, and an unmatched name leaves the kind at
// None. A Grid kind without a model is dropped at the end, so the three callers' `*control.grid`
// always has a model behind it.
Resolved Resolve(const StoredControl& control) {
  Resolved resolved;
  if (!control.widget) return resolved;
  const std::string className = StoredClassName(control);
  for (const StoredClass& c : kStoredClasses) {
    if (className != c.className) continue;
    resolved.kind = c.kind;
    resolved.name = control.widget->objectName().toStdString();
    // For example, a check box named chkA is stored under kTaskCheckBoxSection with the key chkA,
    // while a memo named memB becomes a section of its own.
    resolved.section = c.section ? c.section : resolved.name;
  }
  if (resolved.kind == StoredKind::Grid && !control.grid) resolved.kind = StoredKind::None;
  return resolved;
}

// Covers both check boxes and radio buttons through their QAbstractButton base; a widget of any
// other class reads as unchecked.
bool IsChecked(const QWidget* widget) {
  const auto* button = qobject_cast<const QAbstractButton*>(widget);
  return button && button->isChecked();
}

std::string Text(const QString& text) { return text.toStdString(); }

// An empty memo gives no lines rather than one empty line, so saving writes no keys and comparing
// expects none.
QStringList MemoLines(const QPlainTextEdit* memo) {
  const QString text = memo->toPlainText();
  return text.isEmpty() ? QStringList() : text.split('\n');
}

}  // namespace

// The first matching cast wins, so TValEdit is tried before QLineEdit. A control with a grid model
// is TZmGrid whatever its widget, and a widget matching no cast gets an empty name, which Resolve
// treats as not stored.
std::string StoredClassName(const StoredControl& control) {
  const QWidget* w = control.widget;
  if (!w) return {};
  if (control.grid) return "TZmGrid";
  if (qobject_cast<const TValEdit*>(w)) return "TValEdit";
  if (qobject_cast<const QLineEdit*>(w)) return "TEdit";
  if (qobject_cast<const QComboBox*>(w)) return "TComboBox";
  if (qobject_cast<const QRadioButton*>(w)) return "TRadioButton";
  if (qobject_cast<const QCheckBox*>(w)) return "TCheckBox";
  if (qobject_cast<const QPlainTextEdit*>(w)) return "TMemo";
  if (qobject_cast<const QSpinBox*>(w)) return "TSpinEdit";
  return {};
}

// Writes one entry per stored control: the combo index, the edit text, 1 or 0 for a button and the
// spin value. A memo writes keys 0, 1, 2… in its own section, and a grid goes through SetGrid.
void SaveControls(TaskDocument& file, const std::vector<StoredControl>& controls) {
  for (const StoredControl& control : controls) {
    const Resolved c = Resolve(control);
    switch (c.kind) {
      case StoredKind::None:
        break;
      case StoredKind::ComboBox:
        file.SetValue(c.section, c.name,
                      std::to_string(qobject_cast<QComboBox*>(control.widget)->currentIndex()));
        break;
      case StoredKind::Edit:
        file.SetValue(c.section, c.name, Text(qobject_cast<QLineEdit*>(control.widget)->text()));
        break;
      case StoredKind::Check:
        file.SetValue(c.section, c.name, IsChecked(control.widget) ? "1" : "0");
        break;
      case StoredKind::SpinEdit:
        file.SetValue(c.section, c.name,
                      std::to_string(qobject_cast<QSpinBox*>(control.widget)->value()));
        break;
      case StoredKind::Memo: {
        const QStringList lines = MemoLines(qobject_cast<QPlainTextEdit*>(control.widget));
        for (int i = 0; i < lines.size(); ++i)
          file.SetValue(c.section, std::to_string(i), "\"" + Text(lines[i]) + "\"");
        break;
      }
      case StoredKind::Grid:
        file.SetGrid(c.section, TaskGridOf(*control.grid));
        break;
    }
  }
}

// Each value is applied only when the document holds it, and a grid only when it reads without a
// problem, so a missing key leaves the widget as it is.
void LoadControls(const TaskDocument& file, const std::vector<StoredControl>& controls) {
  for (const StoredControl& control : controls) {
    const Resolved c = Resolve(control);
    switch (c.kind) {
      case StoredKind::None:
        break;
      case StoredKind::ComboBox: {
        // A stored index that is not a number or not an entry changes nothing.
        auto* combo = qobject_cast<QComboBox*>(control.widget);
        const std::optional<int> index = file.Integer(c.section, c.name);
        // -1 is accepted and clears the selection. With 3 entries, a stored 2 is applied and a
        // stored 3 is ignored.
        if (index && *index >= -1 && *index < combo->count()) combo->setCurrentIndex(*index);
        break;
      }
      case StoredKind::Edit:
        if (const auto text = file.Value(c.section, c.name))
          qobject_cast<QLineEdit*>(control.widget)->setText(QString::fromStdString(*text));
        break;
      case StoredKind::Check:
        if (const auto stored = file.Integer(c.section, c.name))
          qobject_cast<QAbstractButton*>(control.widget)->setChecked(*stored != 0);
        break;
      case StoredKind::SpinEdit:
        if (const auto stored = file.Integer(c.section, c.name))
          qobject_cast<QSpinBox*>(control.widget)->setValue(*stored);
        break;
      case StoredKind::Memo: {
        QStringList lines;
        // Reads keys 0, 1, 2… up to the first missing one, so a gap ends the memo there. With no
        // key 0 the memo is emptied, since setPlainText gets an empty string.
        for (int i = 0;; ++i) {
          const auto line = file.Value(c.section, std::to_string(i));
          if (!line) break;
          lines << QString::fromStdString(*line);
        }
        qobject_cast<QPlainTextEdit*>(control.widget)->setPlainText(lines.join('\n'));
        break;
      }
      case StoredKind::Grid: {
        const TaskDocument::GridRead read = file.Grid(c.section);
        if (read.grid && !read.problem) ApplyTaskGrid(*read.grid, *control.grid);
        break;
      }
    }
  }
}

// True when every stored control equals what the document holds, and false at the first
// difference. A missing key is compared with a default: the widget's own index for a combo, so it
// matches, empty text for an edit, unchecked for a button and 0 for a spin edit.
bool ControlsMatch(const TaskDocument& file, const std::vector<StoredControl>& controls) {
  for (const StoredControl& control : controls) {
    const Resolved c = Resolve(control);
    switch (c.kind) {
      case StoredKind::None:
        break;
      case StoredKind::ComboBox: {
        const int index = qobject_cast<QComboBox*>(control.widget)->currentIndex();
        if (file.Integer(c.section, c.name).value_or(index) != index) return false;
        break;
      }
      case StoredKind::Edit:
        if (file.Value(c.section, c.name).value_or(std::string()) !=
            Text(qobject_cast<QLineEdit*>(control.widget)->text()))
          return false;
        break;
      case StoredKind::Check:
        if ((file.Integer(c.section, c.name).value_or(0) != 0) != IsChecked(control.widget))
          return false;
        break;
      case StoredKind::SpinEdit:
        if (file.Integer(c.section, c.name).value_or(0) !=
            qobject_cast<QSpinBox*>(control.widget)->value())
          return false;
        break;
      case StoredKind::Memo: {
        const QStringList lines = MemoLines(qobject_cast<QPlainTextEdit*>(control.widget));
        // Walks one step past the memo's last line, because a stored line there means the document
        // has more lines. For example, a 2-line memo with key "2" present gives false.
        for (int i = 0;; ++i) {
          const auto stored = file.Value(c.section, std::to_string(i));
          if (i >= lines.size()) {
            if (stored) return false;
            break;
          }
          if (!stored || *stored != Text(lines[i])) return false;
        }
        break;
      }
      case StoredKind::Grid:
        if (!file.GridMatches(c.section, TaskGridOf(*control.grid))) return false;
        break;
    }
  }
  return true;
}

}  // namespace velmora
