#pragma once
// The transformation engine between two coordinate systems chosen by name
// from the catalogue. Built-in Polish systems are computed by the program's
// own formulas, every other system through PROJ; where one end is built-in
// and the other is not, "1992" stands in between (its fixed PROJ definition
// on the PROJ side, its built-in formulas on the other).
//
// Modes: 0 not prepared; 1 both ends built-in; 2 both ends through PROJ;
// 3 built-in source, PROJ target; 4 PROJ source, built-in target.
//
// Points are (X, Y) in the geodetic order: X the northing or latitude, Y the
// easting or longitude; geographic coordinates are degrees at both ends.
#include <memory>
#include <string>

#include "common/UserMessage.h"
#include "systems/BuiltInSystems.h"
#include "systems/Corrections1965.h"
#include "systems/LocalCorrection.h"
#include "systems/ProjTransformer.h"
#include "systems/SystemDefinition.h"

namespace velmora {

class Catalogue;

enum class EngineMode {
  NotPrepared = 0,
  BuiltIn = 1,
  Proj = 2,
  BuiltInToProj = 3,
  ProjToBuiltIn = 4,
};

// The system that stands in for the PROJ end of modes 3 and 4.
inline constexpr const char* kIntermediateSystemName = "1992";
inline constexpr const char* kIntermediateSystemDefinition =
    "+proj=tmerc +lat_0=0 +lon_0=19 +k=0.9993 +x_0=500000 +y_0=-5300000 +ellps=GRS80 "
    "+towgs84=0,0,0,0,0,0,0 +units=m +no_defs";

// Directions of the 1965 correction polynomials.
inline constexpr int kKor65ComputedToPublished = 1;
inline constexpr int kKor65PublishedToComputed = 2;

// One end of a prepared transformation.
struct EngineEnd {
  SystemDefinition system;  // as resolved for this preparation
  // The end of the built-in chain: the system itself, or "1992" standing in
  // for the PROJ end of modes 3 and 4.
  BuiltInParameters builtIn;
  LocalCorrection local;  // the system's local correction for this end
  int kor65Zone = 0;      // the 1965 polynomials of its "kor65" option
};

// Keys of the messages a preparation hands back.
inline constexpr const char* kProjDefinitionRejectedKey = "ProjDefinitionRejected";
inline constexpr const char* kProjOperationRejectedKey = "ProjOperationRejected";
inline constexpr const char* kCorrectionsFileFaultyKey = "CorrectionsFileFaulty";

class TransformationEngine {
 public:
  // `corrections`: the 1965 tables of the workspace, read when a preparation
  // needs them.
  explicit TransformationEngine(CorrectionTableSet& corrections);
  ~TransformationEngine();
  TransformationEngine(const TransformationEngine&) = delete;
  TransformationEngine& operator=(const TransformationEngine&) = delete;

  // Clears the previous state and prepares the transformation between two
  // resolved systems. `globalCorrections` is the "Korekty globalne" box: the
  // 1965 polynomials of built-in 1965 systems. A definition PROJ rejects and
  // a faulty kor65.txt come back as error messages (nothing is shown); ok
  // when a mode was set.
  StepResult Prepare(const ResolvedSystems& systems, bool globalCorrections);

  // The same preparation in a new engine with its own PROJ objects and the
  // correction tables in use now: it shares nothing that changes with this
  // one, so it may run on another thread while this one is prepared again.
  std::unique_ptr<TransformationEngine> Copy() const;

  // Transforms (X, Y) in place by the prepared mode. Shows nothing. Returns
  // false when the point cannot be transformed (not prepared, PROJ refused
  // the point, a non-finite result, an arithmetic fault); X and Y are then
  // unspecified.
  bool TransformBySystems(double& X, double& Y);

  // Frees both PROJ definitions and clears the state (mode 0).
  void ReleaseEngine();

  EngineMode Mode() const { return mode_; }
  // True when the results are latitude and longitude in degrees: a PROJ
  // target (modes 2 and 3) that PROJ reports as a geographic system.
  bool ResultIsGeographic() const;
  // True when the source end is geographic (a PROJ source that PROJ reports
  // as geographic, modes 2 and 4): points are then given in degrees.
  bool SourceIsGeographic() const;

  const EngineEnd& Source() const { return source_; }
  const EngineEnd& Target() const { return target_; }
  const std::string& SourceName() const { return source_.system.name; }
  const std::string& TargetName() const { return target_.system.name; }
  bool GlobalCorrections() const { return globalCorrections_; }
  // The PROJ definitions in use (empty for an end computed by the program).
  const std::string& SourceDefinition() const { return sourceDefinition_; }
  const std::string& TargetDefinition() const { return targetDefinition_; }
  const LocalCorrection& SourceLocal() const { return source_.local; }
  const LocalCorrection& TargetLocal() const { return target_.local; }
  int SourceKor65Zone() const { return source_.kor65Zone; }
  int TargetKor65Zone() const { return target_.kor65Zone; }

 private:
  void Clear();
  StepResult PrepareEnds(const ResolvedSystems& systems, bool globalCorrections);
  bool UsesCorrections1965() const;
  bool InitialiseSlot(int slot, const std::string& definition, StepResult& result);
  void AttachCorrectionTables();
  bool LoadBuiltIn(const SystemDefinition& system, bool globalCorrections, BuiltInParameters& out);
  // Steps (a) and (b): local correction and 1965 polynomials of the source end.
  void SourceSteps(double& X, double& Y) const;
  // Steps (d) and (e): 1965 polynomials and local correction of the target end.
  void TargetSteps(double& X, double& Y) const;
  bool Transform(double& X, double& Y);

  CorrectionTableSet* corrections_;
  ProjTransformer proj_;

  EngineMode mode_ = EngineMode::NotPrepared;
  ResolvedSystems systems_;
  bool globalCorrections_ = false;
  EngineEnd source_;
  EngineEnd target_;
  std::string sourceDefinition_;
  std::string targetDefinition_;
  // The correction tables this preparation uses (kept alive for a copy).
  std::shared_ptr<const CorrectionTables> tables_;
};

// Prepares `engine` between two catalogue names: reads the catalogue once
// (not at all when both are built-in) and resolves both names from it.
StepResult PrepareBetweenSystems(TransformationEngine& engine, Catalogue& catalogue,
                                 const std::string& sourceName, const std::string& targetName,
                                 bool globalCorrections);

}  // namespace velmora
