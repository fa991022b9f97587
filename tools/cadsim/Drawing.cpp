/*
 * Keeps the drawing's flat record list searchable and editable. New records get hexadecimal
 * handles above any handle seen so far. Handle look-ups go through a map that is checked against
 * the list on each use and rebuilt on a miss, and the list of main records is cached until the
 * revision counter or the list size changes. A main record plus the sub-records that follow it
 * form a family (FamilyOf), and picking, extents, the rigid transforms and erasure all work on
 * that whole family.
 */
#include "Drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace cadsim {
namespace {

// Formats in uppercase hexadecimal without leading zeros; for example 256 becomes "100" and 4095
// becomes "FFF".
std::string HexHandle(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// Distance in the XY plane from (px, py) to the closest point of segment a-b, ignoring z. The
// projection parameter t is clamped to [0, 1], so a point beyond an end measures to that end, and
// a zero-length segment measures to a. Example: a=(0,0), b=(10,0), p=(15,3) gives t=1.5, clamped
// to 1, and a distance of hypot(5,3), about 5.83.
double SegmentDistance(double px, double py, const Vertex& a, const Vertex& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Grows box so that it includes the point. The box must already be seeded with a real point, as
// ExtentsOf does on its first point.
void Widen(Extents& box, double x, double y, double z) {
  box.min = {std::min(box.min.x, x), std::min(box.min.y, y), std::min(box.min.z, z)};
  box.max = {std::max(box.max.x, x), std::max(box.max.y, y), std::max(box.max.z, z)};
}

// Vertices that are locations (moved, rotated, scaled); IMAGE u and v are vectors.
std::size_t LocationCount(const Entity& e) {
  // An IMAGE with points counts as 1, so only its origin is a position. Every other type counts
  // all its points.
  return e.type == "IMAGE" ? std::min<std::size_t>(1, e.points.size()) : e.points.size();
}

}  // namespace

// These are the records that FamilyOf attaches to the preceding main record and that MainEntities
// leaves out.
bool IsSubEntity(const Entity& e) {
  return e.type == "VERTEX" || e.type == "SEQEND" || e.type == "ATTRIB";
}

// The handle is set before the push so the returned record carries it, and the revision bump makes
// MainIndex rebuild. The reference stays valid only until the next change to entities.
Entity& Drawing::Add(Entity entity) {
  GiveHandle(entity);
  entities.push_back(std::move(entity));
  ++revision_;
  modified = true;
  return entities.back();
}

// An index past the end is clamped, so InsertAt(entities.size() + 5, e) appends. The returned
// record is the one at the clamped position.
Entity& Drawing::InsertAt(std::size_t index, Entity entity) {
  GiveHandle(entity);
  index = std::min(index, entities.size());
  entities.insert(entities.begin() + static_cast<std::ptrdiff_t>(index), std::move(entity));
  ++revision_;
  modified = true;
  return entities[index];
}

// A record without a handle takes the next counter value. A record that brings its own handle
// keeps it, and the counter moves past it so later generated handles do not repeat it. Example:
// with the counter at 0x100, "1A3" sets it to 0x1A4, while "FF" leaves it at 0x100.
void Drawing::GiveHandle(Entity& entity) {
  if (entity.handle.empty()) {
    entity.handle = HexHandle(nextHandle_++);
  } else {
    // strtoul reads hexadecimal digits up to the first other character. A handle with no leading
    // hex digit parses as 0 and leaves the counter alone.
    const unsigned long value = std::strtoul(entity.handle.c_str(), nullptr, 16);
    // The upper bound keeps value + 1 from wrapping past the largest unsigned value.
    if (value >= nextHandle_ && value < std::numeric_limits<unsigned>::max()) {
      nextHandle_ = static_cast<unsigned>(value) + 1;
    }
  }
}

// A cached position is used only when it is in range and the record there still carries the
// handle, because insertions and erasures shift positions without updating the map. Otherwise the
// whole map is rebuilt in one pass and the first matching position is returned, or -1.
int Drawing::IndexOf(const std::string& handle) const {
  const auto known = handleIndex_.find(handle);
  if (known != handleIndex_.end() && known->second < static_cast<int>(entities.size()) &&
      entities[known->second].handle == handle) {
    return known->second;
  }
  handleIndex_.clear();
  int found = -1;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    // emplace keeps the first position when two records share a handle, which matches the value of
    // found.
    handleIndex_.emplace(entities[i].handle, static_cast<int>(i));
    if (found < 0 && entities[i].handle == handle) found = static_cast<int>(i);
  }
  return found;
}

// The pointer stops being valid after any later insertion into or erasure from entities.
Entity* Drawing::Find(const std::string& handle) {
  const int i = IndexOf(handle);
  return i < 0 ? nullptr : &entities[i];
}

const std::vector<int>& Drawing::MainIndex() const {
  // Rebuilds after additions and erasures made through Drawing (revision) or after size changes
  // made directly on the public vector. A direct edit that keeps both the size and the revision
  // leaves the cache as it was.
  if (mainIndexRevision_ != revision_ || mainIndexSize_ != entities.size()) {
    mainIndex_ = MainEntities();
    mainIndexRevision_ = revision_;
    mainIndexSize_ = entities.size();
  }
  return mainIndex_;
}

// Positions of the records for which IsSubEntity is false, in list order. It is recomputed on
// every call, unlike MainIndex.
std::vector<int> Drawing::MainEntities() const {
  std::vector<int> result;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (!IsSubEntity(entities[i])) result.push_back(static_cast<int>(i));
  }
  return result;
}

