// Transforms one text or DXF file between two built-in systems, the way the
// batch run does, and prints the counts. Used by bench/files_bench.sh.
//   velmora-files-bench <text|dxf> <source system> <target system> <input> <output>
// The target "identity" leaves every point where it is (with the source's
// window): it times the file handling alone.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/PointTransform.h"
#include "files/DxfFile.h"
#include "files/TextFile.h"
#include "systems/BuiltInSystems.h"

namespace {

using namespace velmora;

// Catalogue extents (Xmin, Ymin, Xmax, Ymax) of the source systems the benchmark uses.
struct NamedWindow {
  const char* name;
  ExtentWindow window;
};
constexpr NamedWindow kWindows[] = {
    {"2000/7", {5418000, 7382000, 6097000, 7618000}},
    {"1992", {114000, 136000, 805000, 885000}},
};

class BuiltInTransform : public PointTransform {
 public:
  BuiltInParameters source, target;
  ExtentWindow window;
  ExtentWindow Window() const override { return window; }
  bool ResultInDegrees() const override { return false; }
  bool identity = false;
  TransformedPoint Transform(double x, double y) override {
    if (!identity) BuiltInChain(source, target, x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) return {};
    return {x, y, true};
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <text|dxf> <source system> <target system> <input> <output>\n", argv[0]);
    return 2;
  }
  BuiltInTransform transform;
  transform.identity = std::strcmp(argv[3], "identity") == 0;
  if (!LoadBuiltInSystem(argv[2], false, transform.source) ||
      (!transform.identity && !LoadBuiltInSystem(argv[3], false, transform.target))) {
    std::fprintf(stderr, "unknown built-in system\n");
    return 2;
  }
  for (const NamedWindow& w : kWindows) {
    if (std::strcmp(w.name, argv[2]) == 0) transform.window = w.window;
  }
  const bool dxf = std::strcmp(argv[1], "dxf") == 0;
  const FileTransformResult result = dxf ? TransformDxfFile(argv[4], argv[5], transform)
                                         : TransformTextFile(argv[4], argv[5], transform);
  if (!result.ok) {
    std::fprintf(stderr, "%s\n", result.error.c_str());
    return 1;
  }
  std::printf("%llu points transformed, %llu left\n", static_cast<unsigned long long>(result.pointsTransformed),
              static_cast<unsigned long long>(result.pointsLeft));
  return 0;
}
