#pragma once
// The simulator's drawing: a flat list of entity records in drawing order, as
// AutoCAD's database lists them (a POLYLINE is followed by its VERTEX records and a
// SEQEND, an INSERT with attributes by its ATTRIB records and a SEQEND), plus the
// block definitions. Angles are kept in radians; DXF files hold degrees.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace cadsim {

struct Point3 {
  double x = 0, y = 0, z = 0;
};

struct Vertex {
  double x = 0, y = 0, z = 0;
  double bulge = 0;
};

struct Entity {
  std::string type;          // DXF name: LINE, LWPOLYLINE, POLYLINE, VERTEX, SEQEND, ARC, ...
  std::string handle;        // hexadecimal, unique in the drawing
  std::string layer = "0";
  int color = 256;           // 256 = BYLAYER
  std::string linetype;      // empty = BYLAYER
  std::vector<Vertex> points;  // LINE: start, end; LWPOLYLINE: vertices; VERTEX: one;
                               // ARC, CIRCLE: centre; TEXT: insertion, alignment; MTEXT,
                               // INSERT, POINT, ATTRIB: insertion; IMAGE: origin, u, v
  bool closed = false;
  double radius = 0;
  double startAngle = 0, endAngle = 0;  // ARC, radians
  std::string text;          // TEXT, MTEXT, ATTRIB
  double height = 0;         // text height
  double widthFactor = 1;
  double rotation = 0;       // TEXT, MTEXT, INSERT, ATTRIB, radians
  int hJust = 0, vJust = 0;  // TEXT 72/73; MTEXT attachment point in hJust
  std::string name;          // INSERT block name, ATTRIB tag, IMAGE file
  double scaleX = 1, scaleY = 1, scaleZ = 1;
  int imageWidth = 0, imageHeight = 0;  // IMAGE size in pixels
  bool hasAttributes = false;           // INSERT followed by ATTRIB records
  std::string xdataApp;                 // extended data: application name
  std::vector<std::string> xdataTexts;  //   and its 1000 strings
};

struct Block {
  std::string name;
  Point3 base;
  std::vector<Entity> entities;
};

struct Extents {
  Point3 min, max;
};

// True for records that AutoCAD lists only through entnext from their parent.
bool IsSubEntity(const Entity& e);

class Drawing {
 public:
  std::vector<Entity> entities;
  std::vector<Block> blocks;
  std::string path;  // the file it was loaded from or saved to; empty = unnamed
  bool modified = false;

  // Appends a record and gives it a new handle when it has none.
  Entity& Add(Entity entity);
  // Inserts a record before position `index` (a sub-record after its parent).
  Entity& InsertAt(std::size_t index, Entity entity);
  Entity* Find(const std::string& handle);
  int IndexOf(const std::string& handle) const;  // -1 when missing
  // The main entities (model space items), in order.
  std::vector<int> MainEntities() const;
  // The same, kept between changes of the record list (model space by index).
  const std::vector<int>& MainIndex() const;
  // The main entity nearest to (x, y) within `tolerance`, by its points and segments.
  std::optional<std::string> Nearest(double x, double y, double tolerance) const;
  std::optional<Extents> ExtentsOf(const std::string& handle) const;
  std::optional<Extents> AllExtents() const;

  // Rigid changes of a main entity and its sub-records; false when it is missing.
  bool Move(const std::string& handle, const Point3& from, const Point3& to);
  bool Rotate(const std::string& handle, const Point3& base, double radians);
  bool Scale(const std::string& handle, const Point3& base, double factor);
  bool Erase(const std::string& handle);

 private:
  std::vector<int> FamilyOf(int index) const;  // the record and its sub-records
  void GiveHandle(Entity& entity);
  unsigned nextHandle_ = 0x100;
  // Look-ups of large drawings: handle -> position (checked on use, rebuilt
  // on a miss) and the main entities of the current record list.
  long revision_ = 0;  // counts additions and erasures
  mutable std::unordered_map<std::string, int> handleIndex_;
  mutable std::vector<int> mainIndex_;
  mutable long mainIndexRevision_ = -1;
  mutable std::size_t mainIndexSize_ = 0;
};

}  // namespace cadsim
