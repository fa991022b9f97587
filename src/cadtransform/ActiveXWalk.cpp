// The ActiveX walk over model space (AutoCAD family): every entity in index
// order, its kind by object name; vertex lists transformed point by point
// while that works, everything else moved, turned and scaled as one body by
// the Helmert fit of its box (or of a 10 x 10 box at its reference point).
// What ActiveX cannot change is collected as LISP and sent at the end.
#include <QSet>

#include "cadlink/Automation.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/LispOnlyLink.h"
#include "cadtransform/DrawingTransform.h"
#include "cadtransform/LispMotion.h"
#include "cadtransform/WalkBatches.h"
#include "drawing/EntityRules.h"

namespace velmora::cadtransform {
namespace {

using cadlink::AutomationError;
using cadlink::BatchCall;
using cadlink::LinkError;
using cadlink::PointVariant;
using cadlink::Variant;
using cadlink::VariantList;

// The abort flag is looked at every this many entities.
constexpr int kAbortTestInterval = 100;
// Entities read ahead in one go, and written in one go.
constexpr qint64 kReadWindow = 10 * kAbortTestInterval;
// Vertex writing counts as working when the array read back sums up like this.
constexpr double kReadBackTolerance = 0.001;

// Errors that mean the program is gone rather than that one call failed.
bool LinkLost(LinkError code) {
  return code == LinkError::Unreachable || code == LinkError::Closed ||
         code == LinkError::TimedOut || code == LinkError::Protocol;
}
bool LinkLost(const AutomationError& e) { return LinkLost(e.code()); }

struct LinkLostError {};

enum class VertexWriting { Undetermined, Works, Fails };

std::optional<CadPoint3> PointOf(const Variant& v) {
  const VariantList& list = v.ToList();
  if (list.size() < 2 || !list[0].IsNumber() || !list[1].IsNumber()) return std::nullopt;
  return CadPoint3{list[0].ToDouble(), list[1].ToDouble(), list.size() > 2 ? list[2].ToDouble(0) : 0};
}

class Walk {
 public:
  explicit Walk(DrawingTransformContext& c) : c_(c), ax_(c.automation), writes_(c.automation) {}

  void Run(DrawingTransformReport& report) {
    cadlink::CadLink& link = c_.link;
    const qint64 count = Get(link.space, QStringLiteral("Count")).ToInteger(0);
    DetermineCollectionBase(count);
    report.started = true;
    // The entities are read a window at a time and their writes go in one
    // batch per window (WalkBatches.h). Reads change nothing, so reading past
    // an abort is harmless; what was walked before it is written.
    std::vector<BatchCall> releases;
    for (qint64 first = 0; first < count && !report.aborted;) {
      const qint64 end = std::min(count, first + kReadWindow);
      const std::vector<EntityReads> window = ReadEntities(ax_, link.space, link.collectionBase, first, end,
                                                           c_.options, std::move(releases));
      releases.clear();
      for (qint64 i = first; i < end; ++i) {
        const qint64 counter = i + 1;
        if (counter % kAbortTestInterval == 0 && c_.aborted && c_.aborted()) {
          report.aborted = true;
          break;
        }
        const EntityReads& entity = window[static_cast<std::size_t>(i - first)];
        if (!entity.item.ok()) {
          if (LinkLost(entity.item.error)) throw LinkLostError{};
          continue;
        }
        ++report.entities;
        read_ = &entity;
        One(entity.item.value, report);
        read_ = nullptr;
      }
      releases.reserve(window.size());
      for (const EntityReads& entity : window)
        if (entity.item.ok()) releases.push_back(BatchCall::Release(entity.item.value));
      writes_.Flush();
      first = end;
    }
    if (!releases.empty()) ax_.Batch(releases);
  }

  QString lisp;

 private:
  // A collection counted from 1 has no item 0.
  void DetermineCollectionBase(qint64 count) {
    if (count < 1) return;
    try {
      ax_.Release(ax_.Call(c_.link.space, QStringLiteral("Item"), {Variant(0)}));
      c_.link.collectionBase = 0;
    } catch (const AutomationError& e) {
      if (LinkLost(e)) throw LinkLostError{};
      c_.link.collectionBase = 1;
    }
  }

  Variant Get(const Variant& object, const QString& name) {
    try {
      return ax_.Get(object, name);
    } catch (const AutomationError& e) {
      if (LinkLost(e)) throw LinkLostError{};
      throw;
    }
  }
  // A member of the entity being walked: read ahead when it was, else now.
  Variant Read(const Variant& entity, const QString& name, bool method = false) {
    const cadlink::LinkResult* ahead = read_ && read_->item.value == entity ? read_->Find(name) : nullptr;
    if (!ahead) return method ? ax_.Call(entity, name) : Get(entity, name);
    if (LinkLost(ahead->error)) throw LinkLostError{};
    return cadlink::ValueOrThrow(*ahead);
  }
  // A read that may fail: nothing then.
  std::optional<Variant> TryGet(const Variant& object, const QString& name) {
    try {
      return Read(object, name);
    } catch (const AutomationError&) {
      return std::nullopt;
    }
  }
  bool TryCall(const Variant& object, const QString& name, const VariantList& args = {}) {
    try {
      ax_.Call(object, name, args);
      return true;
    } catch (const AutomationError& e) {
      if (LinkLost(e)) throw LinkLostError{};
      return false;
    }
  }

