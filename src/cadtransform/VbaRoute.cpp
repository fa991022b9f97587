// The VBA route (AutoCAD family): a request file and the CAD-link project's
// macro "ThisDrawing.Transform", which walks the drawing itself and calls the
// program's point service for every point.
#include <QFile>

#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/LispOnlyLink.h"
#include "cadtransform/DrawingTransform.h"
#include "common/ExchangeFolder.h"
#include "common/FileHelpers.h"

namespace velmora::cadtransform {
namespace {

constexpr const char* kRequestFile = "Kadrix_in.tmp";
constexpr const char* kTransformMacro = "ThisDrawing.Transform";

std::string Flag(bool on) { return on ? "1" : "0"; }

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
    report.started = link.Exchange().RunVbaMacro(QString::fromLatin1(kTransformMacro)) > 0;
    QFile::remove(QString::fromStdString(request));
  }
  if (opened) link.CloseCadConnection();
  return report;
}

}  // namespace velmora::cadtransform
