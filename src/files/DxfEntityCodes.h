#pragma once
// What the groups of a DXF entity hold, after the DXF reference: a point in
// world coordinates, a point in the entity's own frame (see DxfObjectFrame), a
// vector, a direction, an angle, a length, or something that is copied. The
// meaning of a code depends on the entity and, in HATCH, MTEXT and MULTILEADER,
// on the groups before it, so the groups are told in the file's order.
#include <cstdint>
#include <string_view>

namespace velmora {

enum class DxfValueKind : std::uint8_t {
  Copied,
  WorldPoint,      // x of a point in world coordinates; y in code + 10, z in code + 20
  FramePoint,      // x of a point in the entity's own frame
  WorldVector,     // x of a vector from the point before it (or the entity's first point)
  FrameVector,     // the same in the entity's own frame
  Direction,       // x of a world direction: turned with the grid, its length kept
  LabelDirection,  // a text's direction: turned, except one exactly along x (an upright label)
  Angle,           // degrees in the entity's frame: turned with the grid, 0 too (arc ends)
  ClockwiseAngle,  // degrees measured clockwise (HATCH arc edges drawn clockwise)
  LabelAngle,      // degrees of a text or symbol: turned, except 0 (it stays upright)
  LabelRadians,    // the same in radians
  Distance,        // a radius or length: times the local scale
};

// The group holding the y of a point whose x is in `code`.
constexpr int DxfPartnerCode(int code, int axis) { return code + 10 * axis; }

class DxfEntityCodes {
 public:
  // Starts an entity (the value of its group 0). `polylineFlags` are group 70
  // of the POLYLINE a VERTEX belongs to (3D polylines and meshes hold world points).
  // `drawsDimension`: the entity is part of a dimension's block, which turns
  // as a whole with its dimension, so its texts and arrows turn even at 0.
  void Start(std::string_view name, int polylineFlags = 0, bool drawsDimension = false);

  // The meaning of the next group (the y and z groups of a point are not told).
  DxfValueKind Kind(int code, std::string_view value);

  // True for entities whose numbers are never map coordinates (VIEWPORT is on
  // the sheet; REGION and the ACIS solids hold encoded data): copied whole.
  bool CopiedWhole() const;

  // True once after a HATCH arc edge says it is drawn clockwise (group 73 = 0,
  // which comes after its angles): the caller marks that edge's angles ClockwiseAngle.
  bool TakeClockwiseEdge() {
    const bool taken = clockwiseEdge_;
    clockwiseEdge_ = false;
    return taken;
  }

  enum class Type : std::uint8_t {
    Other, Point, Line, Ray, Circle, Arc, Ellipse, LwPolyline, Polyline, Vertex, Text, Attribute, MText,
    Insert, Hatch, Solid, Face, Spline, Dimension, ArcDimension, LargeRadialDimension, Leader, MultiLeader,
    MLine, Image, OleFrame, Tolerance, Shape, Whole
  };
  Type EntityType() const { return type_; }

 private:
  DxfValueKind HatchKind(int code, std::string_view value);
  DxfValueKind MTextKind(int code);
  DxfValueKind AttributeKind(int code);
  DxfValueKind MultiLeaderKind(int code, std::string_view value);
  DxfValueKind DimensionKind(int code) const;
  DxfValueKind EntityKind(int code) const;
  DxfValueKind KindByEntity(int code, std::string_view value);

  enum class HatchStage : std::uint8_t { Header, PolylinePath, EdgePath, Pattern, Seeds };
  enum class LeaderStage : std::uint8_t { Entity, Context, Leader, LeaderLine };

  Type type_ = Type::Other;
  int polylineFlags_ = 0;
  bool drawsDimension_ = false;
  bool extendedData_ = false;   // after group 1001
  bool embeddedObject_ = false; // after "101 Embedded Object"
  bool columns_ = false;        // MTEXT after group 75: group 50 holds column heights
  HatchStage hatch_ = HatchStage::Header;
  int edgeType_ = 0;
  bool clockwiseEdge_ = false;
  LeaderStage leader_ = LeaderStage::Entity;
};

}  // namespace velmora
