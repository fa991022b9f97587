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
#include <string>

#include "systems/BuiltInSystems.h"
#include "systems/LocalCorrection.h"
#include "systems/ProjTransformer.h"

namespace velmora {

class Catalogue;
class UserDialogs;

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

class TransformationEngine {
 public:
  // `catalogue` supplies the definitions; `dialogs` shows PROJ's messages.
  TransformationEngine(Catalogue& catalogue, UserDialogs& dialogs);
  ~TransformationEngine();
  TransformationEngine(const TransformationEngine&) = delete;
  TransformationEngine& operator=(const TransformationEngine&) = delete;

  void SetCatalogue(Catalogue& catalogue) { catalogue_ = &catalogue; }
  void SetDialogs(UserDialogs& dialogs) { dialogs_ = &dialogs; }

  // Clears the previous state and prepares the transformation from
  // `sourceName` to `targetName`. `globalCorrections` is the "Korekty
  // globalne" box: the 1965 polynomials of built-in 1965 systems. A
  // definition PROJ rejects is shown in an error box. True when a mode was set.
  bool PrepareSystems(const std::string& sourceName, const std::string& targetName,
                      bool globalCorrections);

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

  const std::string& SourceName() const { return sourceName_; }
  const std::string& TargetName() const { return targetName_; }
  bool GlobalCorrections() const { return globalCorrections_; }
  const std::string& SourceDefinition() const { return sourceDefinition_; }
  const std::string& TargetDefinition() const { return targetDefinition_; }
  const std::string& SourceOptions() const { return sourceOptions_; }
  const std::string& TargetOptions() const { return targetOptions_; }
  const LocalCorrection& SourceLocal() const { return sourceLocal_; }
  const LocalCorrection& TargetLocal() const { return targetLocal_; }
  int SourceKor65Zone() const { return sourceKor65Zone_; }
  int TargetKor65Zone() const { return targetKor65Zone_; }

 private:
  void Clear();
  bool PrepareEnds(const std::string& sourceName, const std::string& targetName,
                   bool globalCorrections);
  bool UsesCorrections1965() const;
  bool CorrectionTablesReadable();
  bool InitialiseSlot(int slot, const std::string& definition);
  void ReadEndOptions(const std::string& options, LocalCorrectionEnd end);
  // Steps (a) and (b): local correction and 1965 polynomials of the source end.
  void SourceSteps(double& X, double& Y) const;
  // Steps (d) and (e): 1965 polynomials and local correction of the target end.
  void TargetSteps(double& X, double& Y) const;
  bool Transform(double& X, double& Y);

  Catalogue* catalogue_;
  UserDialogs* dialogs_;
  ProjTransformer proj_;

  EngineMode mode_ = EngineMode::NotPrepared;
  std::string sourceName_;
  std::string targetName_;
  bool globalCorrections_ = false;
  std::string sourceDefinition_;
  std::string targetDefinition_;
  std::string sourceOptions_;
  std::string targetOptions_;
  LocalCorrection sourceLocal_;
  LocalCorrection targetLocal_;
  int sourceKor65Zone_ = 0;
  int targetKor65Zone_ = 0;
  BuiltInParameters sourceBuiltIn_;
  BuiltInParameters targetBuiltIn_;
};

// The program-wide engine (one per program), on the program-wide catalogue.
// `dialogs` is used from this call on.
TransformationEngine& ProgramEngine(UserDialogs& dialogs);

}  // namespace velmora
