#include "session/TransformationSession.h"

#include <cmath>
#include <exception>

#include "common/Numbers.h"
#include "common/UserDialogs.h"
#include "session/TransformationSummary.h"
#include "systems/Catalogue.h"
#include "systems/Engine.h"

namespace velmora {
namespace {

TransformedPoint Failed() { return TransformedPoint{0, 0, false}; }

}  // namespace

TransformationSession::TransformationSession(TransformationEngine& engine, Catalogue& catalogue,
                                             UserDialogs& dialogs)
    : engine_(&engine), catalogue_(&catalogue), dialogs_(&dialogs) {}

void TransformationSession::Reset() {
  prepared_ = false;
  resultInDegrees_ = false;
  window_ = ExtentWindow{};
  summary_.clear();
}

bool TransformationSession::PrepareTransformation(const TransformationSettings& settings) {
  Reset();
  kind_ = settings.kind;
  if (!IsValidKind(settings.kind)) return false;

  if (IsControlPointKind(settings.kind)) {
    if (!controlPoints_) return false;
    double X = 0, Y = 0;
    controlPoints_->FirstControlPoint(X, Y);
    window_ = ExtentWindow{X - kControlPointWindowMargin, Y - kControlPointWindowMargin,
                           X + kControlPointWindowMargin, Y + kControlPointWindowMargin};
    if (!controlPoints_->FitControlPoints(settings.kind, settings.hausbrandt, *dialogs_)) {
      return false;
    }
    summary_ = controlPoints_->FitSummary();
    prepared_ = true;
    return true;
  }

  const SystemExtent extent = catalogue_->GetSystemExtent(settings.sourceName);
  window_ = ExtentWindow{extent.xmin, extent.ymin, extent.xmax, extent.ymax};
  if (!engine_->PrepareSystems(settings.sourceName, settings.targetName,
                               settings.globalCorrections)) {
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
  try {
    if (IsControlPointKind(kind_)) {
      if (!controlPoints_) return Failed();
      const TransformedPoint result = controlPoints_->ApplyFit(X, Y);
      if (!result.ok || !std::isfinite(result.x) || !std::isfinite(result.y)) return Failed();
      return result;
    }
    double x = X, y = Y;
    if (!engine_->TransformBySystems(x, y)) return Failed();
    return TransformedPoint{x, y, true};
  } catch (const std::exception&) {
    return Failed();
  }
}

std::string TransformationSession::FormatResult(double value) const {
  return FormatFixed(ResultDecimals(), value);
}

TransformationSession& ProgramSession(UserDialogs& dialogs) {
  static TransformationSession session(ProgramEngine(dialogs), ProgramCatalogue(), dialogs);
  session.SetDialogs(dialogs);
  return session;
}

}  // namespace velmora
