/*
 * Prepares and applies one transformation for the main window, either between two catalogue
 * systems through the engine or through a control-point fit. PrepareTransformation resets first
 * and sets prepared_ only once a preparation succeeds. TransformPoint then uses the session's live
 * engine and fit, while Freeze copies them into a FrozenTransformation that no longer depends on
 * the session. Both go through TransformWith, which turns a failure or a std::exception into a
 * failed point. Messages from fitting or engine preparation are shown through the dialogs before
 * success is judged.
 */
#include "session/TransformationSession.h"

#include <cmath>
#include <exception>

#include "common/Numbers.h"
#include "common/UserDialogs.h"
#include "session/TransformationSummary.h"
#include "systems/Catalogue.h"
#include "systems/Engine.h"
#include "systems/SystemDefinition.h"

namespace velmora {
namespace {

TransformedPoint Failed() { return TransformedPoint{0, 0, false}; }

ExtentWindow WindowOf(const SystemExtent& extent) {
  return ExtentWindow{extent.xmin, extent.ymin, extent.xmax, extent.ymax};
}

// A box from 0 to 100 with margin 5 becomes -5 to 105 on both axes.
ExtentWindow Widened(const ExtentWindow& box, double margin) {
  return ExtentWindow{box.xmin - margin, box.ymin - margin, box.xmax + margin, box.ymax + margin};
}

// One point through the engine or the control-point fit; never shows anything.
TransformedPoint TransformWith(int kind, TransformationEngine* engine,
                               const ControlPointTransformation* controlPoints, double X,
                               double Y) {
  try {
    // Codes 1 to 5 use the fit; any other code goes to the engine.
    if (IsControlPointKind(kind)) {
      if (!controlPoints) return Failed();
      const TransformedPoint result = controlPoints->ApplyFit(X, Y);
      // Infinite or NaN coordinates count as a failure even when the fit reports success.
      if (!result.ok || !std::isfinite(result.x) || !std::isfinite(result.y)) return Failed();
      return result;
    }
    // The engine works on copies, so X and Y are not touched when it fails.
    double x = X, y = Y;
    if (!engine || !engine->TransformBySystems(x, y)) return Failed();
    return TransformedPoint{x, y, true};
  } catch (const std::exception&) {
    return Failed();
  }
}

// A prepared transformation that owns everything it uses.
class FrozenTransformation : public PointTransform {
 public:
  // Exactly one of engine and controlPoints is filled, depending on the kind, and the object owns
  // it.
  FrozenTransformation(int kind, ExtentWindow window, ExtentWindow targetArea, bool degrees,
                       std::unique_ptr<TransformationEngine> engine,
                       std::unique_ptr<ControlPointTransformation> controlPoints)
      : kind_(kind),
        window_(window),
        targetArea_(targetArea),
        degrees_(degrees),
        engine_(std::move(engine)),
        controlPoints_(std::move(controlPoints)) {}

  ExtentWindow Window() const override { return window_; }
  ExtentWindow TargetArea() const override { return targetArea_; }
  bool ResultInDegrees() const override { return degrees_; }
  TransformedPoint Transform(double x, double y) override {
    return TransformWith(kind_, engine_.get(), controlPoints_.get(), x, y);
  }

 private:
  int kind_;
  ExtentWindow window_;
  ExtentWindow targetArea_;
  bool degrees_;
  std::unique_ptr<TransformationEngine> engine_;
  std::unique_ptr<ControlPointTransformation> controlPoints_;
};

}  // namespace

TransformationSession::TransformationSession(TransformationEngine& engine, Catalogue& catalogue,
                                             UserDialogs& dialogs)
    : engine_(&engine), catalogue_(&catalogue), dialogs_(&dialogs) {}

void TransformationSession::Reset() {
  prepared_ = false;
  resultInDegrees_ = false;
  window_ = ExtentWindow{};
  targetArea_ = ExtentWindow{};
  summary_.clear();
}

bool TransformationSession::PrepareTransformation(const TransformationSettings& settings) {
  // Resetting first means a failed preparation leaves prepared_ false and no summary. kind_ is
  // stored even when it is invalid.
  Reset();
  kind_ = settings.kind;
  if (!IsValidKind(settings.kind)) return false;

  if (IsControlPointKind(settings.kind)) {
    if (!controlPoints_) return false;
    const StepResult fit = controlPoints_->FitControlPoints(settings.kind, settings.hausbrandt);
    ShowMessages(*dialogs_, fit.messages);
    if (!fit.ok) return false;
    // The source window is the fit's bounds widened by kControlPointWindowMargin. targetArea_
    // stays empty and resultInDegrees_ stays false from Reset.
    window_ = Widened(controlPoints_->SourceBounds(), kControlPointWindowMargin);
    summary_ = controlPoints_->FitSummary();
    prepared_ = true;
    return true;
  }

  // One reading of the catalogue answers every question of this preparation.
  const CatalogueSnapshot catalogue = catalogue_->ReadSnapshot();
  const ResolvedSystems systems =
      ResolveSystems(catalogue, settings.sourceName, settings.targetName);
  // The extents are taken before the engine is prepared, so they are set even when preparation
  // fails.
  window_ = WindowOf(systems.source.extent);
  targetArea_ = WindowOf(systems.target.extent);
  const StepResult engine = engine_->Prepare(systems, settings.globalCorrections);
  ShowMessages(*dialogs_, engine.messages);
  if (!engine.ok) {
    // Shown after the engine's own messages.
    dialogs_->ShowError(kInvalidSystemsText);
    return false;
  }
  // Degrees when PROJ reports the target as a geographic system, known as
  // soon as the systems are prepared.
  resultInDegrees_ = engine_->ResultIsGeographic();
  summary_ = SystemsSummary(settings.sourceName, settings.targetName, settings.globalCorrections);
  prepared_ = true;
  return true;
}

TransformedPoint TransformationSession::TransformPoint(double X, double Y) {
  if (!prepared_) return Failed();
  // Uses the live engine and fit, so a later refit or preparation changes what this returns.
  return TransformWith(kind_, engine_, controlPoints_, X, Y);
}

std::unique_ptr<PointTransform> TransformationSession::Freeze() const {
  if (!prepared_) return nullptr;
  std::unique_ptr<TransformationEngine> engine;
  std::unique_ptr<ControlPointTransformation> controlPoints;
  if (IsControlPointKind(kind_)) {
    if (!controlPoints_) return nullptr;
    // For TableControlPoints this copy is a FrozenFit holding the parameters fitted so far.
    controlPoints = controlPoints_->Copy();
  } else {
    engine = engine_->Copy();
    // A copy that is not prepared gives no frozen transformation.
    if (engine->Mode() == EngineMode::NotPrepared) return nullptr;
  }
  return std::make_unique<FrozenTransformation>(kind_, window_, targetArea_, resultInDegrees_,
                                                std::move(engine), std::move(controlPoints));
}

std::string TransformationSession::FormatResult(double value) const {
  return FormatFixed(ResultDecimals(), value);
}

}  // namespace velmora
