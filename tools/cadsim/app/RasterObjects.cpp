/*
 * Serves MicroStation V8's raster manager as a chain of objects built on each read: the manager
 * gives Rasters, whose Item gives a Raster, whose GeoReference gives a GeoReference. Below
 * Rasters, each object keeps only the context and an IMAGE entity's handle, and it looks the
 * entity up again on every access, so a raster removed from the drawing answers "The raster is
 * gone." The georeference reads the IMAGE record's first three points as the origin and the u and
 * v pixel vectors, and on a set it rewrites them, marks the document modified, writes design
 * changes and refreshes.
 */
#include "RasterObjects.h"

#include <cmath>

#include "MbeTransform.h"

namespace cadsim {
namespace {

using velmora::cadlink::LinkError;
using velmora::cadlink::LinkResult;
using velmora::cadlink::PointVariant;
using velmora::cadlink::Reference;
using velmora::cadlink::SameName;
using velmora::cadlink::ServedObject;
using velmora::cadlink::Variant;
using velmora::cadlink::VariantList;

// The only platform code on which RasterManagerGet answers.
constexpr int kMicroStationV8 = 2;

bool Is(const QString& name, const char* member) { return SameName(name, QLatin1String(member)); }
LinkResult Failed(const char* message) { return LinkResult::Error(LinkError::Failed, QString::fromLatin1(message)); }

// Handles of IMAGE entities among MainEntities that have origin, u and v, in MainEntities order;
// this order sets the 1-based Item numbers.
std::vector<std::string> RasterHandles(Drawing& d) {
  std::vector<std::string> handles;
  for (int i : d.MainEntities()) {
    const Entity& e = d.entities[static_cast<std::size_t>(i)];
    if (e.type == "IMAGE" && e.points.size() >= 3) handles.push_back(e.handle);
  }
  return handles;
}

// One raster's georeference over its IMAGE record: the origin, and the pixel
// vectors u and v scaled and turned.
class GeoReference : public ServedObject {
 public:
  GeoReference(SimContext& c, std::string handle) : c_(c), handle_(std::move(handle)) {}
  LinkResult Get(const QString& name, const VariantList& args) override {
    Entity* e = Image();
    if (!e) return Failed("The raster is gone.");
    // points[0] is the origin and points[1] and points[2] are the per-pixel vectors u and v;
    // Image() has already checked that all three exist.
    const Vertex &o = e->points[0], &u = e->points[1], &v = e->points[2];
    if (Is(name, "Origin")) return LinkResult::Value(PointVariant(o.x, o.y, o.z));
    // Extent is the pixel vector's length in x and y times the pixel count: u = (0.5, 0) on a
    // 200-pixel-wide image gives 100.
    if (Is(name, "ExtentX")) return LinkResult::Value(std::hypot(u.x, u.y) * e->imageWidth);
    if (Is(name, "ExtentY")) return LinkResult::Value(std::hypot(v.x, v.y) * e->imageHeight);
    // Rotation is the angle of u from the x axis in radians, e.g. u = (0, 1) gives pi/2.
    if (Is(name, "Rotation")) return LinkResult::Value(std::atan2(u.y, u.x));
    return ServedObject::Get(name, args);
  }
  LinkResult Set(const QString& name, const Variant& value, const VariantList& args) override {
    Entity* e = Image();
    if (!e) return Failed("The raster is gone.");
    Vertex &o = e->points[0], &u = e->points[1], &v = e->points[2];
    if (Is(name, "Origin")) {
      const VariantList p = value.ToList();
      if (p.size() < 2 || !p[0].IsNumber() || !p[1].IsNumber()) return Failed("Invalid argument.");
      // x and y are required; z changes only when a third number is given.
      o.x = p[0].ToDouble(), o.y = p[1].ToDouble();
      if (p.size() > 2) o.z = p[2].ToDouble();
    } else if (Is(name, "ExtentX") || Is(name, "ExtentY")) {
      const bool x = Is(name, "ExtentX");
      Vertex& axis = x ? u : v;
      const double pixels = x ? e->imageWidth : e->imageHeight, length = std::hypot(axis.x, axis.y);
      // Rejects a non-positive extent, a zero pixel count and a zero-length axis, any of which
      // would make the scale below meaningless.
      if (!value.IsNumber() || value.ToDouble() <= 0 || pixels <= 0 || length <= 0) return Failed("Invalid argument.");
      // Scales the axis so that its length times the pixel count equals the new extent: extent
      // 100, 200 pixels and length 0.25 give f = 2, so the length becomes 0.5.
      const double f = value.ToDouble() / pixels / length;
      axis.x *= f, axis.y *= f;
    } else if (Is(name, "Rotation")) {
      if (!value.IsNumber()) return Failed("Invalid argument.");
      // Turns both axes by the difference from the current angle, which keeps the angle between u
      // and v; setting the current rotation turns by zero.
      const double turn = value.ToDouble() - std::atan2(u.y, u.x);
      const double c = std::cos(turn), s = std::sin(turn);
      // Rotates x and y only; z is kept and the fourth field is set to 0.
      for (Vertex* axis : {&u, &v}) *axis = {c * axis->x - s * axis->y, s * axis->x + c * axis->y, axis->z, 0};
    } else {
      return ServedObject::Set(name, value, args);
    }
    // Reached only after a successful set; failed or unknown names have already returned.
    c_.session.Document().modified = true;
    WriteDesignChanges(c_.session);
    if (c_.session.changed) c_.session.changed();
    return LinkResult::Value();
  }

