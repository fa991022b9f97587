#pragma once
// The seventeen built-in Polish coordinate systems (2000 zones 5-8, 1992,
// 1942 3° and 6° zones, 1965 zones 1-5, GUGiK-80), computed by the program's
// own formulas: plane -> geodetic -> (frame shift) -> geodetic -> plane,
// optionally wrapped by the 1965 correction polynomials. Extended precision
// inside; doubles at the boundary.
#include <string>
#include <string_view>
#include <vector>

#include "systems/Corrections1965.h"
#include "systems/Ellipsoids.h"
#include "systems/FrameShifts.h"

namespace velmora {

// The suffix that selects the ETRF89 frame variant of a 2000 or 1992 system.
inline constexpr std::string_view kEtrf89Suffix = " ETRF89";
// The part of a name that marks a 1965 system ("1965/3").
inline constexpr std::string_view k1965Marker = "1965";

// True when `name`, with every " ETRF89" removed, is one of the seventeen
// systems the program computes with its own formulas (case-sensitive).
bool IsBuiltInSystem(std::string_view name);

// True when `name` contains the 1965 marker.
bool Names1965System(std::string_view name);

// The seventeen built-in names, in the order of the shipped catalogue.
const std::vector<std::string>& BuiltInSystemNames();

struct BuiltInParameters {
  long double CentralMeridian = 0;  // λ0, degrees
  long double FalseEasting = 0;     // FE, metres, added to Y
  long double FalseNorthing = 0;    // FN, metres, added to X
  long double ScaleFactor = 1;      // m0
  bool Stereographic = false;       // plane derived from Gauss–Krüger by stereographic map
  long double SphereRadius = 0;     // R, metres (stereographic only)
  long double CentreNorthing = 0;  // x0, Gauss–Krüger northing of the centre (stereographic only)
  FrameCode Frame = FrameCode::Pl1992;
  bool Corrections1965 = false;           // apply the 1965 correction polynomials at this end
  int Zone1965 = 0;                       // their zone, 1..5 (0 for other systems)
  // The correction tables in use (null: the compiled ones); the owner of the
  // tables keeps them alive as long as these parameters are used.
  const CorrectionTables* Tables1965 = nullptr;
  EllipsoidConstants Ellipsoid = kGrs80;  // the ellipsoid of Frame
};

// Fills `out` for a built-in name ("2000/7", "1992 ETRF89", "1965/3", ...).
// Corrections1965 is set when the name contains "1965" and correctionsWanted.
// Returns false (and leaves `out` unspecified) for a name it does not know.
bool LoadBuiltInSystem(const std::string& name, bool correctionsWanted, BuiltInParameters& out);

// Transforms (X northing, Y easting) from the source system to the target
// system. Never reports errors: a point the formulas cannot handle comes out
// non-finite (or meaningless when far outside the zones).
void BuiltInChain(const BuiltInParameters& source, const BuiltInParameters& target, double& X,
                  double& Y);

// The steps of the chain, for callers that need geodetic coordinates.
// Plane (X, Y) -> latitude, longitude in degrees (on the system's frame).
void BuiltInInverse(const BuiltInParameters& system, long double X, long double Y,
                    long double& latitude, long double& longitude);
// Latitude, longitude in degrees -> plane (X, Y).
void BuiltInForward(const BuiltInParameters& system, long double latitude, long double longitude,
                    long double& X, long double& Y);

}  // namespace velmora
