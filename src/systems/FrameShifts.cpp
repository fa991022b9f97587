#include "systems/FrameShifts.h"

namespace velmora {
namespace {

// ETRF89 -> frame 1: small rotation-and-scale about a point in central Poland
// (the centroid of the adjustment), plus a few centimetres of translation.
struct LocalHelmert {
  long double centre[3];  // subtracted before the linear part
  long double translation[3];
  long double scale;       // applied to the diagonal
  long double rotationXY;  // coefficient of ΔY in X (and -ΔX in Y)
  long double rotationXZ;  // coefficient of ΔZ in X (and -ΔX in Z)
  long double rotationYZ;  // coefficient of ΔZ in Y (and -ΔY in Z)
};

constexpr LocalHelmert kEtrf89ToPl1992 = {
    {3696570.6591L, 1297521.5905L, 5011111.1273L},
    {-0.0322L, -0.0347L, -0.0507L},
    -5.102e-8L,
    -7.46e-9L,
    4.804e-8L,
    6.152e-8L,
};

constexpr LocalHelmert kPl1992ToEtrf89 = {
    {3696570.6268L, 1297521.5559L, 5011111.0767L},
    {0.0322L, 0.0347L, 0.0507L},
    5.102e-8L,
    7.46e-9L,
    -4.804e-8L,
    -6.152e-8L,
};

void ApplyLocalHelmert(const LocalHelmert& h, long double& x, long double& y, long double& z) {
  const long double dx = x - h.centre[0];
  const long double dy = y - h.centre[1];
  const long double dz = z - h.centre[2];
  const long double nx =
      x + h.translation[0] + h.scale * dx + h.rotationXY * dy + h.rotationXZ * dz;
  const long double ny =
      y + h.translation[1] - h.rotationXY * dx + h.scale * dy + h.rotationYZ * dz;
  const long double nz =
      z + h.translation[2] - h.rotationXZ * dx - h.rotationYZ * dy + h.scale * dz;
  x = nx;
  y = ny;
  z = nz;
}

// Frame 2 -> frame 1: translation first, then a full 3x3 matrix (I + M) on
// the translated point. The matrix is slightly non-antisymmetric as published.
constexpr long double kPulkovoToPl1992Translation[3] = {33.4297L, -146.5746L, -76.2865L};
constexpr long double kPulkovoToPl1992Matrix[3][3] = {
    {-8.4078048e-7L, -4.08959962e-6L, -2.5614575e-7L},
    {4.08960007e-6L, -8.4078196e-7L, 1.73888389e-6L},
    {2.5613864e-7L, -1.73888494e-6L, -8.4077363e-7L},
};

// Frame 1 -> frame 2: matrix (I + M) on the point, then the translation.
constexpr long double kPl1992ToPulkovoMatrix[3][3] = {
    {8.407644e-7L, 4.08960694e-6L, 2.5613907e-7L},
    {-4.0896065e-6L, 8.4076292e-7L, -1.73888787e-6L},
    {-2.5614618e-7L, 1.73888682e-6L, 8.4077125e-7L},
};
constexpr long double kPl1992ToPulkovoTranslation[3] = {-33.4297L, 146.5746L, 76.2865L};

void PulkovoToPl1992(long double& x, long double& y, long double& z) {
  const long double u = x + kPulkovoToPl1992Translation[0];
  const long double v = y + kPulkovoToPl1992Translation[1];
  const long double w = z + kPulkovoToPl1992Translation[2];
  const auto& m = kPulkovoToPl1992Matrix;
  x = u + m[0][0] * u + m[0][1] * v + m[0][2] * w;
  y = v + m[1][0] * u + m[1][1] * v + m[1][2] * w;
  z = w + m[2][0] * u + m[2][1] * v + m[2][2] * w;
}

void Pl1992ToPulkovo(long double& x, long double& y, long double& z) {
  const auto& m = kPl1992ToPulkovoMatrix;
  const long double nx =
      x + m[0][0] * x + m[0][1] * y + m[0][2] * z + kPl1992ToPulkovoTranslation[0];
  const long double ny =
      y + m[1][0] * x + m[1][1] * y + m[1][2] * z + kPl1992ToPulkovoTranslation[1];
  const long double nz =
      z + m[2][0] * x + m[2][1] * y + m[2][2] * z + kPl1992ToPulkovoTranslation[2];
  x = nx;
  y = ny;
  z = nz;
}

}  // namespace

const EllipsoidConstants& FrameEllipsoid(FrameCode frame) {
  return frame == FrameCode::Pulkovo42 ? kKrassowski : kGrs80;
}

void ShiftFrame(FrameCode from, FrameCode to, long double& x, long double& y, long double& z) {
  if (from == to) return;
  // Every shift passes through frame 1.
  switch (from) {
    case FrameCode::Etrf89:
      ApplyLocalHelmert(kEtrf89ToPl1992, x, y, z);
      break;
    case FrameCode::Pulkovo42:
      PulkovoToPl1992(x, y, z);
      break;
    case FrameCode::Pl1992:
      break;
  }
  switch (to) {
    case FrameCode::Etrf89:
      ApplyLocalHelmert(kPl1992ToEtrf89, x, y, z);
      break;
    case FrameCode::Pulkovo42:
      Pl1992ToPulkovo(x, y, z);
      break;
    case FrameCode::Pl1992:
      break;
  }
}

}  // namespace velmora
