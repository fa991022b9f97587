// The MicroStation BASIC route: the macro's analysis run writes every
// element's coordinates to a file, the program transforms them into a second
// file, and the macro's transformation run applies it. With the global origin
// option the result is shifted and the design file's origin set. The abort
// test is asked once, between the two runs; a macro that could not be run
// asks whether MicroStation is still there.
#include <QFile>
#include <fstream>

#include "cadlink/CadExchange.h"
#include "cadlink/CadLink.h"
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

}  // namespace

DrawingTransformReport TransformByBasic(DrawingTransformContext& context) {
  DrawingTransformReport report;
  cadlink::CadLink& link = context.link;
  cadlink::CadExchange& exchange = link.Exchange();
  const bool opened = link.OpenCadConnection();
  const std::string analysis = MakeTempFileName(), transformation = MakeTempFileName();
  exchange.RunBasicMacro(
      BasicTransformMacro(BasicMacroMode::Analysis, QString::fromStdString(analysis), context.options), true);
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
    const int ran = exchange.RunBasicMacro(
        BasicTransformMacro(BasicMacroMode::Transformation, QString::fromStdString(transformation), context.options),
        true);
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
