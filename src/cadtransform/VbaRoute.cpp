// The VBA route (AutoCAD family): a request file and the CAD-link project's
// macro "ThisDrawing.Transform", which walks the drawing itself and calls the
// program's point service for every point. The program learns what happened
// from its point service (points answered and refused), the abort flag and
// whether the CAD program still answers.
#include <QFile>

#include "cadlink/Automation.h"
#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/LispOnlyLink.h"
#include "cadlink/LongCalls.h"
#include "cadtransform/DrawingTransform.h"
#include "common/ExchangeFolder.h"
#include "common/FileHelpers.h"

namespace velmora::cadtransform {
namespace {

constexpr const char* kRequestFile = "Kadrix_in.tmp";
constexpr const char* kTransformMacro = "ThisDrawing.Transform";

std::string Flag(bool on) { return on ? "1" : "0"; }

// After a macro call that failed: true when the CAD program is gone rather
// than the macro refused.
bool CadProgramGone(DrawingTransformContext& context) {
  const cadlink::CadLink& link = context.link;
  if (link.app.IsEmpty()) return !link.connectionOpen;
  try {
    context.automation.Get(link.app, QStringLiteral("Name"));
    return false;
  } catch (const cadlink::AutomationError& e) {
    using cadlink::LinkError;
    // BadRef: the connection closed under the macro call and took its objects.
    return e.code() == LinkError::Unreachable || e.code() == LinkError::Closed ||
           e.code() == LinkError::TimedOut || e.code() == LinkError::Protocol ||
           e.code() == LinkError::BadRef;
  }
}

ServedPointCounts Served(const DrawingTransformContext& context) {
  return context.servedPoints ? context.servedPoints() : ServedPointCounts{};
}

// The macro is working while the point service keeps counting the points it
// asks for; without the service's counts, for the link settings' macro run time.
cadlink::WorkSign MacroAtWork(const DrawingTransformContext& context) {
  if (!context.servedPoints) return cadlink::WorkingFor(cadlink::MacroRunSeconds());
  return cadlink::WhileChanging([&context] {
    const ServedPointCounts served = Served(context);
    return static_cast<qint64>(served.transformed) + served.refused;
  });
}

}  // namespace

std::string VbaTransformRequest(const DrawingTransformContext& context) {
  const DrawingTransformOptions& o = context.options;
  return "Transform\n" + std::to_string(context.windowHandle) + "\n" + AbortFlagPath().toStdString() + "\n" +
         Flag(o.processXrefs) + "\n" + Flag(o.processImages) + "\n" + Flag(o.noRotateUnrotatedText) + "\n" +
         Flag(o.noRotateUnrotatedSymbol) + "\n" + Flag(o.noScaleSymbol) + "\n";
}

DrawingTransformReport TransformByVba(DrawingTransformContext& context) {
  DrawingTransformReport report;
  cadlink::CadLink& link = context.link;
  report.refusal = cadlink::RefuseForLispOnly(link, cadlink::LinkRoute::VbaMacro);
  if (!report.refusal.isEmpty()) return report;
  const bool opened = link.OpenCadConnection();
  link.AttachAutomationObjects();
  const std::string request = ExchangeFilePath(kRequestFile);
  if (link.settings.useAxAuto && !request.empty() && WriteTextFile(VbaTransformRequest(context), request)) {
    const ServedPointCounts before = Served(context);
    {
      // The macro answers once the whole drawing is done; meanwhile it asks
      // the point service for every point it writes.
      cadlink::LongCall longCall(context.automation, MacroAtWork(context));
      report.started = link.Exchange().RunVbaMacro(QString::fromLatin1(kTransformMacro)) > 0;
    }
    QFile::remove(QString::fromStdString(request));
    const ServedPointCounts after = Served(context);
    // The macro writes each point it was given: a drawing without answered
    // points is as it was.
    report.changed = after.transformed - before.transformed;
    report.pointsLeft = after.refused - before.refused;
    if (!report.started) report.lost = CadProgramGone(context);
    else report.aborted = context.aborted && context.aborted();
  }
  if (opened) link.CloseCadConnection();
  return report;
}

}  // namespace velmora::cadtransform
