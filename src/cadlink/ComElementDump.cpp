/*
 * Walks MicroStation elements through its automation object model and writes what it reads as an
 * element dump file. WriteComElementDump first gathers the elements of a scope (a picked element,
 * the selection, one element by ID, or a scan of the active model or an attachment), then hands
 * each to one ElementReader. The reader reads type, geometry and text, plus identity, symbology,
 * attached data, text sizes and arc geometry when post-processing is on, and descends into the
 * components of complex elements. Each property is read inside Optional, so a member the element
 * lacks stays unset, while an element that fails as a whole is skipped.
 */
#include "cadlink/ComElementDump.h"

#include <fstream>

#include "cadlink/AttachedData.h"
#include "cadlink/Automation.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/CadPicking.h"
#include "cadlink/DrawingReaders.h"
#include "drawing/Justification.h"

namespace velmora::cadlink {
namespace {

constexpr const char* kScanCriteriaProgId = "MicroStationDGN.ElementScanCriteria";
// Justification numbers from here on are MicroStation's newer ones; the dump
// gives the classic number the text's geometry shows.
constexpr std::int32_t kNewJustifications = 101;
constexpr const char* kSampleText = "123";
// Cells nest a few levels; deeper components are left out.
constexpr int kMaxComponentDepth = 50;

// Element type numbers as the object model's Type property returns them; the reader decides which
// properties to ask for by these.
constexpr int kCell = 2, kLine = 3, kLineString = 4, kShape = 6, kTextNode = 7, kCurve = 11, kComplexString = 12;
constexpr int kEllipse = 15, kArc = 16, kText = 17, kPointString = 22, kMultiLine = 27, kSharedCellDefinition = 34;
constexpr int kSharedCell = 35, kTag = 37;

bool OneOf(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (t == type) return true;
  return false;
}

// Accepts a list of two or three numbers; a 2D point gets Z 0, and anything else throws, so an
// enclosing Optional leaves the value unset.
CadPoint3 ToPoint(const Variant& v) {
  const VariantList& list = v.ToList();
  if (list.size() < 2 || !list[0].IsNumber() || !list[1].IsNumber()) throw AutomationError(LinkError::Failed, QStringLiteral("not a point"));
  return {list[0].ToDouble(), list[1].ToDouble(), list.size() > 2 ? list[2].ToDouble() : 0};
}

// A rotation comes as exactly nine numbers; any other count throws and leaves the field unset
// under Optional.
std::array<double, 9> ToMatrix(const Variant& v) {
  const VariantList& list = v.ToList();
  if (list.size() != 9) throw AutomationError(LinkError::Failed, QStringLiteral("not a rotation matrix"));
  std::array<double, 9> m{};
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = list[static_cast<qsizetype>(i)].ToDouble();
  return m;
}

// Runs `read`; a member the element does not have leaves the value unset.
template <typename Read>
void Optional(Read read) {
  try {
    read();
  } catch (const std::exception&) {
  }
}

// The elements an enumerator hands out, all at once when it can.
std::vector<Variant> Enumerate(Automation& a, const Variant& enumerator) {
  // BuildArrayFromContents hands out every element in one call; when it throws, the enumerator is
  // stepped with MoveNext and Current instead.
  std::vector<Variant> elements;
  try {
    const Variant all = a.Call(enumerator, QStringLiteral("BuildArrayFromContents"));
    for (const Variant& element : all.ToList())
      elements.push_back(element);
    return elements;
  } catch (const std::exception&) {
  }
  while (a.Call(enumerator, QStringLiteral("MoveNext")).ToBool()) elements.push_back(a.Get(enumerator, QStringLiteral("Current")));
  return elements;
}

class ElementReader {
 public:
  ElementReader(CadLink& link, Automation& a, bool post) : link_(link), a_(a), post_(post) {}

