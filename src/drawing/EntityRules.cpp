/*
 * Rules for moving drawing entities through a PointTransform: the kind from ClassifyObjectName,
 * with the options, decides scaling and rotation, and MovesAsRigidBody chooses between a
 * RigidMotion from MotionAtPoint or MotionOfBox and TransformVertices over a coordinate array laid
 * out as CoordinateStride says.
 */
#include "drawing/EntityRules.h"

#include <cmath>

namespace velmora {

// Case-sensitive, and the first hit wins: a name holding both Text and Block counts as Text.
WalkEntityKind ClassifyObjectName(std::string_view name) {
  if (name.find("Text") != std::string_view::npos) return WalkEntityKind::Text;
  if (name.find("Block") != std::string_view::npos) return WalkEntityKind::Block;
  if (name.find("Reference") != std::string_view::npos) return WalkEntityKind::Reference;
  if (name.find("Image") != std::string_view::npos) return WalkEntityKind::Image;
  return WalkEntityKind::Generic;
}

// Halving the angle makes every whole turn unrotated without wrapping: 2π gives sin π, about
// 1e-16, while π gives 1.
bool IsUnrotated(double radians) { return std::abs(std::sin(radians / 2)) <= kUnrotatedTolerance; }

bool ScalesEntity(WalkEntityKind kind, const DrawingTransformOptions& options) {
  if (kind == WalkEntityKind::Text) return false;
  if (kind == WalkEntityKind::Block) return !options.noScaleSymbol;
  return true;
}

bool RotatesEntity(WalkEntityKind kind, double rotation, const DrawingTransformOptions& options) {
  const bool guarded = (kind == WalkEntityKind::Text && options.noRotateUnrotatedText) ||
                       (kind == WalkEntityKind::Block && options.noRotateUnrotatedSymbol);
  return !(guarded && IsUnrotated(rotation));
}

bool MovesAsRigidBody(const BoxSimilarity& fit, double zExtent) {
  // The second test bounds the height change that scaling would cause: a z extent of 1 at scale
  // 1.001 moves by 0.001, over 0.0005, so the entity is not rigid.
  return fit.residual < kRigidResidual && std::abs(zExtent * (fit.scale - 1)) < kRigidHeightError;
}

int CoordinateStride(std::string_view name) {
  // Pairs result only for a name with Polyline but neither 3dPoly nor 2dPoly.
  const bool threeD = name.find("3dPoly") != std::string_view::npos ||
                      name.find("2dPoly") != std::string_view::npos ||
                      name.find("Polyline") == std::string_view::npos;
  return threeD ? 3 : 2;
}

int TransformVertices(PointTransform& transform, std::span<double> values, int stride) {
  int failed = 0;
  if (stride < 2) return failed;
  // With stride 3 the z is skipped, and a trailing partial point is left as is: of 7 values, only
  // the points at 0 and 3 change.
  for (std::size_t i = 0; i + 1 < values.size(); i += static_cast<std::size_t>(stride)) {
    // The transform takes y first and returns it as t.x, so each value goes back to the slot it
    // came from.
    const TransformedPoint t = transform.Transform(values[i + 1], values[i]);
    if (!t.ok) {
      ++failed;
      continue;
    }
    values[i] = t.y;
    values[i + 1] = t.x;
  }
  return failed;
}

RigidMotion MotionAtPoint(PointTransform& transform, const CadPoint3& p, bool rotate, bool scale) {
  RigidMotion motion;
  const TransformedPoint t = transform.Transform(p.y, p.x);
  if (!t.ok) return motion;
  motion.base = p;
  motion.target = {t.y, t.x, p.z};
  if (rotate || scale) {
    const BoxSimilarity fit = FitBoxSimilarity(transform, CadBox{p, p});
    if (!fit.ok) return motion;
    motion.rotate = rotate;
    motion.rotation = fit.DrawingRotation();
    motion.scale = scale;
    motion.factor = fit.scale;
  }
  motion.ok = true;
  return motion;
}

RigidMotion MotionOfBox(const BoxSimilarity& fit, const CadBox& box, bool rotate, bool scale) {
  RigidMotion motion;
  if (!fit.ok) return motion;
  const double midZ = (box.min.z + box.max.z) / 2;
  motion.base = {fit.sourceX, fit.sourceY, midZ};
  motion.target = {fit.targetX, fit.targetY, midZ};
  motion.rotate = rotate;
  motion.rotation = fit.DrawingRotation();
  motion.scale = scale;
  motion.factor = fit.scale;
  motion.ok = true;
  return motion;
}

}  // namespace velmora
