/*
 * Turns parsed options into a CliSelection and sets the workspace up for it. ReadSelection picks
 * one of the task, control-point and between-systems forms and returns a usage message or nullopt.
 * A command then calls SelectionSession's Load, then Prepare, then Session or Table, each handing
 * the work to the context's workspace.
 */
#include "cli/Selection.h"

#include "session/Workspace.h"

namespace velmora {

const char* const kSelectionHelp =
    "SELECTION is either\n"
    "  --from NAME --to NAME [--global-corrections]\n"
    "      between two systems of the catalogue (see 'velmora-cli systems');\n"
    "      --global-corrections is the \"Korekty globalne\" box and counts only\n"
    "      when one of the systems is a built-in 1965 zone\n"
    "or\n"
    "  --control-points CSV --method METHOD [--hausbrandt]\n"
    "      fitted to the control points of CSV (the control-point table's CSV\n"
    "      export: a header line, then Numer p.;Xp;Yp;Numer w.;Xw;Yw;...);\n"
    "      METHOD: helmert | affine | bisquared | bicubic | bilinear;\n"
    "      --hausbrandt adds the Hausbrandt corrections\n";

std::optional<std::string> ReadSelection(const CommandOptions& options, CliSelection& selection,
                                         bool controlPointsOnly) {
  // A form counts as given when any one of its options is; --method alone picks the control-point
  // form and then reports --control-points missing.
  const bool systemsForm = options.Has(kFromOption) || options.Has(kToOption) ||
                           options.Has(kGlobalCorrectionsOption);
  const bool pointsForm = options.Has(kControlPointsOption) || options.Has(kMethodOption) ||
                          options.Has(kHausbrandtOption);
  // The task form is checked first and excludes both other forms.
  if (options.Has(kTaskOption)) {
    if (systemsForm || pointsForm) {
      return std::string("--task does not go with --from/--to or --control-points/--method");
    }
    // Reset so no field of an earlier selection survives.
    selection = CliSelection{};
    selection.taskFile = options.Value(kTaskOption);
    return std::nullopt;
  }
  // With controlPointsOnly the systems form is refused even alone; with no form given at all, that
  // flag sends control to the control-point branch, which reports --control-points missing.
  if (systemsForm && (pointsForm || controlPointsOnly)) {
    return controlPointsOnly ? std::string("--from, --to and --global-corrections do not apply here")
                             : std::string("give either --from/--to or --control-points/--method");
  }
  selection = CliSelection{};
  if (pointsForm || controlPointsOnly) {
    if (!options.Has(kControlPointsOption)) return "--control-points CSV is missing";
    if (!options.Has(kMethodOption)) return "--method METHOD is missing";
    const std::string method = options.Value(kMethodOption);
    const std::optional<int> kind = KindOfMethodName(method);
    // An unknown method is a usage error and leaves settings untouched, though selection was
    // already reset above.
    if (!kind) return "unknown method '" + method + "'";
    selection.settings.kind = *kind;
    selection.settings.hausbrandt = options.Has(kHausbrandtOption);
    selection.controlPointsFile = options.Value(kControlPointsOption);
    return std::nullopt;
  }
  // With no selection options and controlPointsOnly false, control reaches here and reports --from
  // missing.
  if (!options.Has(kFromOption)) return "--from NAME is missing";
  if (!options.Has(kToOption)) return "--to NAME is missing";
  selection.settings.kind = kKindBetweenSystems;
  selection.settings.sourceName = options.Value(kFromOption);
  selection.settings.targetName = options.Value(kToOption);
  selection.settings.globalCorrections = options.Has(kGlobalCorrectionsOption);
  return std::nullopt;
}

SelectionSession::SelectionSession(CliContext& context) : context_(context) {}

bool SelectionSession::Load(const CliSelection& selection) {
  // Kept as a copy so LoadTask can fill selection_.settings, which Kind and Prepare then read.
  selection_ = selection;
  if (!selection.taskFile.empty()) {
    // The catalogue check is handed over as a callback rather than run before the task is opened.
    return context_.workspace.LoadTask(selection.taskFile, selection_.settings,
                                       [this] { return RequireCatalogue(context_); });
  }
  if (IsControlPointKind(selection.settings.kind)) {
    return context_.workspace.LoadControlPoints(selection.controlPointsFile);
  }
  // The catalogue is required before the names are checked; the && skips the check when it cannot
  // be had.
  return RequireCatalogue(context_) &&
         context_.workspace.CheckSystemNames(selection.settings.sourceName,
                                             selection.settings.targetName);
}

bool SelectionSession::Prepare() { return context_.workspace.Prepare(selection_.settings); }

TransformationSession& SelectionSession::Session() { return context_.workspace.Session(); }

const ZmGridModel& SelectionSession::Table() const {
  return context_.workspace.ControlPointTable();
}

}  // namespace velmora
