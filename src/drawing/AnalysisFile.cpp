/*
 * Runs each point line of an analysis listing through a PointTransform and rebuilds the listing:
 * every tidied line after the first is copied, followed by the point with six decimals, or, for
 * any other line, by the rotation and scale measured at the last point with eight decimals. The
 * first line only gives the origin: with setGlobalOrigin its fields 1 and 2 less the requested
 * origin become offsets added to every transformed point.
 */
#include "drawing/AnalysisFile.h"

#include "common/Fields.h"
#include "common/Numbers.h"
#include "drawing/LocalSimilarity.h"

namespace velmora {
namespace {

// Decimals of coordinates, and of rotations and scales.
constexpr int kCoordinateDecimals = 6;
constexpr int kFactorDecimals = 8;

// Doubled blanks collapsed, then trimmed.
std::string Tidy(std::string line) {
  std::string::size_type at;
  while ((at = line.find("  ")) != std::string::npos) line.erase(at, 1);
  const auto first = line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = line.find_last_not_of(" \t\r\n");
  return line.substr(first, last - first + 1);
}

double Field(const std::string& line, int n) { return static_cast<double>(ParseNumber(GetField(line, 0, n))); }

}  // namespace

TransformationFile TransformAnalysis(const std::vector<std::string>& analysis, PointTransform& transform,
                                     const DrawingTransformOptions& options) {
  TransformationFile out;
  if (analysis.empty()) return out;
  double offX = 0, offY = 0;
  if (options.setGlobalOrigin) {
    const std::string origin = Tidy(analysis.front());
    offX = Field(origin, 1) - options.globalOriginX;
    offY = Field(origin, 2) - options.globalOriginY;
  }
  out.offX = offX, out.offY = offY;
  double lastX = 0, lastY = 0;
  bool lastOk = false;
  for (std::size_t i = 1; i < analysis.size(); ++i) {
    const std::string line = Tidy(analysis[i]);
    out.lines.push_back(line);
    if (FieldCount(line, 0) == 3) {
      const double x = Field(line, 1), y = Field(line, 2);
      const std::string z = FormatFixed(kCoordinateDecimals, Field(line, 3));
      // The first coordinate goes in as the transform's second argument and comes back in t.y, so
      // output keeps the file's order, with offX on the first field.
      const TransformedPoint t = transform.Transform(y, x);
      ++out.points;
      // lastOk tells a following non-point line whether a local similarity can be measured there.
      lastX = x, lastY = y, lastOk = t.ok;
      if (!t.ok) {
        // Left where it was: the element keeps this point.
        ++out.pointsLeft;
        out.lines.push_back(FormatFixed(kCoordinateDecimals, x) + " " + FormatFixed(kCoordinateDecimals, y) + " " + z);
        continue;
      }
      out.lines.push_back(FormatFixed(kCoordinateDecimals, t.y + offX) + " " +
                          FormatFixed(kCoordinateDecimals, t.x + offY) + " " + z);
    } else {
      // The angle of the element whose point came just before.
      LocalSimilarity local;
      if (lastOk) local = MeasureLocalSimilarity(transform, lastX, lastY);
      // Rotation 0 and scale 1 are written when the last point failed or the measurement is not
      // ok.
      out.lines.push_back(FormatFixed(kFactorDecimals, local.ok ? local.rotation : 0));
      out.lines.push_back(FormatFixed(kFactorDecimals, local.ok ? local.scale : 1));
    }
  }
  return out;
}

}  // namespace velmora