// The family is the record at index plus the consecutive sub-records after it, stopping after the
// first SEQEND or at the next main record. Example: POLYLINE at 4, VERTEX at 5 and 6, SEQEND at 7
// and LINE at 8 give {4,5,6,7}.
std::vector<int> Drawing::FamilyOf(int index) const {
  std::vector<int> family{index};
  for (int i = index + 1; i < static_cast<int>(entities.size()) && IsSubEntity(entities[i]); ++i) {
    family.push_back(i);
    if (entities[i].type == "SEQEND") break;
  }
  return family;
}

// Each main record's family points are gathered in order into one path. Circles and arcs measure
// to their outline, lines and polylines to their segments, and everything else to its nearest
// point.
std::optional<std::string> Drawing::Nearest(double x, double y, double tolerance) const {
  std::optional<std::string> best;
  // Starting at tolerance means only entities within it can win. Because the test is <=, a later
  // entity at an equal distance replaces an earlier one.
  double bestDistance = tolerance;
  for (int index : MainEntities()) {
    const Entity& e = entities[index];
    std::vector<Vertex> path;
    for (int member : FamilyOf(index)) {
      const Entity& part = entities[member];
      // A parent without points adds nothing, so a POLYLINE's path comes from its VERTEX records.
      for (std::size_t k = 0; k < LocationCount(part); ++k) path.push_back(part.points[k]);
    }
    double d = std::numeric_limits<double>::infinity();
    if ((e.type == "CIRCLE" || e.type == "ARC") && !path.empty()) {
      // An arc is measured as its whole circle, with its angles ignored. Example: centre (0,0),
      // radius 5 and pick (3,4) give |5 - 5| = 0.
      d = std::abs(std::hypot(x - path[0].x, y - path[0].y) - e.radius);
    } else if ((e.type == "LINE" || e.type == "LWPOLYLINE" || e.type == "POLYLINE") &&
               path.size() > 1) {
      // Segments are straight; vertex bulges are not used here.
      for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        d = std::min(d, SegmentDistance(x, y, path[k], path[k + 1]));
      }
      if (e.closed) d = std::min(d, SegmentDistance(x, y, path.back(), path.front()));
    } else {
      // A LINE with one point lands here and measures to that point. An entity with no points
      // stays at infinity and is never picked.
      for (const Vertex& v : path) d = std::min(d, std::hypot(x - v.x, y - v.y));
    }
    if (d <= bestDistance) {
      bestDistance = d;
      best = e.handle;
    }
  }
  return best;
}

// Returns nullopt for an unknown handle and for a family that yields no points.
std::optional<Extents> Drawing::ExtentsOf(const std::string& handle) const {
  const int index = IndexOf(handle);
  if (index < 0) return std::nullopt;
  std::optional<Extents> box;
  auto add = [&](double x, double y, double z) {
    // The first point seeds both corners, so no infinite sentinel values are needed.
    if (!box) box = Extents{{x, y, z}, {x, y, z}};
    else Widen(*box, x, y, z);
  };
  for (int member : FamilyOf(index)) {
    const Entity& e = entities[member];
    // Circles and arcs add the square around the full circle in the plane of the centre; arc
    // angles do not narrow it. Example: centre (2,3) and radius 1 give (1,2)-(3,4).
    if ((e.type == "CIRCLE" || e.type == "ARC") && !e.points.empty()) {
      const Vertex& c = e.points[0];
      add(c.x - e.radius, c.y - e.radius, c.z);
      add(c.x + e.radius, c.y + e.radius, c.z);
      continue;
    }
    for (std::size_t k = 0; k < LocationCount(e); ++k) {
      // A left-aligned text has no alignment point, whatever the record holds.
      if ((e.type == "TEXT" || e.type == "ATTRIB") && k == 1 && e.hJust == 0 && e.vJust == 0) continue;
      add(e.points[k].x, e.points[k].y, e.points[k].z);
    }
    // The far image corner is origin + u*width + v*height, with u and v scaled by the pixel
    // counts. Example: origin (0,0), u (0.5,0), v (0,0.5) and 100x40 pixels give (50,20).
    if (e.type == "IMAGE" && e.points.size() >= 3) {
      const Vertex& o = e.points[0];
      add(o.x + e.points[1].x * e.imageWidth + e.points[2].x * e.imageHeight,
          o.y + e.points[1].y * e.imageWidth + e.points[2].y * e.imageHeight, o.z);
    }
  }
  return box;
}

