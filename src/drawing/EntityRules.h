#pragma once
// What the walk over a drawing's entities does with each one: which are
// turned and scaled as rigid bodies, which have their vertices transformed,
// and where a rigid body is taken from and to.
#include <span>
#include <string_view>

#include "common/PointTransform.h"
#include "drawing/CadPoint3.h"
#include "drawing/DrawingTransformOptions.h"
#include "drawing/LocalSimilarity.h"

namespace velmora {

// By substring of the object name, tested in this order.
enum class WalkEntityKind { Text, Block, Reference, Image, Generic };
WalkEntityKind ClassifyObjectName(std::string_view objectName);

// A rotation that counts as none: |sin(angle / 2)| <= kUnrotatedTolerance.
inline constexpr double kUnrotatedTolerance = 1e-10;
bool IsUnrotated(double radians);

// Texts are never scaled; blocks unless the options keep symbols' size.
bool ScalesEntity(WalkEntityKind kind, const DrawingTransformOptions& options);
// Texts and blocks at rotation 0 keep it when their option says so.
bool RotatesEntity(WalkEntityKind kind, double rotation, const DrawingTransformOptions& options);

// A flat entity whose box moves as a similarity within these bounds is moved
// as a whole; otherwise its vertices are transformed one by one.
inline constexpr double kRigidResidual = 0.003;
inline constexpr double kRigidHeightError = 0.0005;
bool MovesAsRigidBody(const BoxSimilarity& fit, double zExtent);

// The coordinate array of an entity: (x, y, z) triples for 3D and 2D
// polylines and every non-polyline, (x, y) pairs for lightweight polylines.
int CoordinateStride(std::string_view objectName);

// Transforms every (x, y) of a coordinate array in place; a vertex the
// transformation cannot take stays as it was. Gives the number of those.
int TransformVertices(PointTransform& transform, std::span<double> values, int stride);

// How a rigid body moves: from `base` to `target`, then turned about `target`
// by `rotation` (counter-clockwise radians) and scaled about it by `scale`.
struct RigidMotion {
  bool ok = false;  // false when the transformation cannot take the entity's points
  CadPoint3 base, target;
  bool rotate = false;
  double rotation = 0;
  bool scale = false;
  double factor = 1;
};

// A body placed by a reference point P: it goes where P goes; its rotation
// and scale are those of a 10 x 10 box around P.
RigidMotion MotionAtPoint(PointTransform& transform, const CadPoint3& p, bool rotate, bool scale);
// A body without one: from the box's centroid to the transformed one, at mid
// height, by the box's fit.
RigidMotion MotionOfBox(const BoxSimilarity& fit, const CadBox& box, bool rotate, bool scale);

}  // namespace velmora
