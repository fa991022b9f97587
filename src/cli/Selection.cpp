#include "cli/Selection.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/ConsoleDialogs.h"
#include "controlpoints/ControlPointTable.h"
#include "session/GlobalCorrections.h"
#include "systems/Catalogue.h"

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

std::optional<int> KindOfMethodName(std::string_view name) {
  const auto found = std::find(kMethodNames.begin(), kMethodNames.end(), name);
  if (found == kMethodNames.end()) return std::nullopt;
  return kKindHelmert + static_cast<int>(found - kMethodNames.begin());
}

std::optional<std::string> ReadSelection(const CommandOptions& options, CliSelection& selection,
                                         bool controlPointsOnly) {
  const bool systemsForm = options.Has(kFromOption) || options.Has(kToOption) ||
                           options.Has(kGlobalCorrectionsOption);
  const bool pointsForm = options.Has(kControlPointsOption) || options.Has(kMethodOption) ||
                          options.Has(kHausbrandtOption);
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
    if (!kind) return "unknown method '" + method + "'";
    selection.settings.kind = *kind;
    selection.settings.hausbrandt = options.Has(kHausbrandtOption);
    selection.controlPointsFile = options.Value(kControlPointsOption);
    return std::nullopt;
  }
  if (!options.Has(kFromOption)) return "--from NAME is missing";
  if (!options.Has(kToOption)) return "--to NAME is missing";
  selection.settings.kind = kKindBetweenSystems;
  selection.settings.sourceName = options.Value(kFromOption);
  selection.settings.targetName = options.Value(kToOption);
  selection.settings.globalCorrections = options.Has(kGlobalCorrectionsOption);
  return std::nullopt;
}

SelectionSession::SelectionSession(CliContext& context)
    : context_(context),
      table_(MakeCalGrd()),
      controlPoints_(table_, fit_),
      session_(&ProgramSession(context.dialogs)) {
  session_->SetControlPoints(&controlPoints_);
}

SelectionSession::~SelectionSession() { session_->SetControlPoints(nullptr); }

bool SelectionSession::CheckSystemName(const std::string& name) {
  const std::vector<std::string> names = context_.catalogue.ListSystemNames();
  if (std::find(names.begin(), names.end(), name) != names.end()) return true;
  context_.dialogs.ShowError("Układu współrzędnych \"" + name +
                             "\" nie ma w pliku definicji układów współrzędnych: " +
                             context_.catalogue.CatalogueFilePath());
  return false;
}

bool SelectionSession::Load(const CliSelection& selection) {
  selection_ = selection;
  if (IsControlPointKind(selection.settings.kind)) {
    const std::filesystem::path file = selection.controlPointsFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      context_.dialogs.ShowError("Nie znaleziono pliku punktów dostosowania: " + file.string());
      return false;
    }
    // As "Import CSV...": the first line is a header, rows replaced from row 1.
    if (!table_.ImportCsv(file, false, true)) {
      context_.dialogs.ShowError("Nie można odczytać pliku punktów dostosowania: " + file.string());
      return false;
    }
    return true;
  }
  if (!RequireCatalogue(context_)) return false;
  return CheckSystemName(selection.settings.sourceName) &&
         CheckSystemName(selection.settings.targetName);
}

bool SelectionSession::Prepare() {
  TransformationSettings settings = selection_.settings;
  settings.globalCorrections =
      settings.globalCorrections && GlobalCorrectionsApply(settings.sourceName, settings.targetName);
  return session_->PrepareTransformation(settings);
}

}  // namespace velmora