// Unions the boxes of every main entity's family. The result is nullopt when none of them has a
// box.
std::optional<Extents> Drawing::AllExtents() const {
  std::optional<Extents> all;
  for (int index : MainEntities()) {
    if (auto box = ExtentsOf(entities[index].handle)) {
      if (!all) all = box;
      else {
        // Widening by both corners of a box covers all of its points.
        Widen(*all, box->min.x, box->min.y, box->min.z);
        Widen(*all, box->max.x, box->max.y, box->max.z);
      }
    }
  }
  return all;
}

// Only location points move (LocationCount), so an IMAGE's u and v vectors stay as they are.
// Radius, angles and rotation need no change for a translation. The record list itself does not
// change, so the revision is not bumped.
bool Drawing::Move(const std::string& handle, const Point3& from, const Point3& to) {
  const int index = IndexOf(handle);
  // Sub-records are refused, so a VERTEX or ATTRIB cannot be moved apart from its parent.
  if (index < 0 || IsSubEntity(entities[index])) return false;
  for (int member : FamilyOf(index)) {
    Entity& e = entities[member];
    for (std::size_t k = 0; k < LocationCount(e); ++k) {
      e.points[k].x += to.x - from.x;
      e.points[k].y += to.y - from.y;
      e.points[k].z += to.z - from.z;
    }
  }
  modified = true;
  return true;
}

// Rotates in the XY plane about base and keeps z. Image u and v are turned as directions about the
// origin, not about base. Example: the point (base.x+1, base.y) rotated by pi/2 becomes (base.x,
// base.y+1).
bool Drawing::Rotate(const std::string& handle, const Point3& base, double radians) {
  const int index = IndexOf(handle);
  if (index < 0 || IsSubEntity(entities[index])) return false;
  const double c = std::cos(radians), s = std::sin(radians);
  for (int member : FamilyOf(index)) {
    Entity& e = entities[member];
    for (std::size_t k = 0; k < e.points.size(); ++k) {
      Vertex& v = e.points[k];
      const bool vector = e.type == "IMAGE" && k > 0;
      const double dx = vector ? v.x : v.x - base.x, dy = vector ? v.y : v.y - base.y;
      v.x = (vector ? 0 : base.x) + c * dx - s * dy;
      v.y = (vector ? 0 : base.y) + s * dx + c * dy;
    }
    // The rotation field of every family record is advanced. Arcs also shift both angles so the
    // swept part turns with the centre.
    e.rotation += radians;
    if (e.type == "ARC") {
      e.startAngle += radians;
      e.endAngle += radians;
    }
  }
  modified = true;
  return true;
}

// Locations move along the ray from base by factor, and image vectors are scaled about the origin.
// Radius, text height and the three scales of each family record are multiplied as well. Example:
// base (0,0) and factor 2 turn a circle at (1,1) with radius 3 into one at (2,2) with radius 6.
bool Drawing::Scale(const std::string& handle, const Point3& base, double factor) {
  const int index = IndexOf(handle);
  if (index < 0 || IsSubEntity(entities[index])) return false;
  for (int member : FamilyOf(index)) {
    Entity& e = entities[member];
    for (std::size_t k = 0; k < e.points.size(); ++k) {
      Vertex& v = e.points[k];
      if (e.type == "IMAGE" && k > 0) {
        v.x *= factor, v.y *= factor, v.z *= factor;
      } else {
        v.x = base.x + (v.x - base.x) * factor;
        v.y = base.y + (v.y - base.y) * factor;
        v.z = base.z + (v.z - base.z) * factor;
      }
    }
    e.radius *= factor;
    e.height *= factor;
    e.scaleX *= factor, e.scaleY *= factor, e.scaleZ *= factor;
  }
  modified = true;
  return true;
}

// The family is a contiguous run that starts at index, so one range erase removes a polyline
// together with its vertices and SEQEND.
bool Drawing::Erase(const std::string& handle) {
  const int index = IndexOf(handle);
  if (index < 0 || IsSubEntity(entities[index])) return false;
  const std::vector<int> family = FamilyOf(index);
  entities.erase(entities.begin() + family.front(), entities.begin() + family.back() + 1);
  // The revision bump makes MainIndex rebuild. The handle map checks positions on use, so it needs
  // no update here.
  ++revision_;
  modified = true;
  return true;
}

}  // namespace cadsim
