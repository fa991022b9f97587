#pragma once
// Geodetic reference frames of the built-in systems and the shifts between
// them, applied to geocentric Cartesian coordinates (metres).
#include "systems/Ellipsoids.h"

namespace velmora {

enum class FrameCode : int {
  Etrf89 = 0,     // ETRF89 on GRS 80
  Pl1992 = 1,     // the frame of the 2000 and 1992 systems, GRS 80
  Pulkovo42 = 2,  // the frame of the 1942, 1965 and GUGiK-80 systems, Krassowski
};

// The ellipsoid a frame is realised on.
const EllipsoidConstants& FrameEllipsoid(FrameCode frame);

// Moves a geocentric point from one frame to another (no-op when equal).
// 0 <-> 2 goes through frame 1.
void ShiftFrame(FrameCode from, FrameCode to, long double& x, long double& y, long double& z);

}  // namespace velmora
