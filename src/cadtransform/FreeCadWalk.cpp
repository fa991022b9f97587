/*
 * Transforms a drawing open in FreeCAD through the add-on. TransformByFreeCad lists the drawing's
 * elements, passes each through TransformFreeCadElement, and collects only those it changed. It
 * writes them back in one update call, and only when the run was not aborted. An automation error
 * while listing or writing marks the report lost. The connection is closed at the end only when
 * this call opened it.
 */
#include "cadtransform/FreeCadWalk.h"

#include <numbers>

#include "cadlink/Automation.h"
#include "cadlink/CadLink.h"
#include "drawing/LocalSimilarity.h"

namespace velmora::cadtransform {

namespace {

using Kind = cadlink::FreeCadElement::Kind;

// Turns the local rotation into degrees: 0.01 rad × 57.2958 ≈ 0.573°.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

bool IsRigid(Kind kind) {
  return kind == Kind::Text || kind == Kind::Block || kind == Kind::Circle || kind == Kind::Arc;
}

}  // namespace

bool TransformFreeCadElement(cadlink::FreeCadElement& e, PointTransform& transform,
                             const DrawingTransformOptions& options,
                             DrawingTransformReport& report) {
  // Without a whole first triple there is no position, so the element returns false without being
  // counted in the report.
  if (e.points.size() < 3) return false;
  if (!IsRigid(e.kind)) {
    int moved = 0, left = 0;
    // Points come in triples, and only the first two values of each are transformed. A trailing
    // incomplete triple is skipped: with 7 values, triples start at 0 and 3, and the seventh value
    // stays.
    for (size_t i = 0; i + 2 < e.points.size(); i += 3) {
      // The transformation takes (northing, easting): FreeCAD's (y, x).
      const TransformedPoint t = transform.Transform(e.points[i + 1], e.points[i]);
      if (!t.ok) {
        ++left;
        continue;
      }
      e.points[i] = t.y;
      e.points[i + 1] = t.x;
      ++moved;
    }
    report.pointsLeft += left;
    // Each refused vertex counts in pointsLeft. The element counts once in entitiesLeft only when
    // no vertex moved; an element moved in part still returns true.
    if (moved == 0) ++report.entitiesLeft;
    return moved > 0;
  }
  // A rigid element is moved by the similarity measured at its first position.
  const LocalSimilarity local = MeasureLocalSimilarity(transform, e.points[0], e.points[1]);
  if (!local.ok) {
    ++report.pointsLeft;
    ++report.entitiesLeft;
    return false;
  }
  const double turn = local.rotation * kDegreesPerRadian;
  e.points.resize(3);  // the position (an arc's ends follow from its angles)
  // The third value of the first triple is kept as it was.
  e.points[0] = local.x;
  e.points[1] = local.y;
  switch (e.kind) {
    case Kind::Text:
      // With the option set, a text at exactly 0 keeps 0; any other angle turns.
      if (!(options.noRotateUnrotatedText && e.angle == 0)) e.angle += turn;
      break;
    case Kind::Block:
      if (!(options.noRotateUnrotatedSymbol && e.angle == 0)) e.angle += turn;
      if (!options.noScaleSymbol) e.scale *= local.scale;
      break;
    case Kind::Arc:
      e.startAngle += turn;
      e.endAngle += turn;
      // An arc also turns its general angle and scales its radius, like a circle.
      [[fallthrough]];
    default:  // circles
      e.angle += turn;
      e.radius *= local.scale;
      break;
  }
  return true;
}

DrawingTransformReport TransformByFreeCad(DrawingTransformContext& context) {
  DrawingTransformReport report;
  cadlink::CadLink& link = context.link;
  const bool opened = link.OpenCadConnection();
  if (link.connectionOpen && link.doc.IsObject()) {
    try {
      std::vector<cadlink::FreeCadElement> elements =
          cadlink::ListFreeCadElements(context.automation, link.doc);
      report.started = true;
      std::vector<cadlink::FreeCadElement> changed;
      for (cadlink::FreeCadElement& element : elements) {
        // Abort is tested before every element. Since the update runs only afterwards, stopping
        // writes nothing.
        if (context.aborted && context.aborted()) {
          report.aborted = true;
          break;
        }
        ++report.entities;
        if (TransformFreeCadElement(element, context.transform, context.options, report))
          changed.push_back(element);
      }
      // All or nothing: an aborted run leaves the drawing as it was.
      if (!report.aborted && !changed.empty()) {
        cadlink::UpdateFreeCadElements(context.automation, link.doc, changed);
        report.changed = static_cast<int>(changed.size());
      }
    } catch (const cadlink::AutomationError&) {
      // Thrown by listing or writing; when thrown before the update finishes, changed stays 0.
      report.lost = true;
    }
  }
  if (opened) link.CloseCadConnection();
  return report;
}

}  // namespace velmora::cadtransform
