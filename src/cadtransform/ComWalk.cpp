// MicroStation 10 and later: the program walks every element of the active
// model through MicroStation's object model. Vertex lists get every vertex
// transformed; everything else moves, turns and scales as a rigid body by the
// local similarity at its reference point.
#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <numbers>

#include "cadlink/Automation.h"
#include "cadlink/CadLink.h"
#include "cadtransform/DrawingTransform.h"
#include "cadtransform/WalkBatches.h"
#include "drawing/LocalSimilarity.h"

namespace velmora::cadtransform {
namespace {

using cadlink::Automation;
using cadlink::BatchCall;
using cadlink::PointVariant;
using cadlink::Variant;
using cadlink::VariantList;

constexpr const char* kScanCriteriaProgId = "MicroStationDGN.ElementScanCriteria";
constexpr const char* kStatusText = "Trwa transformacja rysunku...";
// The abort test is asked before every this many elements.
constexpr int kAbortTestInterval = 100;
// Elements read ahead in one go, and written in one go.
constexpr std::size_t kWindow = 10 * kAbortTestInterval;
// A cell or text counts as unrotated when its matrix turns by less than this.
constexpr double kUnrotatedTolerance = 1e-10;

constexpr int kCell = 2, kLine = 3, kLineString = 4, kShape = 6, kTextNode = 7, kCurve = 11;
constexpr int kEllipse = 15, kArc = 16, kText = 17, kPointString = 22, kSharedCell = 35, kTag = 37;

// Errors that mean MicroStation is gone rather than that one call failed.
bool LinkLost(cadlink::LinkError code) {
  using cadlink::LinkError;
  return code == LinkError::Unreachable || code == LinkError::Closed || code == LinkError::TimedOut ||
         code == LinkError::Protocol;
}
bool LinkLost(const cadlink::AutomationError& e) { return LinkLost(e.code()); }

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

// What was read of one element ahead of its turn.
struct ElementReads {
  // By member name ("Type", "Origin"...): a few at most.
  std::vector<std::pair<QString, cadlink::LinkResult>> members;
  const cadlink::LinkResult* Find(const QString& name) const {
    for (const auto& [member, result] : members)
      if (member == name) return &result;
    return nullptr;
  }
};

// GetVertices is a method; the other members read are properties.
bool IsMethod(const QString& name) { return name == u"GetVertices"; }

// The members the walk takes of an element of this type, and, for cells and
// texts, those it may need to decide their rotation.
const std::vector<QString>& MembersOf(int type, const DrawingTransformOptions& o) {
  static const std::vector<QString> kVertices{QStringLiteral("GetVertices")};
  static const std::vector<QString> kOrigin{QStringLiteral("Origin")};
  static const std::vector<QString> kCellTurn{QStringLiteral("Origin"), QStringLiteral("Rotation"), QStringLiteral("Name")};
  static const std::vector<QString> kTextTurn{QStringLiteral("Origin"), QStringLiteral("Rotation")};
  static const std::vector<QString> kCenter{QStringLiteral("CenterPoint")};
  static const std::vector<QString> kRange{QStringLiteral("Range")};
  if (OneOf(type, {kLine, kLineString, kShape, kCurve, kPointString})) return kVertices;
  if (type == kCell || type == kSharedCell) return o.noRotateUnrotatedSymbol ? kCellTurn : kOrigin;
  if (OneOf(type, {kTextNode, kText, kTag})) return o.noRotateUnrotatedText ? kTextTurn : kOrigin;
  if (type == kEllipse || type == kArc) return kCenter;
  return kRange;
}

struct LinkLostError {};

// The walk a window of elements at a time, so that a thousand elements cost
// three exchanges with MicroStation rather than several per element: their
// types in one batch, what the walk reads of each by its type in a second,
// and every element's writes in a third, each element's steps chained so that
// a step runs only after the one before it worked (WalkBatches.h does the same
// for the ActiveX walk). Reads change nothing, so reading them ahead gives
// what reading them in turn gives; each element's writes keep their order. A
// link that does not carry batches makes the same calls one at a time.
class ComWalk {
 public:
  ComWalk(DrawingTransformContext& context, DrawingTransformReport& report)
      : c_(context), a_(context.automation), report_(report), writes_(context.automation) {}

  void Run(const std::vector<Variant>& elements) {
    std::vector<BatchCall> releases;
    try {
      for (std::size_t first = 0; first < elements.size() && !report_.aborted;) {
        const std::size_t end = std::min(elements.size(), first + kWindow);
        const std::vector<ElementReads> window = Read(elements, first, end, std::move(releases));
        releases.clear();
        for (std::size_t i = first; i < end; ++i) {
          // Between elements a run can be stopped: the elements done so far stay done.
          if (report_.entities % kAbortTestInterval == 0 && c_.aborted && c_.aborted()) {
            report_.aborted = true;
            break;
          }
          ++report_.entities;
          reads_ = &window[i - first];
          try {
            Element(elements[i]);
          } catch (const cadlink::AutomationError& e) {
            if (LinkLost(e)) throw LinkLostError{};
            // an element the object model fails on stays as it was
          } catch (const std::exception&) {
          }
          reads_ = nullptr;
        }
        writes_.Flush();
        releases.reserve(end - first);
        for (std::size_t i = first; i < end; ++i) releases.push_back(BatchCall::Release(elements[i]));
        first = end;
      }
      if (!releases.empty()) a_.Batch(releases);
    } catch (const LinkLostError&) {
      report_.lost = true;
    }
  }