  // A non-zero point of a text or block, by name.
  std::optional<CadPoint3> PlacePoint(const Variant& entity, const QString& name) {
    const auto value = TryGet(entity, name);
    if (!value) return std::nullopt;
    const auto p = PointOf(*value);
    if (!p || (p->x == 0 && p->y == 0)) return std::nullopt;
    return p;
  }

  // External references are skipped unless the options take them.
  bool IsExternalReference(const Variant& entity) {
    const auto blockName = TryGet(entity, QStringLiteral("Name"));
    if (!blockName) return false;
    const QString name = blockName->ToString();
    if (externalReferences_.contains(name)) return true;
    if (plainBlocks_.contains(name)) return false;
    bool external = false;
    try {
      const Variant blocks = Get(c_.link.doc, QStringLiteral("Blocks"));
      const Variant block = ax_.Call(blocks, QStringLiteral("Item"), {Variant(name)});
      external = Get(block, QStringLiteral("IsXRef")).ToBool(false);
    } catch (const AutomationError&) {
    }
    (external ? externalReferences_ : plainBlocks_).insert(name);
    return external;
  }

  void One(const Variant& entity, DrawingTransformReport& report) {
    auto name = TryGet(entity, QStringLiteral("ObjectName"));
    if (!name || name->ToString().isEmpty()) name = TryGet(entity, QStringLiteral("EntityName"));
    const QString objectName = name ? name->ToString() : QString();
    if (objectName.isEmpty()) {
      ++report.skipped;
      return;
    }
    const WalkEntityKind kind = KindOfObjectName(objectName);
    const DrawingTransformOptions& options = c_.options;
    if ((kind == WalkEntityKind::Image && !options.processImages) ||
        (kind == WalkEntityKind::Reference && !options.processXrefs && IsExternalReference(entity))) {
      ++report.skipped;
      return;
    }
    double rotation = 0;
    if (kind == WalkEntityKind::Text || kind == WalkEntityKind::Block) {
      if (const auto r = TryGet(entity, QStringLiteral("Rotation"))) rotation = r->ToDouble(0);
    }
    const bool rotates = RotatesEntity(kind, rotation, options);
    const bool scales = ScalesEntity(kind, options);

    std::optional<CadPoint3> reference;
    if (kind == WalkEntityKind::Text && !rotates) {
      reference = PlacePoint(entity, QStringLiteral("TextAlignmentPoint"));
      if (!reference) reference = PlacePoint(entity, QStringLiteral("InsertionPoint"));
    } else if (kind == WalkEntityKind::Block) {
      reference = PlacePoint(entity, QStringLiteral("InsertionPoint"));
    }

    RigidMotion motion;
    if (reference) {
      motion = MotionAtPoint(c_.transform, *reference, rotates, scales);
    } else {
      // GetBoundingBox hands back its two out-arguments as [min, max].
      std::optional<CadPoint3> min, max;
      try {
        const Variant both = Read(entity, QStringLiteral("GetBoundingBox"), true);
        min = PointOf(both.ToList().value(0));
        max = PointOf(both.ToList().value(1));
      } catch (const AutomationError& e) {
        if (LinkLost(e)) throw LinkLostError{};
      }
      if (!min || !max) {
        ++report.skipped;
        return;
      }
      const CadBox box{*min, *max};
      const BoxSimilarity fit = FitBoxSimilarity(c_.transform, box);
      // A box the transformation cannot take whole may still hold vertices it can.
      if (kind == WalkEntityKind::Generic && writing_ != VertexWriting::Fails &&
          (!fit.ok || !MovesAsRigidBody(fit, box.max.z - box.min.z))) {
        if (Vertices(entity, objectName, report)) return;
      }
      if (!fit.ok) {
        ++report.entitiesLeft;
        return;
      }
      motion = MotionOfBox(fit, box, rotates, scales);
    }
    if (!motion.ok) {
      ++report.entitiesLeft;
      return;
    }
    Rigid(entity, motion, report);
  }

