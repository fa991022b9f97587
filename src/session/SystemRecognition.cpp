/*
 * Takes the first point from a DXF or text file, choosing the reader by extension regardless of
 * case. It asks the catalogue which system contains that point. The result then tells apart three
 * outcomes: no system found, a system found but missing from ListSystemNames, and a listed system.
 */
#include "session/SystemRecognition.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "files/DxfFile.h"
#include "files/TextFile.h"
#include "systems/Catalogue.h"

namespace velmora {
namespace {

// Both coordinates start with this value; a sample is found only when both
// differ from it.
constexpr double kNoSample = 1e20;
constexpr std::string_view kDxfExtension = ".DXF";

std::string UpperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::optional<PlanePoint> SamplePointFromFile(const std::filesystem::path& path) {
  // Starting at kNoSample means that a found point with either coordinate equal to 1e20 is also
  // treated as no sample.
  PlanePoint point{kNoSample, kNoSample};
  const std::optional<PlanePoint> found =
      UpperCased(path.extension().string()) == kDxfExtension
          ? FindFirstPointInDxfFile(path)
          : FindFirstPairInTextFile(path, ExtentWindow{});
  if (found) point = *found;
  if (point.x == kNoSample || point.y == kNoSample) return std::nullopt;
  return point;
}

SystemRecognition RecognizeSystemAt(Catalogue& catalogue, const PlanePoint& sample) {
  SystemRecognition result;
  result.sample = sample;
  result.systemName = catalogue.FindSystemAt(sample.x, sample.y);
  if (result.systemName.empty()) {
    result.outcome = RecognitionOutcome::NotRecognised;
    return result;
  }
  const std::vector<std::string> listed = catalogue.ListSystemNames();
  // A system found by FindSystemAt but absent from ListSystemNames is reported as NotListed rather
  // than Recognised.
  result.outcome = std::find(listed.begin(), listed.end(), result.systemName) == listed.end()
                       ? RecognitionOutcome::NotListed
                       : RecognitionOutcome::Recognised;
  return result;
}

SystemRecognition RecognizeSystemFromFile(Catalogue& catalogue, const std::filesystem::path& file) {
  const std::optional<PlanePoint> sample = SamplePointFromFile(file);
  // Without a sample, the default-constructed SystemRecognition is returned.
  if (!sample) return {};
  return RecognizeSystemAt(catalogue, *sample);
}

}  // namespace velmora