 private:
  Entity* Image() {
    // Null when the handle no longer names an IMAGE with at least three points.
    Entity* e = c_.session.Document().Find(handle_);
    return e && e->type == "IMAGE" && e->points.size() >= 3 ? e : nullptr;
  }
  SimContext& c_;
  std::string handle_;
};

class Raster : public ServedObject {
 public:
  Raster(SimContext& c, std::string handle) : c_(c), handle_(std::move(handle)) {}
  LinkResult Get(const QString& name, const VariantList& args) override {
    if (Is(name, "GeoReference")) return LinkResult::Value(Reference(std::make_shared<GeoReference>(c_, handle_)));
    if (Is(name, "Name")) {
      const Entity* e = c_.session.Document().Find(handle_);
      return e ? LinkResult::Value(QString::fromStdString(e->name)) : Failed("The raster is gone.");
    }
    return ServedObject::Get(name, args);
  }

 private:
  SimContext& c_;
  std::string handle_;
};

class Rasters : public ServedObject {
 public:
  explicit Rasters(SimContext& c) : c_(c) {}
  LinkResult Get(const QString& name, const VariantList& args) override {
    if (Is(name, "Count")) return LinkResult::Value(static_cast<qint64>(RasterHandles(c_.session.Document()).size()));
    // Item read as a property is answered exactly as the method.
    if (Is(name, "Item")) return Call(name, args);
    return ServedObject::Get(name, args);
  }
  LinkResult Call(const QString& name, const VariantList& args) override {
    if (!Is(name, "Item")) return ServedObject::Call(name, args);
    // Handles are recomputed on each call, so the numbering follows the drawing's current images.
    const std::vector<std::string> handles = RasterHandles(c_.session.Document());
    // Items are 1-based; a missing or extra argument becomes 0 and fails as out of range.
    const qint64 i = args.size() == 1 ? args[0].ToInteger(0) : 0;
    if (i < 1 || i > static_cast<qint64>(handles.size())) return Failed("Index out of range.");
    return LinkResult::Value(Reference(std::make_shared<Raster>(c_, handles[static_cast<std::size_t>(i - 1)])));
  }

 private:
  SimContext& c_;
};

class RasterManager : public ServedObject {
 public:
  explicit RasterManager(SimContext& c) : c_(c) {}
  LinkResult Get(const QString& name, const VariantList& args) override {
    if (Is(name, "Rasters")) return LinkResult::Value(Reference(std::make_shared<Rasters>(c_)));
    return ServedObject::Get(name, args);
  }

 private:
  SimContext& c_;
};

}  // namespace

std::optional<LinkResult> RasterManagerGet(SimContext& c, const QString& name) {
  // Nothing is returned for any other platform or name, so the caller can try its own members.
  if (c.platform.code != kMicroStationV8 || !Is(name, "RasterManager")) return std::nullopt;
  return LinkResult::Value(Reference(std::make_shared<RasterManager>(c)));
}

}  // namespace cadsim
