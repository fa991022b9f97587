// The built-in formulas against PROJ as an independent reference: the same
// projection parameters, the same Helmert parameters, over each zone's extent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "BuiltInZoneGrid.h"
#include "systems/BuiltInSystems.h"
#include "systems/FrameShifts.h"

namespace velmora {
namespace {

using test::GridPoint;
using test::LoadSystem;
using test::ProjReference;
using test::ZoneGrid;

constexpr double kMillimetre = 1e-3;

std::string Number(long double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17Lg", value);
  return text;
}

std::string Ellipsoid(const BuiltInParameters& p) {
  return p.Frame == FrameCode::Pulkovo42 ? "krass" : "GRS80";
}

std::string TransverseMercator(const BuiltInParameters& p) {
  return "+proj=tmerc +lat_0=0 +lon_0=" + Number(p.CentralMeridian) +
         " +k=" + Number(p.ScaleFactor) + " +x_0=" + Number(p.FalseEasting) +
         " +y_0=" + Number(p.FalseNorthing) + " +ellps=" + Ellipsoid(p);
}

// Largest plane distances (metres) between the built-in projection and PROJ
// over the zone grid: built-in inverse then PROJ forward, and PROJ inverse
// then built-in forward, each compared with the grid point.
struct Differences {
  double inverse = 0;
  double forward = 0;
  double Largest() const { return std::max(inverse, forward); }
};

Differences LargestDifferences(const std::string& name, const BuiltInParameters& p,
                               const ProjReference& proj) {
  Differences d;
  for (const GridPoint& g : ZoneGrid(name)) {
    long double lat = 0, lon = 0;
    BuiltInInverse(p, g.x, g.y, lat, lon);
    const PJ_COORD fwd = proj.Trans(PJ_FWD, proj_torad(static_cast<double>(lon)),
                                    proj_torad(static_cast<double>(lat)));
    d.inverse = std::max(d.inverse, std::hypot(fwd.xy.y - g.x, fwd.xy.x - g.y));

    const PJ_COORD inv = proj.Trans(PJ_INV, g.y, g.x);
    long double x = 0, y = 0;
    BuiltInForward(p, proj_todeg(inv.lp.phi), proj_todeg(inv.lp.lam), x, y);
    d.forward = std::max(d.forward, static_cast<double>(std::hypot(x - g.x, y - g.y)));
  }
  return d;
}

TEST(BuiltInAgainstProj, TransverseMercatorZonesAgreeWithinAMillimetre) {
  for (const std::string& name : test::TransverseMercatorNames()) {
    const BuiltInParameters p = LoadSystem(name);
    ProjReference proj;
    ASSERT_TRUE(proj.Create(TransverseMercator(p))) << name;
    const double d = LargestDifferences(name, p, proj).Largest();
    EXPECT_LT(d, kMillimetre) << name;
  }
}

// The stereographic planes are built from the Gauss–Krüger plane, PROJ's
// sterea from the conformal sphere: two conformal constructions with the same
// centre and scale, which part at the fourth power of the distance from the
// centre; the built-in inverse adds its truncated series. Largest differences
// over the catalogue extents, corners included (PROJ 9.1, metres):
//
//   zone       built-in inverse   built-in forward
//   1965/1     0.0304             0.0203
//   1965/2     0.0154             0.0108
//   1965/3     0.0113             0.0113
//   1965/4     0.0224             0.0239
//   GUGiK-80   0.2259             0.1555
//
// The bounds keep about a third in hand; a fault in R, x0, λ0, m0 or in the
// series shows as decimetres to metres.
struct StereographicBound {
  const char* name;
  double bound;  // metres
};
constexpr StereographicBound kStereographicBounds[] = {
    {"1965/1", 0.04}, {"1965/2", 0.02}, {"1965/3", 0.015}, {"1965/4", 0.032}, {"GUGiK-80", 0.30},
};

TEST(BuiltInAgainstProj, StereographicZonesStayCloseToProjSterea) {
  for (const auto& [name, bound] : kStereographicBounds) {
    const BuiltInParameters p = LoadSystem(name);
    long double lat0 = 0, lon0 = 0;
    BuiltInInverse(p, p.FalseNorthing, p.FalseEasting, lat0, lon0);
    ProjReference proj;
    ASSERT_TRUE(proj.Create("+proj=sterea +lat_0=" + Number(lat0) +
                            " +lon_0=" + Number(p.CentralMeridian) +
                            " +k=" + Number(p.ScaleFactor) + " +x_0=" + Number(p.FalseEasting) +
                            " +y_0=" + Number(p.FalseNorthing) + " +ellps=krass"))
        << name;
    const Differences d = LargestDifferences(name, p, proj);
    EXPECT_LT(d.Largest(), bound) << name << ": inverse " << d.inverse << " m, forward "
                                  << d.forward << " m";
  }
}

// The seven Helmert parameters (position-vector convention, arc-seconds and
// ppm) that the built-in frame shift 2 -> 1 expresses: its translation and
// the mean scale and rotation of its matrix, read off the shift itself.
std::string HelmertOfFrameShift() {
  constexpr long double kProbe = 1e6L;
  long double origin[3] = {0, 0, 0};
  ShiftFrame(FrameCode::Pulkovo42, FrameCode::Pl1992, origin[0], origin[1], origin[2]);
  long double m[3][3];
  for (int column = 0; column < 3; ++column) {
    long double v[3] = {0, 0, 0};
    v[column] = kProbe;
    ShiftFrame(FrameCode::Pulkovo42, FrameCode::Pl1992, v[0], v[1], v[2]);
    for (int row = 0; row < 3; ++row) {
      m[row][column] = (v[row] - origin[row]) / kProbe - (row == column ? 1 : 0);
    }
  }
  constexpr long double kArcSecond = 3.14159265358979323846L / (180.0L * 3600.0L);
  const long double scale = (m[0][0] + m[1][1] + m[2][2]) / 3;
  const long double rx = (m[2][1] - m[1][2]) / 2;
  const long double ry = (m[0][2] - m[2][0]) / 2;
  const long double rz = (m[1][0] - m[0][1]) / 2;
  return Number(origin[0]) + "," + Number(origin[1]) + "," + Number(origin[2]) + "," +
         Number(rx / kArcSecond) + "," + Number(ry / kArcSecond) + "," + Number(rz / kArcSecond) +
         "," + Number(scale * 1e6L);
}

TEST(BuiltInAgainstProj, FrameTwoSystemsAgreeWithProjTowgs84WithinFiveMillimetres) {
  constexpr double kBound = 5 * kMillimetre;
  const std::string towgs84 = HelmertOfFrameShift();
  const BuiltInParameters grid1992 = LoadSystem("1992");
  const std::string crs1992 =
      TransverseMercator(grid1992) + " +towgs84=0,0,0,0,0,0,0 +units=m +no_defs +type=crs";
  for (const std::string& name : test::TransverseMercatorNames()) {
    const BuiltInParameters p = LoadSystem(name);
    if (p.Frame != FrameCode::Pulkovo42) continue;
    ProjReference proj;
    ASSERT_TRUE(proj.CreateBetween(
        TransverseMercator(p) + " +towgs84=" + towgs84 + " +units=m +no_defs +type=crs", crs1992))
        << name;
    double largest = 0;
    for (const GridPoint& g : ZoneGrid(name)) {
      double x = g.x, y = g.y;
      BuiltInChain(p, grid1992, x, y);
      const PJ_COORD there = proj.Trans(PJ_FWD, g.y, g.x);
      largest = std::max(largest, std::hypot(x - there.xy.y, y - there.xy.x));
      // And back from the 1992 point, 1 -> 2.
      double bx = there.xy.y, by = there.xy.x;
      BuiltInChain(grid1992, p, bx, by);
      const PJ_COORD back = proj.Trans(PJ_INV, there.xy.x, there.xy.y);
      largest = std::max(largest, std::hypot(bx - back.xy.y, by - back.xy.x));
    }
    EXPECT_LT(largest, kBound) << name;
  }
}

}  // namespace
}  // namespace velmora
