/*
 * Turns a read task document into the set-up the main window applies. The grid is read first, and
 * a grid problem stops the whole read. Then come the mode, the method, the two system names and
 * the check boxes, with missing values falling back to a freshly started window.
 */
#include "session/TaskSetUp.h"

namespace velmora {
namespace {

constexpr const char* kRadioProj = "RadioButtonTtProj";
constexpr const char* kRadioPoints = "RadioButtonTtPoints";
constexpr const char* kGlobCor = "CheckBoxGlobCor";
constexpr const char* kHausbrandt = "CheckBoxHausbrandt";
constexpr const char* kTransMet = "ComboBoxTransMet";

// A stored check state; `current` when missing or not a number.
bool Checked(const TaskDocument& document, const char* section, const char* key, bool current) {
  // Any non-zero integer counts as checked.
  const std::optional<int> stored = document.Integer(section, key);
  return stored ? *stored != 0 : current;
}

}  // namespace

std::string SwitchedOffSystemsText(const std::string& source, const std::string& target) {
  constexpr const char* kEnableHint =
      " w \"Narzędzia-Zarządzaj układami współrzędnych...\" i ponownie wczytaj zadanie.";
  // With both names given, the plural sentence names both; otherwise the sentence names whichever
  // one is not empty.
  if (!source.empty() && !target.empty()) {
    return "Obsługa układów " + source + " oraz " + target +
           " jest aktualnie wyłączona. Włącz obsługę układów" + kEnableHint;
  }
  return "Obsługa układu " + (source.empty() ? target : source) +
         " jest aktualnie wyłączona. Włącz obsługę układu" + kEnableHint;
}

TaskSetUpRead ReadTaskSetUp(const TaskDocument& document, const std::string& fileName) {
  TaskSetUpRead read;
  TaskDocument::GridRead grid = document.Grid(kTaskGridName, fileName);
  if (grid.problem) {
    read.problem = grid.problem;
    return read;
  }
  // The two radio buttons are one group: the one checked last wins; with
  // neither stored as checked the mode stays as it was (between systems).
  bool points = false;
  if (Checked(document, kTaskRadioButtonSection, kRadioProj, false)) points = false;
  if (Checked(document, kTaskRadioButtonSection, kRadioPoints, false)) points = true;
  int method = 0;
  // Only a combo index from 0 to 4 is taken; -1 or 5 keeps 0. The index is read even in systems
  // mode, where it is not used.
  if (const std::optional<int> stored = document.Integer(kTaskComboBoxSection, kTransMet);
      stored && *stored >= 0 && *stored < kTaskMethodCount)
    method = *stored;

  TaskSetUp setUp;
  // Adds one to map index 0 to 4 onto codes 1 to 5, so a stored 2 gives code 3, bisquared.
  setUp.settings.kind = points ? method + 1 : kKindBetweenSystems;
  setUp.settings.sourceName = document.Projection(kTaskSourceKey);
  setUp.settings.targetName = document.Projection(kTaskTargetKey);
  setUp.settings.globalCorrections = Checked(document, kTaskCheckBoxSection, kGlobCor, false);
  setUp.settings.hausbrandt = Checked(document, kTaskCheckBoxSection, kHausbrandt, false);
  // Nullopt when the file has no RowCount, so the table stays as it is.
  setUp.grid = std::move(grid.grid);
  read.setUp = std::move(setUp);
  return read;
}

}  // namespace velmora