  ComElement Read(const Variant& element, int depth) {
    ComElement e;
    // The type is read outside Optional: when it fails, Read throws and the caller drops the
    // element.
    e.type = static_cast<int>(Get(element, "Type").ToInteger());
    if (post_) {
      Optional([&] { e.id = link_.Exchange().HandleOfElement(element).toStdString(); });
      Optional([&] { e.levelName = Get(Get(element, "Level"), "Name").ToString().toStdString(); });
      Optional([&] { e.color = static_cast<std::int32_t>(Get(element, "Color").ToInteger()); });
      Optional([&] { e.weight = static_cast<std::int32_t>(Get(element, "LineWeight").ToInteger()); });
      Optional([&] { e.style = Get(Get(element, "LineStyle"), "Name").ToString().toStdString(); });
      Optional([&] { e.complex = Get(element, "IsComplexElement").ToBool(); });
      e.xdata = ReadXData(link_, element, QString::fromLatin1(kOwnApplicationName)).text;
    }
    const int t = e.type;
    if (t == kCell || t == kSharedCell) {
      Optional([&] { e.cellName = Get(element, "Name").ToString().toStdString(); });
      Optional([&] { e.rotation = ToMatrix(Get(element, "Rotation")); });
    }
    // These types expose an Origin; ellipses and arcs give their centre point as the origin
    // instead.
    if (OneOf(t, {kCell, kLine, kTextNode, kText, kSharedCellDefinition, kSharedCell, kTag}))
      Optional([&] { e.origin = ToPoint(Get(element, "Origin")); });
    if (t == kEllipse || t == kArc) Optional([&] { e.origin = ToPoint(Get(element, "CenterPoint")); });
    if (OneOf(t, {kLine, kCurve, kComplexString, kArc, kMultiLine})) {
      Optional([&] { e.start = ToPoint(Get(element, "StartPoint")); });
      Optional([&] { e.end = ToPoint(Get(element, "EndPoint")); });
    }
    if (OneOf(t, {kLine, kLineString, kShape, kCurve, kPointString})) {
      // The vertex list is built locally and moved in only when every point converts, so one bad
      // point leaves the vertices unset rather than partial.
      Optional([&] {
        std::vector<CadPoint3> vertices;
        const Variant points = a_.Call(element, QStringLiteral("GetVertices"));
        for (const Variant& v : points.ToList()) vertices.push_back(ToPoint(v));
        e.vertices = std::move(vertices);
      });
    }
    if (t == kText) ReadText(element, e);
    // Radii and angles are read only with post-processing; an arc's rotation here replaces nothing
    // else, as cells and texts are handled above.
    if (post_ && (t == kArc || t == kEllipse)) {
      Optional([&] { e.primaryAxis = Get(element, "PrimaryRadius").ToDouble(); });
      Optional([&] { e.secondaryAxis = Get(element, "SecondaryRadius").ToDouble(); });
      if (t == kArc) {
        Optional([&] { e.startAngle = Get(element, "StartAngle").ToDouble(); });
        Optional([&] { e.sweepAngle = Get(element, "SweepAngle").ToDouble(); });
      }
      Optional([&] { e.rotation = ToMatrix(Get(element, "Rotation")); });
    }
    // Each component is read at depth + 1, so recursion stops at kMaxComponentDepth; a component
    // that throws is dropped alone and its siblings are kept.
    if (depth < kMaxComponentDepth) {
      Optional([&] {
        // IsComplexElement is asked again here because e.complex is read only with
        // post-processing.
        if (!Get(element, "IsComplexElement").ToBool()) return;
        for (const Variant& component : Enumerate(a_, a_.Call(element, QStringLiteral("GetSubElements")))) {
          try {
            e.components.push_back(Read(component, depth + 1));
          } catch (const std::exception&) {
          }
        }
      });
    }
    return e;
  }

 private:
  Variant Get(const Variant& object, const char* name) { return a_.Get(object, QString::fromLatin1(name)); }

