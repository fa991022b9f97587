#pragma once
// Correction polynomials of the 1965 system: for each zone (1..5) and
// direction, a pair of bivariate polynomials that map coordinates computed by
// the projection formulas (direction 1: computed -> published) onto the
// coordinates published for the zone, and back (direction 2).
//
// The program compiles the table headers and the leading coefficients it
// holds; every other coefficient defaults to the identity part (CoeffX[1][0]
// and CoeffY[0][1] = 1/s, others 0), and where only one direction's affine
// part is known the other direction is its exact inverse. A file "kor65.txt"
// in the program's folder with all ten full tables replaces them.
#include <array>
#include <filesystem>
#include <memory>
#include <string>

namespace velmora {

inline constexpr int kCorrectionZones = 5;
inline constexpr int kCorrectionDirections = 2;
inline constexpr int kCorrectionMaxDegree = 16;
inline constexpr int kCorrectionTableCount = kCorrectionZones * kCorrectionDirections;
inline constexpr const char* kCorrectionsFileName = "kor65.txt";

struct CorrectionTable {
  int Degree = 0;           // total degree D of both polynomials
  long double Scale = 0;    // s: reduces centred coordinates to about ±1
  long double CentreX = 0;  // cX, subtracted from the input
  long double CentreY = 0;  // cY
  long double OffsetX = 0;  // oX, added to the output
  long double OffsetY = 0;  // oY
  // Coefficient of u^p·v^q (row p, column q), used for p + q <= Degree.
  long double CoeffX[kCorrectionMaxDegree + 1][kCorrectionMaxDegree + 1] = {};
  long double CoeffY[kCorrectionMaxDegree + 1][kCorrectionMaxDegree + 1] = {};
};

// Ten tables, index (zone − 1)·2 + (direction − 1).
using CorrectionTables = std::array<CorrectionTable, kCorrectionTableCount>;
constexpr int CorrectionTableIndex(int zone, int direction) {
  return (zone - 1) * kCorrectionDirections + (direction - 1);
}

// The tables built into the program.
const CorrectionTables& CompiledCorrectionTables();

// Evaluates one table on (X, Y): p outer, q inner, powers by repeated
// multiplication, each term added to the running output from the offset.
void EvaluateCorrection(const CorrectionTable& table, long double& X, long double& Y);

// Applies the table of (zone, direction) out of `tables`; a zone outside 1..5
// or a direction other than 1 and 2 leaves the point unchanged. No range
// check: far outside the zone the corrections grow without bound.
void Correct1965(const CorrectionTables& tables, int zone, int direction, long double& X,
                 long double& Y);
void Correct1965(const CorrectionTables& tables, int zone, int direction, double& X, double& Y);

// Reads a kor65.txt file (format in Corrections1965.cpp). On a fault returns
// false with a message naming the file and line; `out` is then unspecified.
bool ReadCorrectionTables(const std::filesystem::path& file, CorrectionTables& out,
                          std::string& error);

// The correction tables of one workspace: those of a kor65.txt when one reads
// cleanly, else the compiled ones, and the error of a faulty file.
class CorrectionTableSet {
 public:
  // Makes the tables of `folder`/kor65.txt the active ones when that file
  // exists and reads cleanly; otherwise the compiled tables are active.
  // Returns false with the reading error when the file exists but is faulty.
  bool Load(const std::filesystem::path& folder, std::string& error);

  // The tables in use. Until Load is called, the first use loads the
  // program's folder.
  const CorrectionTables& Tables();
  // The tables in use, to be kept by a prepared transformation: a later Load
  // does not change them.
  std::shared_ptr<const CorrectionTables> Share();
  bool FromFile();
  // The error of the last load (empty when the file was missing or read
  // cleanly), so that a faulty kor65.txt found by the first use can be shown.
  const std::string& Error();

 private:
  void EnsureLoaded();

  bool loaded_ = false;
  std::shared_ptr<const CorrectionTables> fromFile_;  // null: compiled tables
  std::string error_;
};

}  // namespace velmora
