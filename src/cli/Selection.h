#pragma once
// SELECTION, the transformation a command works with, given as
//   --from NAME --to NAME [--global-corrections]
// or
//   --control-points CSV --method METHOD [--hausbrandt]
// or
//   --task FILE.tra
// and the workspace set up for it: the named catalogue systems, the
// control-point table read from the CSV file, or the set-up of a task file
// as the window prepares it after opening the task.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cli/CliCommand.h"
#include "cli/CommandOptions.h"
#include "controlpoints/ZmGridModel.h"
#include "session/TransformationKind.h"
#include "session/TransformationSession.h"

namespace velmora {

inline constexpr std::string_view kFromOption = "--from";
inline constexpr std::string_view kToOption = "--to";
inline constexpr std::string_view kGlobalCorrectionsOption = "--global-corrections";
inline constexpr std::string_view kControlPointsOption = "--control-points";
inline constexpr std::string_view kMethodOption = "--method";
inline constexpr std::string_view kHausbrandtOption = "--hausbrandt";
inline constexpr std::string_view kTaskOption = "--task";

inline constexpr std::array<OptionSpec, 7> kSelectionOptions{{
    {kFromOption, true},
    {kToOption, true},
    {kGlobalCorrectionsOption, false},
    {kControlPointsOption, true},
    {kMethodOption, true},
    {kHausbrandtOption, false},
    {kTaskOption, true},
}};

struct CliSelection {
  TransformationSettings settings;  // kind, names and switches as given
  std::string controlPointsFile;    // the CSV file of a control-point kind
  std::string taskFile;             // --task: the set-up comes from this file
};

// Reads SELECTION from parsed options. Returns the usage error, if any.
// `controlPointsOnly`: only the control-point form (or a task) is allowed (fit).
std::optional<std::string> ReadSelection(const CommandOptions& options, CliSelection& selection,
                                         bool controlPointsOnly = false);

// The help text of SELECTION, shared by the commands' help.
extern const char* const kSelectionHelp;

// The command's selection on the workspace of the run.
class SelectionSession {
 public:
  explicit SelectionSession(CliContext& context);

  // Checks that the catalogue lists both system names, reads the
  // control-point table from the CSV file, or opens the task file. On failure
  // the error has been shown and the result is false.
  bool Load(const CliSelection& selection);

  // The kind prepared (a task's once loaded).
  int Kind() const { return selection_.settings.kind; }

  // Prepares the workspace with the selection's settings (it shows its own
  // errors).
  bool Prepare();

  TransformationSession& Session();
  const ZmGridModel& Table() const;

 private:
  CliContext& context_;
  CliSelection selection_;
};

}  // namespace velmora
