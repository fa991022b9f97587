#include "files/DxfEntityCodes.h"

#include <array>
#include <charconv>
#include <utility>

namespace velmora {
namespace {

using Kind = DxfValueKind;
using Type = DxfEntityCodes::Type;

// Entity names (group 0, compared exactly) and how their groups are read.
constexpr std::array<std::pair<std::string_view, Type>, 39> kEntityTypes{{
    {"POINT", Type::Point},
    {"LINE", Type::Line},
    {"XLINE", Type::Ray},
    {"RAY", Type::Ray},
    {"CIRCLE", Type::Circle},
    {"ARC", Type::Arc},
    {"ELLIPSE", Type::Ellipse},
    {"LWPOLYLINE", Type::LwPolyline},
    {"POLYLINE", Type::Polyline},
    {"VERTEX", Type::Vertex},
    {"TEXT", Type::Text},
    {"ATTRIB", Type::Attribute},
    {"ATTDEF", Type::Attribute},
    {"MTEXT", Type::MText},
    {"INSERT", Type::Insert},
    {"MINSERT", Type::Insert},
    {"HATCH", Type::Hatch},
    {"SOLID", Type::Solid},
    {"TRACE", Type::Solid},
    {"3DFACE", Type::Face},
    {"SPLINE", Type::Spline},
    {"DIMENSION", Type::Dimension},
    {"ARC_DIMENSION", Type::ArcDimension},
    {"LARGE_RADIAL_DIMENSION", Type::LargeRadialDimension},
    {"LEADER", Type::Leader},
    {"MULTILEADER", Type::MultiLeader},
    {"MLEADER", Type::MultiLeader},
    {"MLINE", Type::MLine},
    {"IMAGE", Type::Image},
    {"WIPEOUT", Type::Image},
    {"OLE2FRAME", Type::OleFrame},
    {"TOLERANCE", Type::Tolerance},
    {"SHAPE", Type::Shape},
    {"VIEWPORT", Type::Whole},
    {"REGION", Type::Whole},
    {"3DSOLID", Type::Whole},
    {"BODY", Type::Whole},
    {"SURFACE", Type::Whole},
    {"SEQEND", Type::Whole},
}};

// Group codes shared by many entities.
constexpr int kPolylineFlagsCode = 70;
constexpr int kPolyline3D = 8;         // POLYLINE 70: a 3D polyline
constexpr int kPolylineMesh = 16;      // a 3D polygon mesh
constexpr int kPolylinePolyface = 64;  // a polyface mesh
constexpr int kExtendedDataCode = 1001;
constexpr int kSubclassDataCode = 101;
constexpr std::string_view kEmbeddedObject = "Embedded Object";

// Extended data (after group 1001): world positions, displacements,
// directions and distances move with the entity, as a CAD program moves them.
Kind ExtendedDataKind(int code) {
  switch (code) {
    case 1011: return Kind::WorldPoint;
    case 1012: return Kind::WorldVector;
    case 1013: return Kind::Direction;
    case 1041: return Kind::Distance;
    default: return Kind::Copied;
  }
}

int IntegerValue(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  return error == std::errc() ? number : 0;
}

bool IsMarker(std::string_view value, std::string_view marker) {
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  return value == marker;
}

// HATCH boundary edge types (group 72 of an edge path).
constexpr int kLineEdge = 1;
constexpr int kArcEdge = 2;
constexpr int kEllipseEdge = 3;
constexpr int kSplineEdge = 4;
constexpr int kPolylinePathFlag = 2;  // group 92: the path is a polyline

}  // namespace

void DxfEntityCodes::Start(std::string_view name, int polylineFlags, bool drawsDimension) {
  drawsDimension_ = drawsDimension;
  type_ = Type::Other;
  for (const auto& [entity, type] : kEntityTypes) {
    if (entity == name) {
      type_ = type;
      break;
    }
  }
  polylineFlags_ = polylineFlags;
  extendedData_ = false;
  embeddedObject_ = false;
  columns_ = false;
  hatch_ = HatchStage::Header;
  edgeType_ = 0;
  clockwiseEdge_ = false;
  leader_ = LeaderStage::Entity;
}

bool DxfEntityCodes::CopiedWhole() const { return type_ == Type::Whole; }

DxfValueKind DxfEntityCodes::Kind(int code, std::string_view value) {
  const DxfValueKind kind = KindByEntity(code, value);
  if (!drawsDimension_) return kind;
  if (kind == Kind::LabelAngle) return Kind::Angle;
  return kind == Kind::LabelDirection ? Kind::Direction : kind;
}

DxfValueKind DxfEntityCodes::KindByEntity(int code, std::string_view value) {
  if (code == kExtendedDataCode) extendedData_ = true;
  if (extendedData_) return ExtendedDataKind(code);
  if (code == kSubclassDataCode && IsMarker(value, kEmbeddedObject)) {
    embeddedObject_ = true;
    return Kind::Copied;
  }
  switch (type_) {
    case Type::Hatch: return HatchKind(code, value);
    case Type::MText: return MTextKind(code);
    case Type::Attribute: return AttributeKind(code);
    case Type::MultiLeader: return MultiLeaderKind(code, value);
    case Type::Dimension:
    case Type::ArcDimension:
    case Type::LargeRadialDimension: return DimensionKind(code);
    default: return EntityKind(code);
  }
}

DxfValueKind DxfEntityCodes::EntityKind(int code) const {
  switch (type_) {
    case Type::Point:
      return code == 10 ? Kind::WorldPoint : code == 50 ? Kind::LabelAngle : Kind::Copied;
    case Type::Line:
    case Type::OleFrame:
      return code == 10 || code == 11 ? Kind::WorldPoint : Kind::Copied;
    case Type::Ray:
      return code == 10 ? Kind::WorldPoint : code == 11 ? Kind::Direction : Kind::Copied;
    case Type::Circle:
      return code == 10 ? Kind::FramePoint : code == 40 ? Kind::Distance : Kind::Copied;
    case Type::Arc:
      if (code == 10) return Kind::FramePoint;
      if (code == 40) return Kind::Distance;
      return code == 50 || code == 51 ? Kind::Angle : Kind::Copied;
    case Type::Ellipse:
      return code == 10 ? Kind::WorldPoint : code == 11 ? Kind::WorldVector : Kind::Copied;
    case Type::LwPolyline:
      return code == 10 ? Kind::FramePoint : Kind::Copied;
    case Type::Polyline:
      return Kind::Copied;  // its group 10 holds only the elevation
    case Type::Vertex: {
      const bool world = (polylineFlags_ & (kPolyline3D | kPolylineMesh | kPolylinePolyface)) != 0;
      if (code == 10) return world ? Kind::WorldPoint : Kind::FramePoint;
      return code == 50 ? Kind::Angle : Kind::Copied;  // the curve-fit tangent direction
    }
    case Type::Text:
      if (code == 10 || code == 11) return Kind::FramePoint;
      return code == 50 ? Kind::LabelAngle : Kind::Copied;
    case Type::Insert:
    case Type::Shape:
      return code == 10 ? Kind::FramePoint : code == 50 ? Kind::LabelAngle : Kind::Copied;
    case Type::Solid:
      return code >= 10 && code <= 13 ? Kind::FramePoint : Kind::Copied;
    case Type::Face:
      return code >= 10 && code <= 13 ? Kind::WorldPoint : Kind::Copied;
    case Type::Spline:
      if (code == 10 || code == 11) return Kind::WorldPoint;  // control and fit points
      return code == 12 || code == 13 ? Kind::WorldVector : Kind::Copied;  // end tangents
    case Type::Leader:
      if (code == 10) return Kind::WorldPoint;
      if (code == 211) return Kind::Direction;
      return code == 212 || code == 213 ? Kind::WorldVector : Kind::Copied;
    case Type::MLine:
      if (code == 10 || code == 11) return Kind::WorldPoint;
      return code == 12 || code == 13 ? Kind::Direction : Kind::Copied;
    case Type::Image:  // the u and v vectors: one pixel's size and direction
      if (code == 10) return Kind::WorldPoint;
      return code == 11 || code == 12 ? Kind::WorldVector : Kind::Copied;
    case Type::Tolerance:
      return code == 10 ? Kind::WorldPoint : code == 11 ? Kind::LabelDirection : Kind::Copied;
    case Type::Whole:
      return Kind::Copied;
    default:
      // An entity not named here: its point 10, and 11 to 18 as vectors from it.
      if (code == 10) return Kind::WorldPoint;
      return code >= 11 && code <= 18 ? Kind::WorldVector : Kind::Copied;
  }
}

// Every dimension: 10, 13, 14, 15 in world coordinates; 11 (the text's middle),
// 12 (the insertion point of baseline and continued copies) and 16 (a point on
// an angular dimension's arc; 16, 17 the leader points of an arc dimension) in
// the entity's frame. 50 is the angle of a rotated, horizontal or vertical
// linear dimension: geometry, turned even when 0. 40 is a radial or diameter
// dimension's leader length; in ARC_DIMENSION and LARGE_RADIAL_DIMENSION it holds
// angles taken from the points, so it is copied there.
DxfValueKind DxfEntityCodes::DimensionKind(int code) const {
  switch (code) {
    case 10: case 13: case 14: case 15: return Kind::WorldPoint;
    case 11: case 12: case 16: case 17: return Kind::FramePoint;
    case 40: return type_ == Type::Dimension ? Kind::Distance : Kind::Copied;
    case 50: return Kind::Angle;
    default: return Kind::Copied;
  }
}

// MTEXT: 10 the insertion point, 11 the direction of its x axis (both world),
// 50 its rotation in degrees until the column data (group 75) starts, where 50
// holds column heights. The embedded object (R2018 columns) repeats the
// direction in 10 and the insertion point in 11.
DxfValueKind DxfEntityCodes::MTextKind(int code) {
  if (embeddedObject_) {
    if (code == 10) return Kind::LabelDirection;
    return code == 11 ? Kind::WorldPoint : Kind::Copied;
  }
  if (code == 75) columns_ = true;
  if (code == 10) return Kind::WorldPoint;
  if (code == 11) return Kind::LabelDirection;
  return code == 50 && !columns_ ? Kind::LabelAngle : Kind::Copied;
}

// ATTRIB and ATTDEF are TEXT with a tag; a multi-line one embeds an MTEXT
// (10 insertion point, 11 direction, 50 rotation).
DxfValueKind DxfEntityCodes::AttributeKind(int code) {
  if (embeddedObject_) {
    if (code == 10) return Kind::WorldPoint;
    if (code == 11) return Kind::LabelDirection;
    return code == 50 ? Kind::LabelAngle : Kind::Copied;
  }
  if (code == 10 || code == 11) return Kind::FramePoint;
  return code == 50 ? Kind::LabelAngle : Kind::Copied;
}

// HATCH, in the entity's frame: the elevation point 10 (x and y 0) is copied;
// each boundary path is a polyline (vertices 10) or a list of edges: line
// (10, 11 points), arc (10 centre, 40 radius, 50 and 51 angles), ellipse
// (10 centre, 11 major axis end from the centre; its angles 50, 51 are measured
// from the major axis and stay), spline (10 control points, 11 fit points,
// 12 and 13 tangents). Pattern data after the paths (group 75 on) is copied;
// the seed points (after group 98) are points.
DxfValueKind DxfEntityCodes::HatchKind(int code, std::string_view value) {
  switch (code) {
    case 92:
      hatch_ = (IntegerValue(value) & kPolylinePathFlag) != 0 ? HatchStage::PolylinePath : HatchStage::EdgePath;
      edgeType_ = 0;
      return Kind::Copied;
    case 72:
      if (hatch_ == HatchStage::EdgePath) edgeType_ = IntegerValue(value);
      return Kind::Copied;
    case 73:
      if (hatch_ == HatchStage::EdgePath && edgeType_ == kArcEdge && IntegerValue(value) == 0) clockwiseEdge_ = true;
      return Kind::Copied;
    case 75:
      hatch_ = HatchStage::Pattern;
      return Kind::Copied;
    case 98:
      hatch_ = HatchStage::Seeds;
      return Kind::Copied;
    default:
      break;
  }
  if (hatch_ == HatchStage::PolylinePath || hatch_ == HatchStage::Seeds) {
    return code == 10 ? Kind::FramePoint : Kind::Copied;
  }
  if (hatch_ != HatchStage::EdgePath) return Kind::Copied;
  switch (edgeType_) {
    case kLineEdge:
      return code == 10 || code == 11 ? Kind::FramePoint : Kind::Copied;
    case kArcEdge:
      if (code == 10) return Kind::FramePoint;
      if (code == 40) return Kind::Distance;
      return code == 50 || code == 51 ? Kind::Angle : Kind::Copied;
    case kEllipseEdge:
      return code == 10 ? Kind::FramePoint : code == 11 ? Kind::FrameVector : Kind::Copied;
    case kSplineEdge:
      if (code == 10 || code == 11) return Kind::FramePoint;
      return code == 12 || code == 13 ? Kind::FrameVector : Kind::Copied;
    default:
      return Kind::Copied;
  }
}

// MULTILEADER: the context data ("300 CONTEXT_DATA{" to "301 }") holds the
// content base point 10, text location 12, text direction 13, block position 15
// and the plane origin 110 with its axes 111, 112; each leader ("302 LEADER{" to
// "303 }") its last point 10, dogleg direction 11, break points 12, 13 and
// dogleg length 40; each leader line ("304 LEADER_LINE{" to "305 }") vertices 10
// and break points 11, 12. Normals (11, 14) and the block's scale 16 are copied;
// so is group 10 outside the context (the block content scale).
DxfValueKind DxfEntityCodes::MultiLeaderKind(int code, std::string_view value) {
  if (code == 300 && IsMarker(value, "CONTEXT_DATA{")) leader_ = LeaderStage::Context;
  if (code == 302 && IsMarker(value, "LEADER{")) leader_ = LeaderStage::Leader;
  if (code == 304 && IsMarker(value, "LEADER_LINE{")) leader_ = LeaderStage::LeaderLine;
  if (code == 305 && leader_ == LeaderStage::LeaderLine) leader_ = LeaderStage::Leader;
  if (code == 303 && leader_ == LeaderStage::Leader) leader_ = LeaderStage::Context;
  if (code == 301 && leader_ == LeaderStage::Context) leader_ = LeaderStage::Entity;
  switch (leader_) {
    case LeaderStage::Entity:
      return Kind::Copied;
    case LeaderStage::Context:
      switch (code) {
        case 10: case 12: case 15: case 110: return Kind::WorldPoint;
        case 13: return Kind::LabelDirection;
        case 111: case 112: return Kind::Direction;
        case 42: return Kind::LabelRadians;  // text rotation
        default: return Kind::Copied;
      }
    case LeaderStage::Leader:
      if (code == 10 || code == 12 || code == 13) return Kind::WorldPoint;
      if (code == 11) return Kind::Direction;
      return code == 40 ? Kind::Distance : Kind::Copied;
    case LeaderStage::LeaderLine:
      return code >= 10 && code <= 12 ? Kind::WorldPoint : Kind::Copied;
  }
  return Kind::Copied;
}

}  // namespace velmora