  // Cached after the first call; it stays 1 when the active model's value cannot be read or is not
  // positive, so text sizes are then left in UORs. A height of 1000 with 1000 UORs per master unit
  // gives 1.0.
  double UorsPerMasterUnit() {
    if (!uors_) {
      uors_ = 1;
      Optional([&] {
        const double value = Get(Get(link_.app, "ActiveModelReference"), "UORsPerMasterUnit").ToDouble();
        if (value > 0) uors_ = value;
      });
    }
    return *uors_;
  }

  void ReadText(const Variant& element, ComElement& e) {
    Optional([&] { e.text = Get(element, "Text").ToString().toStdString(); });
    // Without post-processing only the text string itself is read.
    if (!post_) return;
    Optional([&] { e.rotation = ToMatrix(Get(element, "Rotation")); });
    Optional([&] {
      const Variant style = Get(element, "TextStyle");
      Optional([&] { e.characterHeight = Get(style, "Height").ToDouble() / UorsPerMasterUnit(); });
      Optional([&] { e.characterWidth = Get(style, "Width").ToDouble() / UorsPerMasterUnit(); });
      Optional([&] {
        const Variant font = Get(style, "Font");
        Optional([&] { e.font = static_cast<std::int32_t>(Get(font, "Number").ToInteger()); });
        Optional([&] { e.fontName = Get(font, "Name").ToString().toStdString(); });
      });
      Optional([&] { e.justification = static_cast<std::int32_t>(Get(style, "Justification").ToInteger()); });
    });
    // Runs after the style block so it sees the justification just read; if the derivation throws,
    // the newer number stays as read.
    if (e.justification >= kNewJustifications) Optional([&] { e.justification = DerivedJustification(element, e); });
  }