 private:
  // The types of the elements [first, end), then what the walk takes of each.
  std::vector<ElementReads> Read(const std::vector<Variant>& elements, std::size_t first, std::size_t end,
                                 std::vector<BatchCall> releases) {
    std::vector<BatchCall> calls = std::move(releases);
    const std::size_t head = calls.size();
    calls.reserve(head + (end - first));
    for (std::size_t i = first; i < end; ++i) calls.push_back(BatchCall::Get(elements[i], QStringLiteral("Type")));
    const cadlink::BatchResults types = a_.Batch(calls);
    std::vector<ElementReads> window(end - first);
    calls.clear();
    std::vector<std::pair<std::size_t, QString>> asked;  // element and member of each call
    for (std::size_t e = 0; e < window.size(); ++e) {
      const cadlink::LinkResult& type = types[head + e];
      if (LinkLost(type.error)) throw LinkLostError{};
      window[e].members.emplace_back(QStringLiteral("Type"), type);
      if (!type.ok()) continue;
      for (const QString& member : MembersOf(static_cast<int>(type.value.ToInteger()), c_.options)) {
        const Variant& element = elements[first + e];
        calls.push_back(IsMethod(member) ? BatchCall::Call(element, member) : BatchCall::Get(element, member));
        asked.emplace_back(e, member);
      }
    }
    if (calls.empty()) return window;
    cadlink::BatchResults read = a_.Batch(calls);
    for (std::size_t k = 0; k < asked.size(); ++k)
      window[asked[k].first].members.emplace_back(asked[k].second, std::move(read[k]));
    return window;
  }

  // A member of the element being walked, as read ahead; its error is thrown
  // as the call would have thrown it.
  Variant Member(const QString& name) {
    const cadlink::LinkResult* found = reads_->Find(name);
    if (!found) throw cadlink::AutomationError(cadlink::LinkError::Failed, name + QStringLiteral(" not read"));
    if (LinkLost(found->error)) throw LinkLostError{};
    return cadlink::ValueOrThrow(*found);
  }

  void Element(const Variant& element) {
    const int type = static_cast<int>(Member(QStringLiteral("Type")).ToInteger());
    if (OneOf(type, {kLine, kLineString, kShape, kCurve, kPointString})) {
      Vertices(element);
      return;
    }
    const DrawingTransformOptions& o = c_.options;
    CadPoint3 p;
    double d = kReferenceDistance;
    bool rotate = true, scale = true;
    if (type == kCell || type == kSharedCell) {
      p = ToPoint(Member(QStringLiteral("Origin")));
      if (o.noRotateUnrotatedSymbol && Unrotated(Member(QStringLiteral("Rotation")))) {
        const QString name = Member(QStringLiteral("Name")).ToString();
        rotate = name.isEmpty() || name.startsWith(u'*');
      }
      scale = !o.noScaleSymbol;
    } else if (OneOf(type, {kTextNode, kText, kTag})) {
      p = ToPoint(Member(QStringLiteral("Origin")));
      if (o.noRotateUnrotatedText) rotate = !Unrotated(Member(QStringLiteral("Rotation")));
      scale = false;
    } else if (type == kEllipse || type == kArc) {
      p = ToPoint(Member(QStringLiteral("CenterPoint")));
    } else {
      const VariantList range = Member(QStringLiteral("Range")).ToList();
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
    std::vector<BatchCall> chain;
    chain.reserve(4);  // with the Rewrite
    if (rotate) chain.push_back(BatchCall::Call(element, QStringLiteral("Rotate"), {pivot, 0.0, 0.0, local.rotation}));
    if (scale) chain.push_back(BatchCall::Call(element, QStringLiteral("ScaleUniform"), {pivot, local.scale}));
    chain.push_back(BatchCall::Call(element, QStringLiteral("Move"), {PointVariant(local.shiftX, local.shiftY, 0)}));
    Write(std::move(chain));
  }

  void Vertices(const Variant& element) {
    VariantList points;
    int left = 0;
    for (const Variant& value : Member(QStringLiteral("GetVertices")).ToList()) {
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
    Write({BatchCall::Call(element, QStringLiteral("SetVertices"), {Variant(points)})});
  }

  // The element's steps and its Rewrite, chained: it counts as changed once
  // every step and the Rewrite worked.
  void Write(std::vector<BatchCall> chain) {
    const Variant element = chain.front().object;
    chain.push_back(BatchCall::Call(element, QStringLiteral("Rewrite")));
    writes_.AddChain(std::move(chain), [this](std::span<const cadlink::LinkResult> done) {
      for (const cadlink::LinkResult& result : done)
        if (LinkLost(result.error)) throw LinkLostError{};
      if (done.back().ok()) ++report_.changed;
    });
  }

  DrawingTransformContext& c_;
  Automation& a_;
  DrawingTransformReport& report_;
  WriteBatch writes_;
  const ElementReads* reads_ = nullptr;  // of the element being walked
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
    walk.Run(elements);
    if (!report.lost) ShowStatus(link, a, {});
  }
  if (opened) link.CloseCadConnection();
  return report;
}

}  // namespace velmora::cadtransform
