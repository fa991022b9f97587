/*
 * Computes the built-in systems from a fixed table of projection constants. LoadBuiltInSystem
 * turns a name into parameters. BuiltInChain runs a point through the source's optional 1965
 * corrections, the inverse projection, a geocentric frame shift when the two frames differ, the
 * forward projection and the target's corrections. Stereographic systems pass through the
 * Gauss–Krüger plane in both directions. The arithmetic is long double throughout; only the
 * chain's ends are double.
 */
#include "systems/BuiltInSystems.h"

#include <array>
#include <numbers>
#include <string_view>

#include "systems/Corrections1965.h"
#include "systems/GaussKruger.h"
#include "systems/Geocentric.h"
#include "systems/Stereographic.h"

namespace velmora {
namespace {

// Radians per degree; central meridians are stored in degrees and converted where they are used.
constexpr long double kDegree = std::numbers::pi_v<long double> / 180.0L;

struct SystemRow {
  std::string_view name;
  long double centralMeridian;  // degrees
  long double falseEasting;
  long double falseNorthing;
  long double scaleFactor;
  // LoadBuiltInSystem takes a nonzero radius as the mark of a stereographic row.
  long double sphereRadius;    // 0: plain Gauss–Krüger
  long double centreNorthing;  // stereographic only
};

// The official definitions of the built-in systems, in the order of the
// shipped catalogue. "1965/5" keeps the decimal meridian 18.95833333 it has
// always been computed with (not the exact 18°57′30″).
constexpr std::array<SystemRow, 17> kSystems = {{
    {"2000/5", 15, 5500000, 0, 0.999923L, 0, 0},
    {"2000/6", 18, 6500000, 0, 0.999923L, 0, 0},
    {"2000/7", 21, 7500000, 0, 0.999923L, 0, 0},
    {"2000/8", 24, 8500000, 0, 0.999923L, 0, 0},
    {"1965/1", 21 + 5 / 60.0L, 4637000, 5467000, 0.9998L, 6382390.1649837L, 5610467.5770417L},
    {"1965/2", 21 + 30 / 60.0L + 10 / 3600.0L, 4603000, 5806000, 0.9998L, 6384119.4273046L,
     5874939.874115L},
    {"1965/3", 17 + 30 / 3600.0L, 3501000, 5999000, 0.9998L, 6384536.7935655L, 5939644.7701117L},
    {"1965/4", 16 + 40 / 60.0L + 20 / 3600.0L, 3703000, 5627000, 0.9998L, 6383155.1651299L,
     5726819.6678288L},
    {"1965/5", 18.95833333L, 237000, -4700000, 0.999983L, 0, 0},
    {"1992", 19, 500000, -5300000, 0.9993L, 0, 0},
    {"GUGiK-80", 19 + 10 / 60.0L, 500000, 500000, 0.9997142857L, 6383515.6754446L,
     5781989.9020447L},
    {"1942/15", 15, 5500000, 0, 1, 0, 0},
    {"1942/18", 18, 6500000, 0, 1, 0, 0},
    {"1942/21", 21, 7500000, 0, 1, 0, 0},
    {"1942/24", 24, 8500000, 0, 1, 0, 0},
    {"1942/15(6)", 15, 3500000, 0, 1, 0, 0},
    {"1942/21(6)", 21, 4500000, 0, 1, 0, 0},
}};

// Direction codes of the 1965 correction polynomials.
constexpr int kComputedToPublished = 1;
// Source ends use published-to-computed and target ends use computed-to-published, so the
// corrections wrap the projection steps from both sides.
constexpr int kPublishedToComputed = 2;

// Position of the zone digit in a 1965 name ("1965/3").
constexpr std::size_t kZoneDigitIndex = 5;

// Erases every occurrence, searching again from the erase point; for example, "1992 ETRF89 ETRF89"
// becomes "1992".
std::string RemoveAll(std::string text, std::string_view part) {
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
  return text;
}

// Falls back to the compiled tables when no tables are attached to the parameters.
const CorrectionTables& TablesOf(const BuiltInParameters& system) {
  return system.Tables1965 != nullptr ? *system.Tables1965 : CompiledCorrectionTables();
}

}  // namespace

bool IsBuiltInSystem(std::string_view name) {
  // The suffix is removed from any name, so "1942/15 ETRF89" also counts as built-in here, while
  // LoadBuiltInSystem returns false for it.
  const std::string plain = RemoveAll(std::string(name), kEtrf89Suffix);
  for (const SystemRow& row : kSystems) {
    if (row.name == plain) return true;
  }
  return false;
}

bool Names1965System(std::string_view name) { return name.find(k1965Marker) != std::string::npos; }

const std::vector<std::string>& BuiltInSystemNames() {
  // Built once on first use from the table, so the order follows kSystems.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const SystemRow& row : kSystems) list.emplace_back(row.name);
    return list;
  }();
  return names;
}

