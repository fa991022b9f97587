/*
 * Builds an orthonormal frame from an extrusion direction and maps points between it and world
 * coordinates; a frame that stays world passes points through unchanged. The axes are unit length
 * and mutually perpendicular, so FromWorld is just the three dot products that undo ToWorld.
 */
#include "files/DxfObjectFrame.h"

#include <cmath>

namespace velmora {
namespace {

// N closer than this to the world z axis (in x and y) takes the world y axis for Ax.
constexpr double kArbitraryAxisLimit = 1.0 / 64.0;

DxfVector Cross(DxfVector a, DxfVector b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(DxfVector a, DxfVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool Normalize(DxfVector& v) {
  const double length = std::sqrt(Dot(v, v));
  if (!std::isfinite(length) || length == 0) return false;
  v = {v.x / length, v.y / length, v.z / length};
  return true;
}

}  // namespace

DxfObjectFrame::DxfObjectFrame(DxfVector extrusion) {
  if (!Normalize(extrusion)) return;
  // An exact +z direction after normalizing is the world frame itself.
  if (extrusion.x == 0 && extrusion.y == 0 && extrusion.z > 0) return;
  const DxfVector worldY{0, 1, 0}, worldZ{0, 0, 1};
  const bool nearZ = std::fabs(extrusion.x) < kArbitraryAxisLimit && std::fabs(extrusion.y) < kArbitraryAxisLimit;
  // For N = (0, 0, -1): Ax = (0, 1, 0) × N = (-1, 0, 0) and Ay = N × Ax = (0, 1, 0).
  DxfVector ax = Cross(nearZ ? worldY : worldZ, extrusion);
  if (!Normalize(ax)) return;
  DxfVector ay = Cross(extrusion, ax);
  if (!Normalize(ay)) return;
  world_ = false;
  ax_ = ax;
  ay_ = ay;
  az_ = extrusion;
}

DxfVector DxfObjectFrame::ToWorld(DxfVector p) const {
  if (world_) return p;
  return {p.x * ax_.x + p.y * ay_.x + p.z * az_.x, p.x * ax_.y + p.y * ay_.y + p.z * az_.y,
          p.x * ax_.z + p.y * ay_.z + p.z * az_.z};
}

DxfVector DxfObjectFrame::FromWorld(DxfVector p) const {
  if (world_) return p;
  return {Dot(p, ax_), Dot(p, ay_), Dot(p, az_)};
}

}  // namespace velmora