  // The classic number of a text whose justification is a newer one, from a
  // sample text made like it: where its origin lies in its range.
  std::int32_t DerivedJustification(const Variant& element, const ComElement& e) {
    // The sample is made from the element at its origin with an identity rotation, so the corners
    // of its range line up with the axes around that origin; an unread origin falls back to a zero
    // point.
    const VariantList identity{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    const CadPoint3 at = e.origin.value_or(CadPoint3{});
    const Variant sample = a_.Call(link_.app, QStringLiteral("CreateTextElement1"),
                                   {element, QString::fromLatin1(kSampleText), PointVariant(at.x, at.y, at.z), identity});
    const VariantList range = Get(sample, "Range").ToList();
    // The range must come as two corners, low and high, or the derivation gives up.
    if (range.size() != 2) throw AutomationError(LinkError::Failed, QStringLiteral("no range"));
    return DeriveClassicJustification(ToPoint(Get(sample, "Origin")), ToPoint(range[0]), ToPoint(range[1]),
                                      e.characterHeight);
  }

  CadLink& link_;
  Automation& a_;
  bool post_;
  std::optional<double> uors_;
};

// Asks MicroStation to create the criteria object itself first; when that call fails, the link
// creates it through automation directly.
Variant ScanCriteria(CadLink& link, Automation& a) {
  try {
    return a.Call(link.app, QStringLiteral("CreateObjectInMicroStation"), {QString::fromLatin1(kScanCriteriaProgId)});
  } catch (const std::exception&) {
    return a.CreateObject(QString::fromLatin1(kScanCriteriaProgId));
  }
}

// The elements of a scope other than 3.
std::vector<Variant> ChooseElements(CadLink& link, Automation& a, int scope, const QString& text,
                                    const QString& referenceFile) {
  const Variant model = a.Get(link.app, QStringLiteral("ActiveModelReference"));
  if (scope == kScopeSelection) return Enumerate(a, a.Call(model, QStringLiteral("GetSelectedElements")));
  // An ID that names no element gives an empty list instead of an error.
  if (scope == kScopeByIdentity) {
    const Variant element = link.Exchange().ElementFromHandle(text, 0);
    if (!element.IsObject()) return {};
    return {element};
  }
  const Variant criteria = ScanCriteria(link, a);
  a.Call(criteria, QStringLiteral("Reset"));
  Variant scanned = model;
  // Scope 2 narrows the scan to one level: every level is excluded, then the level of the last
  // valid graphical element is included again.
  if (scope == kScopeLastGroup) {
    a.Call(criteria, QStringLiteral("ExcludeAllLevels"));
    const Variant last = a.Call(model, QStringLiteral("GetLastValidGraphicalElement"));
    a.Call(criteria, QStringLiteral("IncludeLevel"), {a.Get(last, QStringLiteral("Level"))});
  }
  // A reference file number switches the scan to that attachment with the same criteria, so scope
  // 2 then scans the attachment for the active model's last level.
  if (!referenceFile.isEmpty())
    scanned = a.Call(a.Get(model, QStringLiteral("Attachments")), QStringLiteral("Item"), {referenceFile.toLongLong()});
  return Enumerate(a, a.Call(scanned, QStringLiteral("Scan"), {criteria}));
}

}  // namespace

ComElement ReadComElement(CadLink& link, Automation& a, const Variant& element, bool postProcessing) {
  // A fresh reader per call, so the UORs cache starts empty each time.
  return ElementReader(link, a, postProcessing).Read(element, 0);
}

ComDumpResult WriteComElementDump(CadLink& link, const std::string& path, int scope, const QString& text,
                                  const QString& referenceFile) {
  ComDumpResult result;
  Automation* a = link.Services().automation;
  // Without automation or an application object, the result comes back with written and picked
  // both false.
  if (!a || !link.app.IsObject()) return result;
  // A scope plus kNoPostProcessing turns post-processing off: scope 1 gives post true and proper
  // 1, scope kNoPostProcessing + 1 gives post false and proper 1.
  const bool post = scope < kNoPostProcessing;
  const int proper = post ? scope : scope - kNoPostProcessing;
  std::vector<Variant> elements;
  try {
    if (proper == kScopePicked) {
      const PickedElement picked = link.Picking().PickElement(text);
      // An empty handle means the pick was cancelled or failed; nothing is written.
      if (picked.handle.isEmpty()) return result;
      result.picked = true;
      result.x = picked.x;
      result.y = picked.y;
      result.z = picked.z;
      // The pick names the element by its file position until it knows its ID.
      Variant element;
      const Variant model = picked.model.isEmpty()
                                ? a->Get(link.app, QStringLiteral("ActiveModelReference"))
                                : a->Get(link.app, QStringLiteral("ModelReferences"), {picked.model.toLongLong()});
      // The handle equals the decimal file position when the pick knew only the position:
      // filePosition 4096 with handle "4096" goes through GetElementByFilePosition, any other
      // handle through the exchange's ID lookup.
      if (picked.handle == QString::number(picked.filePosition))
        element = a->Call(model, QStringLiteral("GetElementByFilePosition"), {static_cast<qint64>(picked.filePosition)});
      else
        element = link.Exchange().ElementFromHandle(picked.handle, static_cast<int>(picked.model.toLongLong()));
      // An element that cannot be found leaves the list empty, which still writes an empty dump.
      if (element.IsObject()) elements.push_back(element);
    } else {
      elements = ChooseElements(link, *a, proper, text, referenceFile);
    }
  } catch (const std::exception&) {
    return result;
  }
  // One reader serves all elements, so the UORs-per-master-unit value is fetched at most once.
  ElementReader reader(link, *a, post);
  std::string dump;
  for (const Variant& element : elements) {
    try {
      AppendComElementRecord(dump, reader.Read(element, 0), 0, post);
    } catch (const std::exception&) {
      // an element the object model fails on is left out
    }
  }
  // The file is truncated even for an empty list; written reflects only the stream state after
  // closing.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << dump;
  out.close();
  result.written = static_cast<bool>(out);
  return result;
}

}  // namespace velmora::cadlink