bool LoadBuiltInSystem(const std::string& name, bool correctionsWanted, BuiltInParameters& out) {
  // Any name that does not start with "2000/" or "1992" stays on Pulkovo42; this includes the
  // 1942, 1965 and GUGiK-80 rows.
  FrameCode frame = FrameCode::Pulkovo42;
  std::string key = name;
  if (name.starts_with("2000/") || name.starts_with("1992")) {
    frame = FrameCode::Pl1992;
    // The suffix is removed only for these prefixes; "1965/3 ETRF89" keeps it, matches no row and
    // gives false.
    if (name.find(kEtrf89Suffix) != std::string::npos) {
      frame = FrameCode::Etrf89;
      key = RemoveAll(name, kEtrf89Suffix);
    }
  }
  for (const SystemRow& row : kSystems) {
    if (row.name != key) continue;
    // The reset also sets Tables1965 back to null, so a caller that wants other correction tables
    // sets them after this call.
    out = BuiltInParameters{};
    out.CentralMeridian = row.centralMeridian;
    out.FalseEasting = row.falseEasting;
    out.FalseNorthing = row.falseNorthing;
    out.ScaleFactor = row.scaleFactor;
    out.Stereographic = row.sphereRadius != 0;
    out.SphereRadius = row.sphereRadius;
    out.CentreNorthing = row.centreNorthing;
    out.Frame = frame;
    out.Ellipsoid = FrameEllipsoid(frame);
    const bool is1965 = Names1965System(name);
    out.Corrections1965 = is1965 && correctionsWanted;
    // The zone comes from the character after "1965/": "1965/3" gives 3, and a non-digit in that
    // place gives 0.
    if (is1965 && name.size() > kZoneDigitIndex) {
      const char digit = name[kZoneDigitIndex];
      out.Zone1965 = (digit >= '0' && digit <= '9') ? digit - '0' : 0;
    }
    return true;
  }
  return false;
}

namespace {

// The inverse and forward projections on radians, with the latitude's sine
// and cosine carried along.
void InverseToRadians(const BuiltInParameters& system, long double X, long double Y, Latitude& phi,
                      long double& lambda) {
  // Removing the false origin and the scale first leaves unscaled plane coordinates, which both
  // the stereographic step and the Gauss–Krüger inverse work on.
  long double u = (X - system.FalseNorthing) / system.ScaleFactor;
  long double v = (Y - system.FalseEasting) / system.ScaleFactor;
  if (system.Stereographic) {
    GaussKrugerFromStereographic(system.SphereRadius, system.CentreNorthing, u, v);
  }
  long double deltaLambda = 0;
  GaussKrugerInverse(system.Ellipsoid, u, v, phi, deltaLambda);
  // The inverse gives the difference from the central meridian, so the meridian is added back in
  // radians.
  lambda = system.CentralMeridian * kDegree + deltaLambda;
}

void ForwardFromRadians(const BuiltInParameters& system, const Latitude& phi, long double lambda,
                        long double& X, long double& Y) {
  long double u = 0;
  long double v = 0;
  GaussKrugerForward(system.Ellipsoid, phi, lambda - system.CentralMeridian * kDegree, u, v);
  // Runs after the Gauss–Krüger forward step and before scaling, the reverse of the inverse order.
  if (system.Stereographic) {
    StereographicFromGaussKruger(system.SphereRadius, system.CentreNorthing, u, v);
  }
  X = u * system.ScaleFactor + system.FalseNorthing;
  Y = v * system.ScaleFactor + system.FalseEasting;
}

}  // namespace

void BuiltInInverse(const BuiltInParameters& system, long double X, long double Y,
                    long double& latitude, long double& longitude) {
  Latitude phi;
  long double lambda = 0;
  InverseToRadians(system, X, Y, phi, lambda);
  latitude = phi.radians / kDegree;
  longitude = lambda / kDegree;
}

void BuiltInForward(const BuiltInParameters& system, long double latitude, long double longitude,
                    long double& X, long double& Y) {
  ForwardFromRadians(system, MakeLatitude(latitude * kDegree), longitude * kDegree, X, Y);
}

void BuiltInChain(const BuiltInParameters& source, const BuiltInParameters& target, double& X,
                  double& Y) {
  long double x = X;
  long double y = Y;
  // The source's corrections run before any projection step.
  if (source.Corrections1965)
    Correct1965(TablesOf(source), source.Zone1965, kPublishedToComputed, x, y);
  Latitude phi;
  long double lambda = 0;
  InverseToRadians(source, x, y, phi, lambda);
  // When the frames are equal, for example "1992" to "2000/6" (both Pl1992), latitude and
  // longitude go straight to the target projection.
  if (source.Frame != target.Frame) {
    long double gx = 0;
    long double gy = 0;
    long double gz = 0;
    GeodeticToGeocentric(source.Ellipsoid.a, source.Ellipsoid.e, phi, lambda, 0, gx, gy, gz);
    ShiftFrame(source.Frame, target.Frame, gx, gy, gz);
    long double height = 0;  // dropped: heights are never transformed
    GeocentricToGeodetic(target.Ellipsoid.a, target.Ellipsoid.e, gx, gy, gz, phi, lambda, height);
  }
  ForwardFromRadians(target, phi, lambda, x, y);
  if (target.Corrections1965)
    Correct1965(TablesOf(target), target.Zone1965, kComputedToPublished, x, y);
  // Rounded to double only here, after every step has run in extended precision.
  X = static_cast<double>(x);
  Y = static_cast<double>(y);
}

}  // namespace velmora
