#pragma once
// SELECTION, the transformation a command works with, given as
//   --from NAME --to NAME [--global-corrections]
// or
//   --control-points CSV --method METHOD [--hausbrandt]
// and the session set up for it: the program's transformation session with
// the named catalogue systems, or with the control-point table read from the
// CSV file and the control-point fit plugged in.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cli/CliCommand.h"
#include "cli/CommandOptions.h"
#include "controlpoints/ControlPointFit.h"
#include "controlpoints/ZmGridModel.h"
#include "session/TableControlPoints.h"
#include "session/TransformationSession.h"

namespace velmora {

inline constexpr std::string_view kFromOption = "--from";
inline constexpr std::string_view kToOption = "--to";
inline constexpr std::string_view kGlobalCorrectionsOption = "--global-corrections";
inline constexpr std::string_view kControlPointsOption = "--control-points";
inline constexpr std::string_view kMethodOption = "--method";
inline constexpr std::string_view kHausbrandtOption = "--hausbrandt";

inline constexpr std::array<OptionSpec, 6> kSelectionOptions{{
    {kFromOption, true},
    {kToOption, true},
    {kGlobalCorrectionsOption, false},
    {kControlPointsOption, true},
    {kMethodOption, true},
    {kHausbrandtOption, false},
}};

// The METHOD names in the order of the kind codes 1..5.
inline constexpr std::array<std::string_view, 5> kMethodNames{
    "helmert", "affine", "bisquared", "bicubic", "bilinear"};

// The kind code (1..5) of a METHOD name; nothing for an unknown name.
std::optional<int> KindOfMethodName(std::string_view name);

struct CliSelection {
  TransformationSettings settings;  // kind, names and switches as given
  std::string controlPointsFile;    // the CSV file of a control-point kind
};

// Reads SELECTION from parsed options. Returns the usage error, if any.
// `controlPointsOnly`: only the control-point form is allowed (fit).
std::optional<std::string> ReadSelection(const CommandOptions& options, CliSelection& selection,
                                         bool controlPointsOnly = false);

// The help text of SELECTION, shared by the commands' help.
extern const char* const kSelectionHelp;

class SelectionSession {
 public:
  explicit SelectionSession(CliContext& context);
  ~SelectionSession();
  SelectionSession(const SelectionSession&) = delete;
  SelectionSession& operator=(const SelectionSession&) = delete;

  // Checks that the catalogue lists both system names, or reads the
  // control-point table from the CSV file. On failure the error has been
  // shown and the result is false.
  bool Load(const CliSelection& selection);

  // PrepareTransformation with the selection's settings (it shows its own
  // errors); "Korekty globalne" only counts where it applies, as on the main
  // window.
  bool Prepare();

  TransformationSession& Session() { return *session_; }
  const ZmGridModel& Table() const { return table_; }

 private:
  bool CheckSystemName(const std::string& name);

  CliContext& context_;
  CliSelection selection_;
  ZmGridModel table_;
  ControlPointFit fit_;
  TableControlPoints controlPoints_;
  TransformationSession* session_;
};

}  // namespace velmora