  // True when the entity's vertices were transformed; false when it goes on as a body.
  bool Vertices(const Variant& entity, const QString& name, DrawingTransformReport& report) {
    const auto coordinates = TryGet(entity, QStringLiteral("Coordinates"));
    if (!coordinates || coordinates->ToList().size() < 2) return false;
    std::vector<double> values;
    for (const Variant& v : coordinates->ToList()) values.push_back(v.ToDouble(0));
    const int stride = CoordinateStride(name.toStdString());
    std::vector<double> transformed = values;
    const int failed = TransformVertices(c_.transform, transformed, stride);
    VariantList list;
    for (double v : transformed) list << Variant(v);
    try {
      ax_.Set(entity, QStringLiteral("Coordinates"), Variant(list));
    } catch (const AutomationError& e) {
      if (LinkLost(e)) throw LinkLostError{};
      return false;
    }
    TryCall(entity, QStringLiteral("Update"));
    if (writing_ == VertexWriting::Undetermined) {
      const auto back = TryGet(entity, QStringLiteral("Coordinates"));
      const VariantList& read = back ? back->ToList() : VariantList{};
      const bool works = read.size() >= 2 &&
                         std::abs(read[0].ToDouble(0) + read[1].ToDouble(0) - transformed[0] - transformed[1]) <=
                             kReadBackTolerance;
      writing_ = works ? VertexWriting::Works : VertexWriting::Fails;
      if (!works) return false;
    }
    report.pointsLeft += failed;
    ++report.changed;
    return true;
  }

  void Rigid(const Variant& entity, const RigidMotion& m, DrawingTransformReport& report) {
    // Move, Rotate, ScaleEntity and Update as one chain of the window's
    // writes; the steps ActiveX did not do go to LISP from the first that failed.
    const Variant pivot = PointVariant(m.target.x, m.target.y, m.target.z);
    std::vector<BatchCall> chain;
    chain.reserve(4);
    chain.push_back(BatchCall::Call(entity, QStringLiteral("Move"), {PointVariant(m.base.x, m.base.y, m.base.z), pivot}));
    if (m.rotate) chain.push_back(BatchCall::Call(entity, QStringLiteral("Rotate"), {pivot, Variant(m.rotation)}));
    if (m.scale) chain.push_back(BatchCall::Call(entity, QStringLiteral("ScaleEntity"), {pivot, Variant(m.factor)}));
    chain.push_back(BatchCall::Call(entity, QStringLiteral("Update")));
    writes_.AddChain(std::move(chain), [this, entity, m, &report](std::span<const cadlink::LinkResult> done) {
      for (const cadlink::LinkResult& result : done)
        if (LinkLost(result.error)) throw LinkLostError{};
      std::size_t k = 0;
      int step = 0;
      if (done[k++].ok()) {
        step = 1;
        if (!m.rotate || done[k++].ok()) {
          step = 2;
          if (!m.scale || done[k++].ok()) step = 3;
        }
      }
      if (step < 3) {
        const auto handle = TryGet(entity, QStringLiteral("Handle"));
        if (!handle || handle->ToString().isEmpty()) {
          if (step == 0) ++report.entitiesLeft;
          else ++report.changed;  // partly moved: the LISP tail cannot find it
          return;
        }
        lisp += LispMotionText(handle->ToString(), m, step);
        ++report.lispEntities;
      }
      ++report.changed;
    });
  }

  DrawingTransformContext& c_;
  cadlink::Automation& ax_;
  WriteBatch writes_;
  const EntityReads* read_ = nullptr;  // the entity being walked
  VertexWriting writing_ = VertexWriting::Undetermined;
  QSet<QString> externalReferences_, plainBlocks_;
};

}  // namespace

DrawingTransformReport TransformByActiveX(DrawingTransformContext& context) {
  DrawingTransformReport report;
  cadlink::CadLink& link = context.link;
  link.EnsureCadLink();
  report.refusal = cadlink::RefuseForLispOnly(link, cadlink::LinkRoute::ActiveXWalk);
  if (!report.refusal.isEmpty()) return report;
  const bool opened = link.OpenCadConnection();
  if (!link.connectionOpen || !link.settings.useAxAuto || link.space.IsEmpty()) {
    if (opened) link.CloseCadConnection();
    return report;
  }
  Walk walk(context);
  try {
    walk.Run(report);
  } catch (const LinkLostError&) {
    report.lost = true;
  } catch (const AutomationError&) {
    report.lost = true;  // model space itself cannot be read
  }
  if (!report.lost) {
    if (!walk.lisp.isEmpty()) {
      cadlink::CadExchange& exchange = link.Exchange();
      exchange.SetCadVariable(QStringLiteral("CMDECHO"), Variant(0));
      exchange.RunLisp(walk.lisp);
      exchange.SetCadVariable(QStringLiteral("CMDECHO"), Variant(1));
    }
    try {
      // acActiveViewport
      context.automation.Call(link.doc, QStringLiteral("Regen"), {Variant(0)});
    } catch (const AutomationError&) {
    }
  }
  if (opened) link.CloseCadConnection();
  return report;
}

}  // namespace velmora::cadtransform
