/*
 * Carries out MicroStation BASIC element calls against the session's current drawing. Call
 * dispatches on the upper-case member name, reads arguments loosely through Arg and PointArg, and
 * edits entities in place. GETROTATION stores a nine-value matrix in matrices_ under the macro's
 * MbeMatrix3d object number, so the M11 to M33 reads find a value only after that call.
 * SetGlobalOrigin shifts every main entity by the change of origin, then saves through
 * WriteDesignChanges, which writes only a modified drawing that has a path.
 */
#include "MbeTransform.h"

#include <cmath>
#include <cstdlib>

namespace cadsim {
namespace {

// The status of the Mbe functions.
constexpr double kSuccess = 0;
constexpr double kFailed = 3;
// MicroStation's first version whose raster attachments are georeferenced
// through the raster manager, not moved as elements.
constexpr double kRasterManagerVersion = 8;

// A missing or non-numeric argument reads as 0, so an omitted offset or angle counts as zero.
double Arg(const std::vector<BasicValue>& args, std::size_t i) {
  return i < args.size() && args[i].kind == BasicValue::Kind::Number ? args[i].number : 0;
}

std::optional<Point3> PointArg(const std::vector<BasicValue>& args, std::size_t i) {
  if (i >= args.size() || args[i].kind != BasicValue::Kind::Point) return std::nullopt;
  return args[i].point;
}

bool Text(const Entity& e) { return e.type == "TEXT" || e.type == "MTEXT"; }

}  // namespace

bool MbeEdits::RasterAttachment(const Entity& e) const {
  return e.type == "IMAGE" && std::strtod(s_.productVersion.c_str(), nullptr) >= kRasterManagerVersion;
}

std::optional<BasicValue> MbeEdits::Call(const std::string& name, std::vector<BasicValue>& args, int index) {
  Drawing& d = s_.Document();
  if (name == "MBEDGNINFO.GETGLOBALORIGIN") {
    if (args.empty()) return BasicValue::Of(kFailed);
    // The point written back is in units of resolution: the plane's half width, negated, offset by
    // the stored origin. With globalOriginX 10, its x is -2147483648 - 10 * 1000 = -2147493648.
    args[0] = BasicValue::Of(Point3{-kHalfDesignPlaneUors - s_.globalOriginX * kUorsPerMasterUnit,
                                    -kHalfDesignPlaneUors - s_.globalOriginY * kUorsPerMasterUnit,
                                    -kHalfDesignPlaneUors});
    return BasicValue::Of(kSuccess);
  }
  // Converts units of resolution to master units, so 2500 gives 2.5; SCALARTOUORS below does the
  // reverse.
  if (name == "MBECURRENTTRANSFORM.SCALARFROMUORS") return BasicValue::Of(Arg(args, 0) / kUorsPerMasterUnit);
  if (name == "MBECURRENTTRANSFORM.SCALARTOUORS") return BasicValue::Of(Arg(args, 0) * kUorsPerMasterUnit);
  // The two digits after "MBEMATRIX3D.M" pick the row and column from 1 to 3. "M23" gives row 1,
  // column 2 and the stored value at 1 * 3 + 2 = 5. An unknown object number or other digits give
  // nullopt.
  if (name.rfind("MBEMATRIX3D.M", 0) == 0 && name.size() == 15 && !args.empty()) {
    const auto m = matrices_.find(static_cast<int>(args[0].number));
    const int row = name[13] - '1', column = name[14] - '1';
    if (m == matrices_.end() || row < 0 || row > 2 || column < 0 || column > 2) return std::nullopt;
    return BasicValue::Of(m->second[static_cast<std::size_t>(row * 3 + column)]);
  }
  if (name.rfind("MBEELEMENT.", 0) != 0) return std::nullopt;
  // An index outside the entity list leaves e null, which each member below turns into the failed
  // status.
  Entity* e = index >= 0 && index < static_cast<int>(d.entities.size()) ? &d.entities[static_cast<std::size_t>(index)]
                                                                          : nullptr;
  // into an MbeMatrix3d (an array of nine is filled by the element reader)
  if (name == "MBEELEMENT.GETROTATION" && args.size() > 1 && args[1].kind == BasicValue::Kind::Object)
    return Rotation(e, args);
  if (name == "MBEELEMENT.CELLNAME") return BasicValue::Of(e && e->type == "INSERT" ? e->name : std::string());
  if (name == "MBEELEMENT.REWRITE") return BasicValue::Of(e ? kSuccess : kFailed);  // changes are in place
  if (name == "MBEELEMENT.GETCENTROID") {
    // Raster attachments from version 8 onwards refuse a centroid, and an element without points
    // has none.
    if (!e || args.size() < 2 || e->points.empty() || RasterAttachment(*e)) return BasicValue::Of(kFailed);
    Point3 c{e->points[0].x, e->points[0].y, e->points[0].z};  // circles and arcs: the centre
    // An image's second and third points are scaled by its width and height, and half their sum is
    // added to its origin to give the middle of the picture. Origin 0,0 with directions 1,0 and
    // 0,1 and a 100 by 50 image gives 50,25.
    if (e->type == "IMAGE" && e->points.size() >= 3) {
      c.x += (e->points[1].x * e->imageWidth + e->points[2].x * e->imageHeight) / 2;
      c.y += (e->points[1].y * e->imageWidth + e->points[2].y * e->imageHeight) / 2;
    } else if (e->type != "CIRCLE" && e->type != "ARC" && e->type != "INSERT" && !Text(*e)) {
      // Any other type takes the middle of its extents box and fails when the drawing has no box
      // for it.
      const auto box = d.ExtentsOf(e->handle);
      if (!box) return BasicValue::Of(kFailed);
      c = {(box->min.x + box->max.x) / 2, (box->min.y + box->max.y) / 2, (box->min.z + box->max.z) / 2};
    }
    args[1] = BasicValue::Of(c);
    return BasicValue::Of(kSuccess);
  }
  if (name == "MBEELEMENT.SETPOINTS") {
    if (!e || args.size() < 2 || args[1].kind != BasicValue::Kind::Array) return BasicValue::Of(kFailed);
    std::vector<Vertex*> vertices;
    if (e->type == "LINE" || e->type == "LWPOLYLINE") {
      for (Vertex& v : e->points) vertices.push_back(&v);
    } else if (e->type == "POLYLINE") {
      // A POLYLINE's vertices are the VERTEX entities that follow it in the list, up to the first
      // entity of another type.
      for (std::size_t i = static_cast<std::size_t>(index) + 1; i < d.entities.size() && d.entities[i].type == "VERTEX"; ++i)
        for (Vertex& v : d.entities[i].points) vertices.push_back(&v);
    }
    std::size_t given = args[1].items.size();
    // A closed shape of four vertices accepts five points; the fifth is ignored.
    if (e->closed && given == vertices.size() + 1) --given;  // a shape repeats its first point at the end
    // Other types, and counts that still differ, fail before any vertex is changed.
    if (vertices.empty() || given != vertices.size()) return BasicValue::Of(kFailed);
    for (std::size_t i = 0; i < given; ++i) {
      const BasicValue& p = args[1].items[i];
      // A non-point item stops the loop with the failed status, and vertices before it keep their
      // new values.
      if (p.kind != BasicValue::Kind::Point) return BasicValue::Of(kFailed);
      vertices[i]->x = p.point.x, vertices[i]->y = p.point.y, vertices[i]->z = p.point.z;  // bulges stay
    }
    // Marking the drawing modified is what lets WriteDesignChanges save it.
    d.modified = true;
    return BasicValue::Of(kSuccess);
  }
  const bool move = name == "MBEELEMENT.MOVE", rotate = name == "MBEELEMENT.ROTATE",
             scale = name == "MBEELEMENT.SCALE";
  // Any other MbeElement name is not handled here.
  if (!move && !rotate && !scale) return std::nullopt;
  if (!e || IsSubEntity(*e)) return BasicValue::Of(kFailed);
  // A raster attachment of MicroStation V8 keeps its place: the raster manager
  // owns its georeference.
  if (RasterAttachment(*e)) return BasicValue::Of(kSuccess);
  if (move) {
    // Moving from the origin to the offset in arguments 1 to 3 shifts the element by that offset.
    d.Move(e->handle, {}, {Arg(args, 1), Arg(args, 2), Arg(args, 3)});
    return BasicValue::Of(kSuccess);
  }
  // Rotate and scale both take their pivot as a point in argument index 4; without one they fail.
  const auto pivot = PointArg(args, 4);
  if (!pivot) return BasicValue::Of(kFailed);
  if (rotate) {
    // about the z axis only: the drawing is flat
    if (Arg(args, 2) != 0 || Arg(args, 3) != 0) return BasicValue::Of(kFailed);
    d.Rotate(e->handle, *pivot, Arg(args, 1));
    return BasicValue::Of(kSuccess);
  }
  // The scale factors in arguments 1 and 2 must match and be positive: 2 and 2 pass, while 2 and
  // 3, or 0 and 0, fail.
  if (Arg(args, 1) != Arg(args, 2) || Arg(args, 1) <= 0) return BasicValue::Of(kFailed);  // uniform in the plane
  d.Scale(e->handle, *pivot, Arg(args, 1));
  return BasicValue::Of(kSuccess);
}

// Texts, cells and arcs: the rotation matrix of the drawing's counter-clockwise
// angle, row by row, as the element reader gives it.
std::optional<BasicValue> MbeEdits::Rotation(const Entity* e, std::vector<BasicValue>& args) {
  // Only cells, texts and arcs have a matrix; an arc's is always the identity because r is set to
  // 0.
  if (!e || args.size() < 2 || (e->type != "INSERT" && !Text(*e) && e->type != "ARC")) return BasicValue::Of(kFailed);
  const double r = e->type == "ARC" ? 0 : e->rotation;
  std::vector<double> rows{std::cos(r), -std::sin(r), 0.0, std::sin(r), std::cos(r), 0.0, 0.0, 0.0, 1.0};
  // right angles are stored exactly: a quarter turn has a cosine of 0
  constexpr double kExactZero = 1e-15;
  // A rotation of pi/2 has a cosine near 6e-17, which becomes 0, leaving the rows 0 -1 0, 1 0 0, 0
  // 0 1.
  for (double& m : rows)
    if (std::abs(m) < kExactZero) m = 0;
  // The object number in argument index 1 keys the matrix, and a later call with the same number
  // replaces it.
  matrices_[static_cast<int>(args[1].number)] = rows;
  return BasicValue::Of(kSuccess);
}

std::optional<BasicValue> MbeEdits::Property(const std::string& name) const {
  // MicroStation's element types
  static const std::map<std::string, double> kTypes = {
      {"MBE_CELLHEADER", 2}, {"MBE_LINE", 3},     {"MBE_LINESTRING", 4},       {"MBE_SHAPE", 6},
      {"MBE_TEXTNODE", 7},   {"MBE_CURVE", 11},   {"MBE_COMPLEXSTRING", 12},   {"MBE_COMPLEXSHAPE", 14},
      {"MBE_ELLIPSE", 15},   {"MBE_ARC", 16},     {"MBE_TEXT", 17},            {"MBE_BSPLINECURVE", 27},
      {"MBE_SHAREDCELLDEFN", 34}, {"MBE_SHAREDCELL", 35}};
  // The type constants are looked up first; any name that is neither a constant nor ENDOFFILE
  // gives nullopt.
  if (const auto t = kTypes.find(name); t != kTypes.end()) return BasicValue::Of(t->second);
  // the position after the last element: elements added from now on lie beyond it
  if (name == "MBEDGNINFO.ENDOFFILE") return BasicValue::Of(static_cast<double>(s_.Document().entities.size()));
  return std::nullopt;
}

bool SetGlobalOrigin(CadSession& session, const std::string& coordinates) {
  // Only the first comma splits the text. "100,200" gives x 100 and y 200, and text without a
  // comma fails.
  const std::size_t comma = coordinates.find(',');
  if (comma == std::string::npos) return false;
  const std::string xText = coordinates.substr(0, comma), yText = coordinates.substr(comma + 1);
  char* end = nullptr;
  const double x = std::strtod(xText.c_str(), &end);
  // Each half must start with a number; strtod skips leading spaces and ignores any trailing text.
  if (end == xText.c_str()) return false;
  const double y = std::strtod(yText.c_str(), &end);
  if (end == yText.c_str()) return false;
  Drawing& d = session.Document();
  // The shift is the change of origin: going from 0,0 to 100,200 moves every main entity by
  // 100,200, so coordinates follow the corner.
  const Point3 shift{x - session.globalOriginX, y - session.globalOriginY, 0};
  for (int i : d.MainEntities()) d.Move(d.entities[static_cast<std::size_t>(i)].handle, {}, shift);
  // The new origin is stored only after the move, because the shift is computed from the old one.
  session.globalOriginX = x;
  session.globalOriginY = y;
  d.modified = true;  // the design's header holds its global origin
  WriteDesignChanges(session);
  return true;
}

void WriteDesignChanges(CadSession& session) {
  Drawing& d = session.Document();
  // Unchanged drawings, and those with no path, are left alone.
  if (!d.modified || d.path.empty()) return;
  std::string error;
  // A failed save is reported on the command line, and the modified flag is left as it was.
  if (!session.SaveDrawing(d.path, &error)) session.Write("Cannot write the design file: " + error + "\n");
}

}  // namespace cadsim
