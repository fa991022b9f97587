/*
 * Prepares and runs a transformation between two resolved systems in one of four modes.
 * PrepareEnds clears the state and loads the built-in parameters or initialises the PROJ slots of
 * each end. When exactly one end is built-in, it puts "1992" in between and builds the PROJ
 * operation. Prepare then takes the 1965 tables from the shared set when any end needs them and
 * points both built-in ends at that snapshot. Transform runs the source steps, then the built-in
 * chain and/or PROJ, then the target steps. Copy repeats PrepareEnds in a new engine and shares
 * only the immutable tables.
 */
#include "systems/Engine.h"

#include <cmath>
#include <exception>

#include "systems/Catalogue.h"
#include "systems/Corrections1965.h"

namespace velmora {

// The set is held by pointer, so it must outlive this engine and every Copy made from it.
TransformationEngine::TransformationEngine(CorrectionTableSet& corrections)
    : corrections_(&corrections) {}

TransformationEngine::~TransformationEngine() { ReleaseEngine(); }

// Resets to mode 0 without releasing the PROJ objects; ReleaseEngine and PrepareEnds release them
// themselves.
void TransformationEngine::Clear() {
  mode_ = EngineMode::NotPrepared;
  systems_ = ResolvedSystems{};
  globalCorrections_ = false;
  source_ = EngineEnd{};
  target_ = EngineEnd{};
  sourceDefinition_.clear();
  targetDefinition_.clear();
  tables_.reset();
}

void TransformationEngine::ReleaseEngine() {
  proj_.Release();
  Clear();
}

// A rejected definition adds PROJ's error text to `result` but leaves result.ok as it was.
bool TransformationEngine::InitialiseSlot(int slot, const std::string& definition,
                                          StepResult& result) {
  std::string error;
  if (proj_.SetDefinition(slot, definition, error)) return true;
  result.Add(MessageIcon::Error, kProjDefinitionRejectedKey, error);
  return false;
}

// Built-in 1965 systems carry the correction switch of "Korekty globalne".
bool TransformationEngine::LoadBuiltIn(const SystemDefinition& system, bool globalCorrections,
                                       BuiltInParameters& out) {
  // Unknown built-in parameters give false, and the caller then leaves the mode at NotPrepared.
  if (!system.builtInKnown) return false;
  out = system.builtInParameters;
  // The switch is on only for names Names1965System accepts and with the box checked; any other
  // system gets false even with the box checked.
  out.Corrections1965 = Names1965System(system.name) && globalCorrections;
  return true;
}

StepResult TransformationEngine::Prepare(const ResolvedSystems& systems, bool globalCorrections) {
  StepResult result = PrepareEnds(systems, globalCorrections);
  if (!result.ok) return result;
  if (UsesCorrections1965()) {
    // A kor65.txt that the user supplied but that cannot be read must not be
    // replaced silently by the compiled tables: the preparation stops with its error.
    corrections_->Tables();
    const std::string error = corrections_->Error();
    if (!error.empty()) {
      mode_ = EngineMode::NotPrepared;
      result.ok = false;
      result.Add(MessageIcon::Error, kCorrectionsFileFaultyKey, error);
      return result;
    }
    // A snapshot: a later Load on the set does not change the tables this preparation uses.
    tables_ = corrections_->Share();
  }
  // Also runs when no corrections are needed; tables_ is then null and so are both Tables1965
  // pointers.
  AttachCorrectionTables();
  return result;
}

void TransformationEngine::AttachCorrectionTables() {
  source_.builtIn.Tables1965 = tables_.get();
  target_.builtIn.Tables1965 = tables_.get();
}

bool TransformationEngine::UsesCorrections1965() const {
  // In Proj mode the builtIn parts stay as Clear left them, so only the kor65 options can ask for
  // tables there.
  const bool builtInEnds = mode_ != EngineMode::Proj;
  return source_.kor65Zone > 0 || target_.kor65Zone > 0 ||
         (builtInEnds && (source_.builtIn.Corrections1965 || target_.builtIn.Corrections1965));
}

StepResult TransformationEngine::PrepareEnds(const ResolvedSystems& systems,
                                             bool globalCorrections) {
  // Clearing first means every early return below leaves mode 0.
  Clear();
  StepResult result;
  systems_ = systems;
  source_.system = systems.source;
  target_.system = systems.target;
  globalCorrections_ = globalCorrections;
  const SystemDefinition& source = systems.source;
  const SystemDefinition& target = systems.target;
  // An empty name returns ok false with no message.
  if (source.name.empty() || target.name.empty()) return result;

  if (source.builtIn && target.builtIn) {
    // Both ends by the program's own formulas: nothing else is read.
    if (LoadBuiltIn(source, globalCorrections, source_.builtIn) &&
        LoadBuiltIn(target, globalCorrections, target_.builtIn)) {
      mode_ = EngineMode::BuiltIn;
    }
    // ok only when both LoadBuiltIn calls succeeded.
    result.ok = mode_ != EngineMode::NotPrepared;
    return result;
  }

  // A missing catalogue also returns ok false without a message.
  if (!systems.catalogueFound) return result;
  proj_.Release();
  sourceDefinition_ = source.projDefinition;
  targetDefinition_ = target.projDefinition;

  // Both definitions found are initialised before a built-in end is replaced
  // by "1992", so a definition PROJ rejects stops the preparation even there.
  // Each end is tried, so that both rejected definitions are reported. The
  // options of an end count once its definition is initialised.
  bool sourceInitialised = true;
  if (!sourceDefinition_.empty()) {
    sourceInitialised = InitialiseSlot(ProjTransformer::kSourceSlot, sourceDefinition_, result);
    if (sourceInitialised) {
      source_.local = source.localAsSource;
      source_.kor65Zone = source.kor65Zone;
    }
  }
  bool targetInitialised = true;
  if (!targetDefinition_.empty()) {
    targetInitialised = InitialiseSlot(ProjTransformer::kTargetSlot, targetDefinition_, result);
    if (targetInitialised) {
      target_.local = target.localAsTarget;
      target_.kor65Zone = target.kor65Zone;
    }
  }
  // Each rejected definition has already been added as a message.
  if (!sourceInitialised || !targetInitialised) return result;
  // A system that is not built-in needs its definition.
  if ((!source.builtIn && sourceDefinition_.empty()) ||
      (!target.builtIn && targetDefinition_.empty())) {
    return result;
  }

  SystemDefinition intermediate;
  intermediate.name = kIntermediateSystemName;
  intermediate.builtInKnown =
      LoadBuiltInSystem(kIntermediateSystemName, false, intermediate.builtInParameters);
  // Built-in source: the chain runs from the source to the built-in "1992", and the source slot is
  // overwritten with the 1992 definition, so PROJ then maps 1992 to the target definition. Mode 4
  // is the mirror of this.
  if (source.builtIn) {
    if (LoadBuiltIn(source, globalCorrections, source_.builtIn) &&
        LoadBuiltIn(intermediate, false, target_.builtIn) &&
        InitialiseSlot(ProjTransformer::kSourceSlot, kIntermediateSystemDefinition, result)) {
      mode_ = EngineMode::BuiltInToProj;
    }
  } else if (target.builtIn) {
    if (LoadBuiltIn(intermediate, false, source_.builtIn) &&
        LoadBuiltIn(target, globalCorrections, target_.builtIn) &&
        InitialiseSlot(ProjTransformer::kTargetSlot, kIntermediateSystemDefinition, result)) {
      mode_ = EngineMode::ProjToBuiltIn;
    }
  } else {
    mode_ = EngineMode::Proj;
  }
  if (mode_ == EngineMode::NotPrepared) return result;

  // The operation between the two definitions is built now, so that a pair
  // PROJ cannot join is reported here and not as failed points later.
  std::string error;
  // Fails with both slots initialised; mode is reset so Transform refuses every point.
  if (!proj_.PrepareOperation(error)) {
    result.Add(MessageIcon::Error, kProjOperationRejectedKey, error);
    mode_ = EngineMode::NotPrepared;
    return result;
  }
  result.ok = true;
  return result;
}

std::unique_ptr<TransformationEngine> TransformationEngine::Copy() const {
  auto copy = std::make_unique<TransformationEngine>(*corrections_);
  // An unprepared engine yields an unprepared copy.
  if (mode_ == EngineMode::NotPrepared) return copy;
  // The same ends again, with PROJ objects of the copy's own.
  const StepResult result = copy->PrepareEnds(systems_, globalCorrections_);
  if (!result.ok) {
    copy->mode_ = EngineMode::NotPrepared;
    return copy;
  }
  // The copy keeps the tables of this preparation, not whatever the set holds now.
  copy->tables_ = tables_;
  copy->AttachCorrectionTables();
  return copy;
}

bool TransformationEngine::ResultIsGeographic() const {
  return (mode_ == EngineMode::Proj || mode_ == EngineMode::BuiltInToProj) &&
         proj_.IsGeographic(ProjTransformer::kTargetSlot);
}

bool TransformationEngine::SourceIsGeographic() const {
  return (mode_ == EngineMode::Proj || mode_ == EngineMode::ProjToBuiltIn) &&
         proj_.IsGeographic(ProjTransformer::kSourceSlot);
}

// The source undoes the local correction and the 1965 polynomials in the reverse order of
// TargetSteps.
void TransformationEngine::SourceSteps(double& X, double& Y) const {
  if (source_.local.HasTerms()) ApplyLocalCorrection(source_.local, X, Y);
  if (source_.kor65Zone > 0)
    Correct1965(*tables_, source_.kor65Zone, kKor65PublishedToComputed, X, Y);
}

void TransformationEngine::TargetSteps(double& X, double& Y) const {
  if (target_.kor65Zone > 0)
    Correct1965(*tables_, target_.kor65Zone, kKor65ComputedToPublished, X, Y);
  if (target_.local.HasTerms()) ApplyLocalCorrection(target_.local, X, Y);
}

bool TransformationEngine::Transform(double& X, double& Y) {
  switch (mode_) {
    case EngineMode::NotPrepared:
      return false;
    case EngineMode::BuiltIn:
      BuiltInChain(source_.builtIn, target_.builtIn, X, Y);
      return true;
    case EngineMode::Proj:
      SourceSteps(X, Y);
      if (!proj_.Transform(X, Y)) return false;
      TargetSteps(X, Y);
      return true;
    case EngineMode::BuiltInToProj:
      BuiltInChain(source_.builtIn, target_.builtIn, X, Y);
      // A non-finite result of the built-in chain is refused before it reaches PROJ.
      if (!std::isfinite(X) || !std::isfinite(Y) || !proj_.Transform(X, Y)) return false;
      TargetSteps(X, Y);
      return true;
    case EngineMode::ProjToBuiltIn:
      SourceSteps(X, Y);
      if (!std::isfinite(X) || !std::isfinite(Y) || !proj_.Transform(X, Y)) return false;
      BuiltInChain(source_.builtIn, target_.builtIn, X, Y);
      return true;
  }
  // Reached only for a mode value outside the listed enumerators.
  return false;
}

bool TransformationEngine::TransformBySystems(double& X, double& Y) {
  try {
    // A finite-looking success with a NaN or infinite coordinate still counts as failure.
    return Transform(X, Y) && std::isfinite(X) && std::isfinite(Y);
  } catch (const std::exception&) {
    return false;  // an arithmetic fault of the complex or correction arithmetic
  }
}

StepResult PrepareBetweenSystems(TransformationEngine& engine, Catalogue& catalogue,
                                 const std::string& sourceName, const std::string& targetName,
                                 bool globalCorrections) {
  const bool bothBuiltIn = IsBuiltInSystem(sourceName) && IsBuiltInSystem(targetName);
  // When both names are built-in, the catalogue is not read at all.
  const CatalogueSnapshot snapshot = bothBuiltIn ? CatalogueSnapshot() : catalogue.ReadSnapshot();
  return engine.Prepare(ResolveSystems(snapshot, sourceName, targetName), globalCorrections);
}

}  // namespace velmora
