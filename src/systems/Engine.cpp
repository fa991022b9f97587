#include "systems/Engine.h"

#include <cmath>
#include <exception>

#include "common/UserDialogs.h"
#include "systems/Catalogue.h"
#include "systems/Corrections1965.h"
#include "systems/EngineOptions.h"

namespace velmora {
namespace {

// Built-in 1965 systems carry the correction switch of "Korekty globalne".
constexpr std::string_view k1965Marker = "1965";

bool Names1965(const std::string& name) { return name.find(k1965Marker) != std::string::npos; }

bool LoadBuiltIn(const std::string& name, bool globalCorrections, BuiltInParameters& out) {
  return LoadBuiltInSystem(name, Names1965(name) && globalCorrections, out);
}

}  // namespace

TransformationEngine::TransformationEngine(Catalogue& catalogue, UserDialogs& dialogs)
    : catalogue_(&catalogue), dialogs_(&dialogs) {}

TransformationEngine::~TransformationEngine() { ReleaseEngine(); }

void TransformationEngine::Clear() {
  mode_ = EngineMode::NotPrepared;
  sourceName_.clear();
  targetName_.clear();
  globalCorrections_ = false;
  sourceDefinition_.clear();
  targetDefinition_.clear();
  sourceOptions_.clear();
  targetOptions_.clear();
  sourceLocal_ = LocalCorrection{};
  targetLocal_ = LocalCorrection{};
  sourceKor65Zone_ = 0;
  targetKor65Zone_ = 0;
  sourceBuiltIn_ = BuiltInParameters{};
  targetBuiltIn_ = BuiltInParameters{};
}

void TransformationEngine::ReleaseEngine() {
  proj_.Release();
  Clear();
}

bool TransformationEngine::InitialiseSlot(int slot, const std::string& definition) {
  std::string error;
  if (proj_.SetDefinition(slot, definition, error)) return true;
  dialogs_->ShowError(error);
  return false;
}

void TransformationEngine::ReadEndOptions(const std::string& options, LocalCorrectionEnd end) {
  const bool source = end == LocalCorrectionEnd::Source;
  LocalCorrection& local = source ? sourceLocal_ : targetLocal_;
  if (const auto text = FindOptionValue(options, kLocalTransOption)) {
    ParseLocalCorrection(*text, end, local);  // malformed: no correction
  }
  (source ? sourceKor65Zone_ : targetKor65Zone_) = ReadKor65Zone(options);
}

bool TransformationEngine::PrepareSystems(const std::string& sourceName,
                                          const std::string& targetName,
                                          bool globalCorrections) {
  if (!PrepareEnds(sourceName, targetName, globalCorrections)) return false;
  if (UsesCorrections1965() && !CorrectionTablesReadable()) {
    mode_ = EngineMode::NotPrepared;
    return false;
  }
  return true;
}

bool TransformationEngine::UsesCorrections1965() const {
  const bool builtInEnds = mode_ != EngineMode::Proj;
  return sourceKor65Zone_ > 0 || targetKor65Zone_ > 0 ||
         (builtInEnds && (sourceBuiltIn_.Corrections1965 || targetBuiltIn_.Corrections1965));
}

// A kor65.txt that the user supplied but that cannot be read must not be
// replaced silently by the compiled tables: the preparation stops with its error.
bool TransformationEngine::CorrectionTablesReadable() {
  ActiveCorrectionTables();
  const std::string error = CorrectionsFileError();
  if (error.empty()) return true;
  dialogs_->ShowError(error);
  return false;
}

bool TransformationEngine::PrepareEnds(const std::string& sourceName,
                                       const std::string& targetName,
                                       bool globalCorrections) {
  Clear();
  sourceName_ = sourceName;
  targetName_ = targetName;
  globalCorrections_ = globalCorrections;
  if (sourceName.empty() || targetName.empty()) return false;

  const bool sourceBuiltIn = IsBuiltInSystem(sourceName);
  const bool targetBuiltIn = IsBuiltInSystem(targetName);
  if (sourceBuiltIn && targetBuiltIn) {
    // Both ends by the program's own formulas: nothing else is read.
    if (LoadBuiltIn(sourceName, globalCorrections, sourceBuiltIn_) &&
        LoadBuiltIn(targetName, globalCorrections, targetBuiltIn_)) {
      mode_ = EngineMode::BuiltIn;
    }
    return mode_ != EngineMode::NotPrepared;
  }

  if (!catalogue_->FindCatalogueFolder()) return false;
  proj_.Release();

  if (sourceName == kGoogleProjectionName) sourceDefinition_ = kGoogleProjectionDefinition;
  if (targetName == kGoogleProjectionName) targetDefinition_ = kGoogleProjectionDefinition;
  const SystemDefinitions read = catalogue_->ReadSystemDefinitions(sourceName, targetName);
  if (!read.sourceDefinition.empty()) sourceDefinition_ = read.sourceDefinition;
  if (!read.targetDefinition.empty()) targetDefinition_ = read.targetDefinition;
  sourceOptions_ = read.sourceOptions;
  targetOptions_ = read.targetOptions;

  // Both definitions found are initialised before a built-in end is replaced
  // by "1992", so a definition PROJ rejects stops the preparation even there.
  // Each end is tried, so that both rejected definitions are shown.
  bool sourceInitialised = true;
  if (!sourceDefinition_.empty()) {
    sourceInitialised = InitialiseSlot(ProjTransformer::kSourceSlot, sourceDefinition_);
    if (sourceInitialised && !sourceOptions_.empty()) {
      ReadEndOptions(sourceOptions_, LocalCorrectionEnd::Source);
    }
  }
  bool targetInitialised = true;
  if (!targetDefinition_.empty()) {
    targetInitialised = InitialiseSlot(ProjTransformer::kTargetSlot, targetDefinition_);
    if (targetInitialised && !targetOptions_.empty()) {
      ReadEndOptions(targetOptions_, LocalCorrectionEnd::Target);
    }
  }
  if (!sourceInitialised || !targetInitialised) return false;
  // A system that is not built-in needs its definition.
  if ((!sourceBuiltIn && sourceDefinition_.empty()) ||
      (!targetBuiltIn && targetDefinition_.empty())) {
    return false;
  }

  if (sourceBuiltIn) {
    if (LoadBuiltIn(sourceName, globalCorrections, sourceBuiltIn_) &&
        LoadBuiltIn(kIntermediateSystemName, false, targetBuiltIn_) &&
        InitialiseSlot(ProjTransformer::kSourceSlot, kIntermediateSystemDefinition)) {
      mode_ = EngineMode::BuiltInToProj;
    }
  } else if (targetBuiltIn) {
    if (LoadBuiltIn(kIntermediateSystemName, false, sourceBuiltIn_) &&
        LoadBuiltIn(targetName, globalCorrections, targetBuiltIn_) &&
        InitialiseSlot(ProjTransformer::kTargetSlot, kIntermediateSystemDefinition)) {
      mode_ = EngineMode::ProjToBuiltIn;
    }
  } else {
    mode_ = EngineMode::Proj;
  }
  if (mode_ == EngineMode::NotPrepared) return false;

  // The operation between the two definitions is built now, so that a pair
  // PROJ cannot join is reported here and not as failed points later.
  std::string error;
  if (!proj_.PrepareOperation(error)) {
    dialogs_->ShowError(error);
    mode_ = EngineMode::NotPrepared;
    return false;
  }
  return true;
}

bool TransformationEngine::ResultIsGeographic() const {
  return (mode_ == EngineMode::Proj || mode_ == EngineMode::BuiltInToProj) &&
         proj_.IsGeographic(ProjTransformer::kTargetSlot);
}

bool TransformationEngine::SourceIsGeographic() const {
  return (mode_ == EngineMode::Proj || mode_ == EngineMode::ProjToBuiltIn) &&
         proj_.IsGeographic(ProjTransformer::kSourceSlot);
}

void TransformationEngine::SourceSteps(double& X, double& Y) const {
  if (sourceLocal_.HasTerms()) ApplyLocalCorrection(sourceLocal_, X, Y);
  if (sourceKor65Zone_ > 0) Correct1965(sourceKor65Zone_, kKor65PublishedToComputed, X, Y);
}

void TransformationEngine::TargetSteps(double& X, double& Y) const {
  if (targetKor65Zone_ > 0) Correct1965(targetKor65Zone_, kKor65ComputedToPublished, X, Y);
  if (targetLocal_.HasTerms()) ApplyLocalCorrection(targetLocal_, X, Y);
}

bool TransformationEngine::Transform(double& X, double& Y) {
  switch (mode_) {
    case EngineMode::NotPrepared:
      return false;
    case EngineMode::BuiltIn:
      BuiltInChain(sourceBuiltIn_, targetBuiltIn_, X, Y);
      return true;
    case EngineMode::Proj:
      SourceSteps(X, Y);
      if (!proj_.Transform(X, Y)) return false;
      TargetSteps(X, Y);
      return true;
    case EngineMode::BuiltInToProj:
      BuiltInChain(sourceBuiltIn_, targetBuiltIn_, X, Y);
      if (!std::isfinite(X) || !std::isfinite(Y) || !proj_.Transform(X, Y)) return false;
      TargetSteps(X, Y);
      return true;
    case EngineMode::ProjToBuiltIn:
      SourceSteps(X, Y);
      if (!std::isfinite(X) || !std::isfinite(Y) || !proj_.Transform(X, Y)) return false;
      BuiltInChain(sourceBuiltIn_, targetBuiltIn_, X, Y);
      return true;
  }
  return false;
}

bool TransformationEngine::TransformBySystems(double& X, double& Y) {
  try {
    return Transform(X, Y) && std::isfinite(X) && std::isfinite(Y);
  } catch (const std::exception&) {
    return false;  // an arithmetic fault of the complex or correction arithmetic
  }
}

TransformationEngine& ProgramEngine(UserDialogs& dialogs) {
  static TransformationEngine engine(ProgramCatalogue(), dialogs);
  engine.SetDialogs(dialogs);
  return engine;
}

}  // namespace velmora
