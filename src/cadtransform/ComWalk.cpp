// MicroStation 10 and later: the program walks every element of the active
// model through MicroStation's object model. Vertex lists get every vertex
// transformed; everything else moves, turns and scales as a rigid body by the
// local similarity at its reference point.
#include <cmath>
#include <numbers>

#include "cadlink/Automation.h"
#include "cadlink/CadLink.h"
#include "cadtransform/DrawingTransform.h"
#include "drawing/LocalSimilarity.h"

namespace velmora::cadtransform {
namespace {

using cadlink::Automation;
using cadlink::PointVariant;
using cadlink::Variant;
using cadlink::VariantList;

constexpr const char* kScanCriteriaProgId = "MicroStationDGN.ElementScanCriteria";
constexpr const char* kStatusText = "Trwa transformacja rysunku...";
// The abort test is asked before every this many elements.
constexpr int kAbortTestInterval = 100;
// A cell or text counts as unrotated when its matrix turns by less than this.
constexpr double kUnrotatedTolerance = 1e-10;

constexpr int kCell = 2, kLine = 3, kLineString = 4, kShape = 6, kTextNode = 7, kCurve = 11;
constexpr int kEllipse = 15, kArc = 16, kText = 17, kPointString = 22, kSharedCell = 35, kTag = 37;

// Errors that mean MicroStation is gone rather than that one call failed.
bool LinkLost(const cadlink::AutomationError& e) {
  using cadlink::LinkError;
  return e.code() == LinkError::Unreachable || e.code() == LinkError::Closed || e.code() == LinkError::TimedOut ||
         e.code() == LinkError::Protocol;
}

bool OneOf(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (t == type) return true;
  return false;
}

CadPoint3 ToPoint(const Variant& v) {
  const VariantList& list = v.ToList();
  if (list.size() < 2 || !list[0].IsNumber() || !list[1].IsNumber())
    throw cadlink::AutomationError(cadlink::LinkError::Failed, QStringLiteral("not a point"));
  return {list[0].ToDouble(), list[1].ToDouble(), list.size() > 2 ? list[2].ToDouble() : 0};
}

// Unrotated: atan2(m22, m21) of the rotation matrix (rows in order) is pi/2.
bool Unrotated(const Variant& matrix) {
  const VariantList& m = matrix.ToList();
  if (m.size() != 9) return false;
  return std::abs(std::atan2(m[4].ToDouble(), m[3].ToDouble()) - std::numbers::pi / 2) < kUnrotatedTolerance;
}

Variant ScanCriteria(cadlink::CadLink& link, Automation& a) {
  try {
    return a.Call(link.app, QStringLiteral("CreateObjectInMicroStation"), {QString::fromLatin1(kScanCriteriaProgId)});
  } catch (const std::exception&) {
    return a.CreateObject(QString::fromLatin1(kScanCriteriaProgId));
  }
}

std::vector<Variant> Enumerate(Automation& a, const Variant& enumerator) {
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

void ShowStatus(cadlink::CadLink& link, Automation& a, const QString& text) {
  try {
    a.Call(link.app, QStringLiteral("ShowStatus"), {text});
  } catch (const std::exception&) {
  }
}

class ComWalk {
 public:
  ComWalk(DrawingTransformContext& context, DrawingTransformReport& report)
      : c_(context), a_(context.automation), report_(report) {}

  void Element(const Variant& element) {
    const int type = static_cast<int>(a_.Get(element, QStringLiteral("Type")).ToInteger());
    if (OneOf(type, {kLine, kLineString, kShape, kCurve, kPointString})) {
      Vertices(element);
      return;
    }
    const DrawingTransformOptions& o = c_.options;
    CadPoint3 p;
    double d = kReferenceDistance;
    bool rotate = true, scale = true;
    if (type == kCell || type == kSharedCell) {
      p = ToPoint(a_.Get(element, QStringLiteral("Origin")));
      if (o.noRotateUnrotatedSymbol && Unrotated(a_.Get(element, QStringLiteral("Rotation")))) {
        const QString name = a_.Get(element, QStringLiteral("Name")).ToString();
        rotate = name.isEmpty() || name.startsWith(u'*');
      }
      scale = !o.noScaleSymbol;
    } else if (OneOf(type, {kTextNode, kText, kTag})) {
      p = ToPoint(a_.Get(element, QStringLiteral("Origin")));
      if (o.noRotateUnrotatedText) rotate = !Unrotated(a_.Get(element, QStringLiteral("Rotation")));
      scale = false;
    } else if (type == kEllipse || type == kArc) {
      p = ToPoint(a_.Get(element, QStringLiteral("CenterPoint")));
    } else {
      const VariantList range = a_.Get(element, QStringLiteral("Range")).ToList();
      if (range.size() != 2) return;
      const CadPoint3 low = ToPoint(range[0]), high = ToPoint(range[1]);
      p = {(low.x + high.x) / 2, (low.y + high.y) / 2, 0};
      d = ((high.x - low.x) + (high.y - low.y)) / 4;
      if (!(d > 0)) {
        ++report_.skipped;
        return;
      }
    }
    const LocalSimilarity local = MeasureLocalSimilarity(c_.transform, p.x, p.y, d);
    if (!local.ok) {
      ++report_.entitiesLeft;
      return;
    }
    const Variant pivot = PointVariant(p.x, p.y, p.z);
    if (rotate) a_.Call(element, QStringLiteral("Rotate"), {pivot, 0.0, 0.0, local.rotation});
    if (scale) a_.Call(element, QStringLiteral("ScaleUniform"), {pivot, local.scale});
    a_.Call(element, QStringLiteral("Move"), {PointVariant(local.shiftX, local.shiftY, 0)});
    a_.Call(element, QStringLiteral("Rewrite"));
    ++report_.changed;
  }

 private:
  void Vertices(const Variant& element) {
    VariantList points;
    int left = 0;
    const Variant vertices = a_.Call(element, QStringLiteral("GetVertices"));
    for (const Variant& value : vertices.ToList()) {
      const CadPoint3 v = ToPoint(value);
      const TransformedPoint t = c_.transform.Transform(v.y, v.x);
      if (t.ok) {
        points << PointVariant(t.y, t.x, v.z);
      } else {
        points << PointVariant(v.x, v.y, v.z);  // stays where it was
        ++left;
      }
    }
    report_.pointsLeft += left;
    if (left == points.size()) {
      if (left > 0) ++report_.entitiesLeft;
      return;
    }
    a_.Call(element, QStringLiteral("SetVertices"), {Variant(points)});
    a_.Call(element, QStringLiteral("Rewrite"));
    ++report_.changed;
  }

  DrawingTransformContext& c_;
  Automation& a_;
  DrawingTransformReport& report_;
};

}  // namespace

DrawingTransformReport TransformByCom(DrawingTransformContext& context) {
  DrawingTransformReport report;
  cadlink::CadLink& link = context.link;
  Automation& a = context.automation;
  const bool opened = link.OpenCadConnection();
  std::vector<Variant> elements;
  if (link.app.IsObject()) {
    try {
      const Variant criteria = ScanCriteria(link, a);
      a.Call(criteria, QStringLiteral("Reset"));
      const Variant model = a.Get(link.app, QStringLiteral("ActiveModelReference"));
      elements = Enumerate(a, a.Call(model, QStringLiteral("Scan"), {criteria}));
      report.started = true;
    } catch (const cadlink::AutomationError& e) {
      report.lost = LinkLost(e);
    } catch (const std::exception&) {
    }
  }
  if (report.started) {
    ShowStatus(link, a, QString::fromUtf8(kStatusText));
    ComWalk walk(context, report);
    for (const Variant& element : elements) {
      // Between elements a run can be stopped: the elements done so far stay done.
      if (report.entities % kAbortTestInterval == 0 && context.aborted && context.aborted()) {
        report.aborted = true;
        break;
      }
      ++report.entities;
      try {
        walk.Element(element);
      } catch (const cadlink::AutomationError& e) {
        if (LinkLost(e)) {
          report.lost = true;
          break;
        }
        // an element the object model fails on stays as it was
      } catch (const std::exception&) {
      }
    }
    if (!report.lost) ShowStatus(link, a, {});
  }
  if (opened) link.CloseCadConnection();
  return report;
}

}  // namespace velmora::cadtransform
