// The MicroStation BASIC route: the macro's analysis run writes every
// element's coordinates to a file, the program transforms them into a second
// file, and the macro's transformation run applies it. With the global origin
// option the result is shifted and the design file's origin set. The abort
// test is asked once, between the two runs; a macro that could not be run
// asks whether MicroStation is still there.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <fstream>

#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
#include "cadlink/LongCalls.h"
#include "cadtransform/BasicRouteMacro.h"
#include "cadtransform/DrawingTransform.h"
#include "cadtransform/ProgramAnswers.h"
#include "cadtransform/RasterAttachments.h"
#include "common/FileHelpers.h"
#include "common/Numbers.h"
#include "common/TempFiles.h"
#include "drawing/AnalysisFile.h"

namespace velmora::cadtransform {
namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "go=X,Y" from the page's two fields, each "," a decimal point.
QString GlobalOriginKeyin(const DrawingTransformOptions& options) {
  return QStringLiteral("go=") + QString::fromStdString(ReplaceAll(options.globalOriginXText, ",", ".")) +
         QLatin1Char(',') + QString::fromStdString(ReplaceAll(options.globalOriginYText, ",", "."));
}

// One of the two macros. It runs for as long as the drawing is large: its
// key-in, or its completion marker, is waited for up to the link settings'
// macro run time, and beyond it while the analysis file grows.
int RunMacro(DrawingTransformContext& context, const QStringList& macro, const std::string& analysis) {
  cadlink::CadExchange& exchange = context.link.Exchange();
  const int limit = cadlink::MacroRunSeconds();
  const int markerSeconds = exchange.times.macroSeconds;
  exchange.times.macroSeconds = std::max(markerSeconds, limit);
  const cadlink::WorkSign within = cadlink::WorkingFor(limit);
  const cadlink::WorkSign growing = cadlink::WhileChanging([analysis] {
    return static_cast<qint64>(QFileInfo(QString::fromStdString(analysis)).size());
  });
  int ran = cadlink::kFailed;
  {
    const cadlink::LongCall longCall(context.automation, [within, growing] { return growing() || within(); });
    ran = exchange.RunBasicMacro(macro, true);
  }
  exchange.times.macroSeconds = markerSeconds;
  return ran;
}

}  // namespace

DrawingTransformReport TransformByBasic(DrawingTransformContext& context) {
  DrawingTransformReport report;
  cadlink::CadLink& link = context.link;
  cadlink::CadExchange& exchange = link.Exchange();
  const bool opened = link.OpenCadConnection();
  const std::string analysis = MakeTempFileName(), transformation = MakeTempFileName();
  RunMacro(context, BasicTransformMacro(BasicMacroMode::Analysis, QString::fromStdString(analysis), context.options),
           analysis);
  if (!QFile::exists(QString::fromStdString(analysis))) {
    report.lost = !CadProgramAnswers(link, context.automation);
    if (opened) link.CloseCadConnection();
    return report;
  }
  report.started = true;
  // The analysis changed nothing: a run stopped now leaves the drawing as it was.
  if (context.aborted && context.aborted()) {
    report.aborted = true;
    QFile::remove(QString::fromStdString(analysis));
    if (opened) link.CloseCadConnection();
    return report;
  }
  const TransformationFile file = TransformAnalysis(ReadLines(analysis), context.transform, context.options);
  std::string text;
  for (const std::string& line : file.lines) text += line + "\n";
  if (WriteTextFile(text, transformation)) {
    const int ran = RunMacro(
        context, BasicTransformMacro(BasicMacroMode::Transformation, QString::fromStdString(transformation), context.options),
        analysis);
    report.lost = ran < 1 && !CadProgramAnswers(link, context.automation);
    report.changed = file.points - file.pointsLeft;
    report.pointsLeft = file.pointsLeft;
  }
  QFile::remove(QString::fromStdString(analysis));
  QFile::remove(QString::fromStdString(transformation));
  if (report.lost) {
    if (opened) link.CloseCadConnection();
    return report;
  }
  // MicroStation V8's raster attachments follow their georeference, not the macro.
  if (link.platform == 2 && context.options.processImages) {
    const RasterRun rasters = RegeoreferenceRasters(context, file.offX, file.offY);
    report.changed += rasters.moved;
    report.entitiesLeft += rasters.left;
  }
  if (context.options.setGlobalOrigin) exchange.SendCadCommand(GlobalOriginKeyin(context.options), true);
  if (opened) link.CloseCadConnection();
  return report;
}

}  // namespace velmora::cadtransform
