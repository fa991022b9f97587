/*
 * Writes a points dump of the drawing open in a CAD program to an exchange file, and supplies the
 * entity helpers that this dump and the drawing readers use. DumpPoints chooses a route by
 * platform. MicroStation goes through the drawing readers or a BASIC macro. The AutoCAD family
 * goes through a VBA request or by walking entities over automation. TurboCAD, DesignCAD and
 * CorelDRAW use their own dump builders. The AutoCAD walk picks entities by scope, reads each
 * entity's kind with EntityKind and its points with ReadEntityPoints, which falls back to the
 * drawing readers when the object model throws. Every Item call adds link.collectionBase, so
 * DetermineCollectionBase runs before any entity is indexed.
 */
#include "cadlink/DrawingPoints.h"

#include <QStringList>
#include <cmath>
#include <fstream>
#include <string_view>

#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/DrawingReaders.h"
#include "cadlink/MicroStationEntityKind.h"
#include "cadlink/Platforms.h"
#include "cadlink/PointsDumpOtherCads.h"
#include "common/ExchangeFolder.h"
#include "drawing/PointsDump.h"
#include "drawing/PointsDumpMacro.h"

namespace velmora::cadlink {
namespace {

// Vertices read from one entity at most (the dump's own limit).
constexpr int kMaxEntityPoints = 9999;
// A z read from a point array below this is 0 (an unset height).
constexpr double kUnsetHeight = 1e-100;
// AutoCAD's coordinate systems for Utility.TranslateCoordinates.
constexpr int kWorldCoordinates = 0;
constexpr int kUserCoordinates = 1;
// CAD programs whose VBA cannot write the dump.
constexpr int kNoVbaDumpVersion = 233;
// The name under which GetSelectionSet adds a selection set when the document has none it can
// reuse.
constexpr const char* kSelectionSetName = "zelmat";
constexpr int kPreviousSelection = 3;  // acSelectionSetPrevious

// Null when the link has no automation service; every caller in this file checks for that before
// use.
Automation* AutomationOf(CadLink& link) { return link.Services().automation; }

// Creates or truncates the file and writes the text as raw bytes. The result is true only when the
// stream is still good afterwards, so a path that cannot be opened gives false, while an empty
// text leaves an empty file and gives true.
bool WriteDump(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

bool IsAutoCadFamily(int platform) { return platform == kAutoCad || platform == kIntelliCad; }

// Groups a flat number list into points of `stride` numbers; with stride 2, z is the elevation.
// With zeroIsElevation, a z of exactly 0 becomes the elevation. Numbers left over that do not fill
// a whole stride are dropped, and at most maxCount points are made. Example: {1,2,0,3,4,5} with
// stride 3, elevation 7 and zeroIsElevation gives (1,2,7) and (3,4,5).
std::vector<CadPoint3> NumbersToPoints(const VariantList& values, int stride, double elevation, bool zeroIsElevation,
                                       int maxCount) {
  std::vector<CadPoint3> points;
  for (qsizetype i = 0; i + stride <= values.size() && static_cast<int>(points.size()) < maxCount; i += stride) {
    CadPoint3 p{values[i].ToDouble(), values[i + 1].ToDouble(), stride == 3 ? values[i + 2].ToDouble() : elevation};
    if (zeroIsElevation && p.z == 0) p.z = elevation;
    points.push_back(p);
  }
  return points;
}

// The entities of the AutoCAD-family route for `scope`, in the order they are written.
std::vector<Variant> ChooseEntities(CadLink& link, Automation& a, int scope) {
  std::vector<Variant> entities;
  // Selection scope takes items from the user's selection set. An item that throws is skipped, so
  // one unreadable entity does not end the walk.
  if (scope == kPointsSelection) {
    const SelectionSet selection = GetSelectionSet(link);
    const bool inOrder = link.cadName == u"Bricscad" || link.platform == kIntelliCad;
    for (int i = 0; i < selection.count; ++i) {
      // Bricscad and IntelliCAD are walked first to last, and other programs last to first.
      // Example: with count 3, the other programs read indices 2, 1 and 0, each plus
      // collectionBase.
      const int index = inOrder ? i : selection.count - 1 - i;
      try {
        entities.push_back(a.Call(selection.set, QStringLiteral("Item"), {link.collectionBase + index}));
      } catch (const std::exception&) {
      }
    }
    return entities;
  }
  // Other scopes index model space. Here a failing Count or Item throws to DumpPoints, which then
  // writes no dump.
  const int count = static_cast<int>(a.Get(link.space, QStringLiteral("Count")).ToInteger());
  const int base = link.collectionBase;
  // The last group is the run of entities at the end of model space that share the last entity's
  // layer. Example: layers A, B, B with count 3 stop the backward walk at first = 1, so items 1
  // and 2 are taken.
  if (scope == kPointsLastGroup) {
    if (count == 0) return entities;
    const QString layer = a.Get(a.Call(link.space, QStringLiteral("Item"), {base + count - 1}), QStringLiteral("Layer")).ToString();
    int first = count - 1;
    while (first > 0) {
      const Variant before = a.Call(link.space, QStringLiteral("Item"), {base + first - 1});
      if (a.Get(before, QStringLiteral("Layer")).ToString() != layer) break;
      --first;
    }
    for (int i = first; i < count; ++i) entities.push_back(a.Call(link.space, QStringLiteral("Item"), {base + i}));
    return entities;
  }
  // Any other scope value takes every model-space entity in collection order.
  for (int i = 0; i < count; ++i) entities.push_back(a.Call(link.space, QStringLiteral("Item"), {base + i}));
  return entities;
}

// Formats at most `count` vertices, numbered from 0, one record per line; a count above the list
// size is cut to that size.
std::string Dumped(const std::vector<CadPoint3>& points, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count && i < points.size(); ++i)
    out += PointsDumpVertex(static_cast<int>(i), points[i]) + "\n";
  return out;
}

// The ActiveX route of the AutoCAD family.
std::string AutoCadPointsDump(CadLink& link, Automation& a, int kind, int scope) {
  std::string out;
  // Each entity is written according to `kind`. Lines give vertices. Texts and blocks give a point
  // line followed by their string or block name. Point elements give one point. Entities whose
  // kind does not fit the requested dump add nothing.
  for (const Variant& entity : ChooseEntities(link, a, scope)) {
    try {
      int c = EntityKind(link, entity);
      if ((kind == kDumpTwoPointLines || kind == kDumpLineVertices) && IsLinearEntityKind(c)) {
        const auto points = ReadEntityPoints(link, entity, kMaxEntityPoints, c);
        // kDumpTwoPointLines keeps at most the first two vertices; kDumpLineVertices keeps all of
        // them, including the first vertex repeated at the end of a closed entity.
        out += Dumped(points, kind == kDumpTwoPointLines ? 2 : points.size());
      } else if (kind == kDumpTexts && c == kEntityText) {
        const auto points = ReadEntityPoints(link, entity, kMaxEntityPoints, c);
        if (!points.empty())
          out += PointsDumpPoint(points[0]) + "\n" + a.Get(entity, QStringLiteral("TextString")).ToString().toStdString() + "\n";
      } else if (kind == kDumpCells && c == kEntityBlock) {
        if (const auto p = GetPoint(link, a.Get(entity, QStringLiteral("InsertionPoint"))))
          out += PointsDumpPoint(*p) + "\n" + a.Get(entity, QStringLiteral("Name")).ToString().toStdString() + "\n";
      } else if (kind == kDumpPointElements && c == kEntityPoint) {
        const auto points = ReadEntityPoints(link, entity, kMaxEntityPoints, c);
        if (!points.empty()) out += PointsDumpPoint(points[0]) + "\n";
      } else if (kind == kDumpSinglePoints) {
        const auto points = ReadEntityPoints(link, entity, kMaxEntityPoints, c);
        if (points.size() == 1) out += PointsDumpPoint(points[0]) + "\n";
      }
    } catch (const std::exception&) {
      // an entity the program cannot read is left out
    }
    // Every scope except the last group unhighlights each entity after reading it; a failure to
    // unhighlight is ignored and the walk goes on.
    if (scope != kPointsLastGroup) {
      try {
        a.Call(entity, QStringLiteral("Highlight"), {false});
      } catch (const std::exception&) {
      }
    }
  }
  return out;
}

}  // namespace

// MicroStation V8 uses its own kind mapping. On other platforms the EntityName is mapped by
// platform and version code, and an unmapped name falls back to the numeric EntityType. Any
// automation failure gives kEntityUnknown instead of throwing.
int EntityKind(CadLink& link, const Variant& entity) {
  Automation* a = AutomationOf(link);
  if (!a) return kEntityUnknown;
  try {
    if (link.platform == kMicroStation8) return MicroStationEntityKind(*a, entity);
    if (const auto kind = EntityKindOfName(a->Get(entity, QStringLiteral("EntityName")).ToString(), link.platform,
                                           link.versionCode))
      return *kind;
    return static_cast<int>(a->Get(entity, QStringLiteral("EntityType")).ToInteger(kEntityUnknown));
  } catch (const std::exception&) {
    return kEntityUnknown;
  }
}

// On IntelliCAD with library points, the point is a Library.CreatePoint object. If that call
// throws, or on any other platform, the point is the three-number list {x, y, z}.
Variant MakePoint(CadLink& link, double x, double y, double z) {
  Automation* a = AutomationOf(link);
  if (link.platform == kIntelliCad && link.libraryPoints && a) {
    try {
      const Variant library = a->Get(link.app, QStringLiteral("Library"));
      return a->Call(library, QStringLiteral("CreatePoint"), {x, y, z});
    } catch (const std::exception&) {
    }
  }
  return Variant(VariantList{x, y, z});
}

std::optional<CadPoint3> GetPoint(CadLink& link, const Variant& value) {
  Automation* a = AutomationOf(link);
  Variant point = value;
  // On AutoCAD with a Utility object, the value is first translated from world to user
  // coordinates; if the translation throws, the raw value is parsed instead.
  if (link.platform == kAutoCad && a && link.utility.IsObject()) {
    try {
      point = a->Call(link.utility, QStringLiteral("TranslateCoordinates"),
                      {value, kWorldCoordinates, kUserCoordinates, 0});
    } catch (const std::exception&) {
      point = value;
    }
  }
  // IntelliCAD library point objects are read through their x, y and z properties. A failing read
  // gives no point and does not fall through to the list form.
  if (link.platform == kIntelliCad && link.libraryPoints && point.IsObject() && a) {
    try {
      return CadPoint3{a->Get(point, QStringLiteral("x")).ToDouble(), a->Get(point, QStringLiteral("y")).ToDouble(),
                       a->Get(point, QStringLiteral("z")).ToDouble()};
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  // Otherwise the value must be a list whose first two entries are numbers; a two-number list gets
  // z 0.
  const VariantList& list = point.ToList();
  if (list.size() < 2 || !list[0].IsNumber() || !list[1].IsNumber()) return std::nullopt;
  double z = list.size() > 2 ? list[2].ToDouble() : 0;
  if (z < kUnsetHeight) z = 0;
  return CadPoint3{list[0].ToDouble(), list[1].ToDouble(), z};
}

// The object-model route runs only for the AutoCAD family with useAxAuto set. `read` records that
// this route finished without throwing, so even an empty list from it is returned as final. A
// throw clears any partial points and falls through to the drawing readers.
std::vector<CadPoint3> ReadEntityPoints(CadLink& link, const Variant& entity, int maxCount, int& kind) {
  Automation* a = AutomationOf(link);
  std::vector<CadPoint3> points;
  bool read = false;
  if (a && IsAutoCadFamily(link.platform) && link.settings.useAxAuto) {
    try {
      // `kind` is in-out: a 0 on entry is replaced here, so the caller learns the kind that was
      // used.
      if (kind == 0) kind = EntityKind(link, entity);
      const auto get = [&](const char* name) { return a->Get(entity, QString::fromLatin1(name)); };
      const auto nonZero = [](const std::optional<CadPoint3>& p) { return p && (p->x != 0 || p->y != 0); };
      if (kind == kEntity3dPolyline || kind == kEntity2dPolyline || kind == kEntityLightPolyline ||
          kind == kEntityMultiline) {
        // Elevation is optional. When it cannot be read, it stays 0 for two-number vertices and
        // for the zero heights of 2D polylines.
        double elevation = 0;
        try {
          elevation = get("Elevation").ToDouble();
        } catch (const std::exception&) {
        }
        const Variant coordinates = get("Coordinates");
        // With library points, Coordinates is a collection of point objects read one at a time.
        // Otherwise it is a flat array with 2 numbers per vertex for light polylines and 3 for the
        // other polyline kinds. Only 2D polylines replace a zero z with the elevation.
        if (link.libraryPoints && coordinates.IsObject()) {
          const int count = static_cast<int>(a->Get(coordinates, QStringLiteral("Count")).ToInteger());
          for (int i = 0; i < count && static_cast<int>(points.size()) < maxCount; ++i)
            if (auto p = GetPoint(link, a->Call(coordinates, QStringLiteral("Item"), {link.collectionBase + i})))
              points.push_back(*p);
        } else {
          points = NumbersToPoints(coordinates.ToList(), kind == kEntityLightPolyline ? 2 : 3, elevation,
                                   kind == kEntity2dPolyline, maxCount);
        }
      } else if (kind == kEntityLine) {
        // A line gives its start and end points; an end that does not parse is left out.
        for (const char* end : {"StartPoint", "EndPoint"})
          if (auto p = GetPoint(link, get(end))) points.push_back(*p);
      } else if (kind == kEntityText) {
        std::optional<CadPoint3> p;
        try {
          p = GetPoint(link, get("TextAlignmentPoint"));
        } catch (const std::exception&) {
        }
        // Text prefers its alignment point. When that point throws, is missing, or lies at x = 0
        // and y = 0, the insertion point is used instead.
        if (!nonZero(p)) p = GetPoint(link, get("InsertionPoint"));
        if (p) points.push_back(*p);
      } else if (kind == kEntityBlock) {
        if (auto p = GetPoint(link, get("InsertionPoint"))) points.push_back(*p);
      } else if (kind == kEntityPoint) {
        const Variant coordinates = get("Coordinates");
        if (auto p = GetPoint(link, coordinates)) points.push_back(*p);
      } else {
        std::optional<CadPoint3> p;
        // Other kinds try the alignment point, the insertion point and the centre in turn. The
        // alignment point counts only when it is off the origin; the other two count whenever they
        // parse. Example: a circle that throws on the first two gives its Center.
        for (const char* name : {"TextAlignmentPoint", "InsertionPoint", "Center"}) {
          try {
            p = GetPoint(link, get(name));
          } catch (const std::exception&) {
            p.reset();
          }
          if (name == std::string_view("TextAlignmentPoint") ? nonZero(p) : p.has_value()) break;
        }
        if (p) points.push_back(*p);
      }
      // Closed is read for every kind, and an entity without that property counts as open. A
      // closed entity repeats its first point at the end, so a closed 4-vertex polyline yields 5
      // points.
      bool closed = false;
      try {
        closed = get("Closed").ToBool();
      } catch (const std::exception&) {
      }
      if (closed && !points.empty()) points.push_back(points.front());
      read = true;
    } catch (const std::exception&) {
      points.clear();
    }
  }
  if (read) return points;
  // The element read through the drawing readers instead.
  const QString identity = link.Exchange().HandleOfElement(entity);
  // The element is read on its own by its handle, without post-processing, and only the first
  // entity of that read is used.
  const DrawingRead dump = ReadDrawingElements(link, kScopeByIdentity + kNoPostProcessing, identity);
  const CmEntity* first = dump.entities ? dump.entities->GetEntity(0) : nullptr;
  if (!first) return points;
  // Polylines and polyarcs give their vertices (repeating the first at the end when closed),
  // symbols and texts give their origin, circles and arcs give their centre, and groups give
  // nothing.
  switch (first->Kind()) {
    case CmKind::Polyline:
    case CmKind::Polyarc: {
      const auto& line = static_cast<const CmPolylineEntity&>(*first);
      points = line.Vertices;
      if (line.Closed && !points.empty()) points.push_back(points.front());
      break;
    }
    case CmKind::Symbol: points.push_back(static_cast<const CmSymbolEntity&>(*first).Origin); break;
    case CmKind::Text: points.push_back(static_cast<const CmTextEntity&>(*first).Origin); break;
    case CmKind::Circle:
    case CmKind::Arc: points.push_back(static_cast<const CmCircleEntity&>(*first).Centre); break;
    case CmKind::Group: break;
  }
  // This route can return more vertices than were asked for; cutting to maxCount here can also
  // drop the repeated closing point.
  if (static_cast<int>(points.size()) > maxCount) points.resize(static_cast<std::size_t>(maxCount));
  return points;
}

// Probes whether model space answers to Item(0). When it holds at least one entity and that call
// succeeds, the base is 0. An empty space, a throw or no automation leaves the base at 1. Example:
// with 5 entities and Item(0) succeeding, the indices run 0 to 4.
int DetermineCollectionBase(CadLink& link) {
  Automation* a = AutomationOf(link);
  bool fromZero = false;
  if (a && link.space.IsObject()) {
    try {
      if (a->Get(link.space, QStringLiteral("Count")).ToInteger(0) >= 1) {
        a->Call(link.space, QStringLiteral("Item"), {0});
        fromZero = true;
      }
    } catch (const std::exception&) {
    }
  }
  link.collectionBase = fromZero ? 0 : 1;
  return link.collectionBase;
}

// ActiveSelectionSet is used when the document has it. Otherwise a selection set is reused or
// added, then filled: with the previous selection on most programs, or by on-screen selection on
// Bricscad and IntelliCAD. Any failure leaves count at 0.
SelectionSet GetSelectionSet(CadLink& link) {
  SelectionSet result;
  Automation* a = AutomationOf(link);
  if (!a || !link.doc.IsObject()) return result;
  try {
    try {
      result.set = a->Get(link.doc, QStringLiteral("ActiveSelectionSet"));
    } catch (const std::exception&) {
      const Variant sets = a->Get(link.doc, QStringLiteral("SelectionSets"));
      const int count = static_cast<int>(a->Get(sets, QStringLiteral("Count")).ToInteger());
      if (count == 0) {
        result.set = a->Call(sets, QStringLiteral("Add"), {QString::fromLatin1(kSelectionSetName)});
      } else {
        try {
          // The last existing set is indexed with collectionBase, which DumpPoints fixes before
          // the walk. If fetching it throws, a new set is added instead.
          result.set = a->Call(sets, QStringLiteral("Item"), {link.collectionBase + count - 1});
        } catch (const std::exception&) {
          result.set = a->Call(sets, QStringLiteral("Add"), {QString::fromLatin1(kSelectionSetName)});
        }
      }
      if (link.cadName != u"Bricscad" && link.platform != kIntelliCad)
        a->Call(result.set, QStringLiteral("Select"), {kPreviousSelection});
      else
        a->Call(result.set, QStringLiteral("SelectOnScreen"));
    }
    result.count = static_cast<int>(a->Get(result.set, QStringLiteral("Count")).ToInteger());
  } catch (const std::exception&) {
    result.count = 0;
  }
  return result;
}

PointsDumpResult DumpPoints(CadLink& link, int kind, int scope) {
  link.EnsureCadLink();
  PointsDumpResult result;
  const int platform = link.platform;
  const bool microStation = platform == kMicroStation7 || platform == kMicroStation8;
  // Only MicroStation has kDumpAllVertices; on other platforms it is downgraded to
  // kDumpLineVertices before the support checks.
  if (!microStation && kind == kDumpAllVertices) kind = kDumpLineVertices;
  // TurboCAD and DesignCAD refuse single points. CorelDRAW accepts only two-point lines, texts and
  // line vertices. Anything else returns kNotPossible before any file is named.
  if (((platform == kTurboCad || platform == kDesignCad) && kind == kDumpSinglePoints) ||
      (platform == kCorelDraw && kind != kDumpTwoPointLines && kind != kDumpTexts && kind != kDumpLineVertices)) {
    result.status = kNotPossible;
    return result;
  }
  const std::string base = MakeExchangeFileName();
  // Without an exchange file name, the status stays 0 and no path is given.
  if (base.empty()) return result;
  const std::string path = base + ".tmp";

  if (microStation) {
    // `opened` records whether this call opened the connection, so only a connection opened here
    // is closed again; the other routes below do the same.
    const bool opened = link.OpenCadConnection();
    // MicroStation 10 and later is read through the drawing readers and formatted here. Older
    // versions run a BASIC macro that writes the file itself.
    if (link.GetCadVersion() >= 10) {
      const DrawingRead read = ReadDrawingElements(link, scope + kNoPostProcessing, {});
      if (read.entities && WriteDump(path, PointsDumpOfModel(*read.entities, kind))) result.status = kDone;
    } else {
      QStringList lines;
      for (const std::string& line : BuildPointsDumpMacro(kind, scope, path)) lines << QString::fromStdString(line);
      if (link.Exchange().RunBasicMacro(lines, true) >= kDone) result.status = kDone;
    }
    if (opened) link.CloseCadConnection();
  } else if (IsAutoCadFamily(platform) && link.settings.useVbaMacro && link.settings.preferVbaMacro &&
             kind != kDumpSinglePoints && link.cadName != u"GstarCAD" && link.versionCode != kNoVbaDumpVersion) {
    // The VBA route is used when both VBA settings are on, except for single points, GstarCAD and
    // version code kNoVbaDumpVersion. kDone is set once the request is sent, and this route does
    // not open the file.
    link.Exchange().VbaRequest(QStringLiteral("DumpElements"),
                               {QString::fromStdString(path), QString::number(kind), QString::number(scope)},
                               QStringLiteral("ThisDrawing.DumpElements"));
    result.status = kDone;
  } else if (IsAutoCadFamily(platform)) {
    const bool opened = link.OpenCadConnection();
    Automation* a = AutomationOf(link);
    // The object walk needs automation and at least one attached object. The collection base is
    // fixed first because ChooseEntities and GetSelectionSet index with it.
    if (a && link.AttachAutomationObjects() >= 1) {
      DetermineCollectionBase(link);
      try {
        if (WriteDump(path, AutoCadPointsDump(link, *a, kind, scope))) result.status = kDone;
      } catch (const std::exception&) {
        // the drawing's collections could not be read: no dump
      }
    }
    if (opened) link.CloseCadConnection();
  } else if (platform == kTurboCad || platform == kDesignCad || platform == kCorelDraw) {
    const bool opened = link.OpenCadConnection();
    if (link.AttachAutomationObjects() >= 1) {
      // Each of these programs builds its own dump text; an empty optional means no dump and
      // leaves the status at 0.
      const auto dump = platform == kTurboCad    ? TurboCadPointsDump(link, kind, scope)
                        : platform == kDesignCad ? DesignCadPointsDump(link, kind, scope)
                                                 : CorelDrawPointsDump(link, kind, scope);
      if (dump && WriteDump(path, *dump)) result.status = kDone;
    }
    if (opened) link.CloseCadConnection();
  }
  // The path is returned only when the status is kDone, so callers never receive the name of a
  // file that was not written.
  if (result.status == kDone) result.path = path;
  return result;
}

}  // namespace velmora::cadlink
