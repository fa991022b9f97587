// Nanoseconds per point of TransformBySystems in each engine mode, on the
// shipped catalogue: 1 "2000/7" -> "1992" (built-in only), 2 "ETRS89 / UTM 34N"
// -> "WGS 84" (PROJ only), 3 "1965/3" -> "ETRS89 / UTM 34N" (built-in chain to
// 1992, then PROJ), 4 "ETRS89 / UTM 34N" -> "2000/7" (PROJ to 1992, then the
// chain). Preparation is outside the timed loop.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/UserDialogs.h"
#include "systems/Catalogue.h"
#include "systems/Engine.h"

namespace {

constexpr int kPointsPerIteration = 1024;
constexpr int kGridSide = 32;

// Shows nothing: a benchmark has no one to answer.
class SilentDialogs : public velmora::UserDialogs {
 public:
  void ShowInformation(const std::string&, const std::string&) override {}
  void ShowWarning(const std::string&, const std::string&) override {}
  void ShowError(const std::string&, const std::string&) override {}
  velmora::DialogAnswer AskYesNo(const std::string&, const std::string&,
                                 velmora::MessageIcon) override {
    return velmora::DialogAnswer::No;
  }
  velmora::DialogAnswer AskYesCancel(const std::string&, const std::string&,
                                     velmora::MessageIcon) override {
    return velmora::DialogAnswer::Cancel;
  }
  velmora::DialogAnswer AskYesNoCancel(const std::string&, const std::string&,
                                       velmora::MessageIcon) override {
    return velmora::DialogAnswer::Cancel;
  }
};

struct Point {
  double x;
  double y;
};

// A grid over the middle half of the source system's catalogue extent.
std::vector<Point> ExtentPoints(velmora::Catalogue& catalogue, const std::string& name) {
  const velmora::SystemExtent e = catalogue.GetSystemExtent(name);
  const double x0 = e.xmin + (e.xmax - e.xmin) / 4, dx = (e.xmax - e.xmin) / 2;
  const double y0 = e.ymin + (e.ymax - e.ymin) / 4, dy = (e.ymax - e.ymin) / 2;
  std::vector<Point> points;
  for (int i = 0; i < kPointsPerIteration; ++i) {
    points.push_back({x0 + dx * (i % kGridSide) / (kGridSide - 1),
                      y0 + dy * (i / kGridSide) / (kGridSide - 1)});
  }
  return points;
}

void Engine(benchmark::State& state, const char* source, const char* target) {
  SilentDialogs dialogs;
  velmora::Catalogue catalogue(&dialogs);
  catalogue.UseCatalogueFile(std::string(VELMORA_SOURCE_DATA) + "/proj.txt");
  velmora::CorrectionTableSet corrections;
  velmora::TransformationEngine engine(corrections);
  if (!velmora::PrepareBetweenSystems(engine, catalogue, source, target, false)) {
    state.SkipWithError("preparation failed");
    return;
  }
  const std::vector<Point> points = ExtentPoints(catalogue, source);
  for (auto _ : state) {
    for (const Point& p : points) {
      double x = p.x, y = p.y;
      benchmark::DoNotOptimize(engine.TransformBySystems(x, y));
      benchmark::DoNotOptimize(x);
      benchmark::DoNotOptimize(y);
    }
  }
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPointsPerIteration,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(Engine, mode1_builtin, "2000/7", "1992");
BENCHMARK_CAPTURE(Engine, mode2_proj, "ETRS89 / UTM 34N", "WGS 84");
BENCHMARK_CAPTURE(Engine, mode3_builtin_to_proj, "1965/3", "ETRS89 / UTM 34N");
BENCHMARK_CAPTURE(Engine, mode4_proj_to_builtin, "ETRS89 / UTM 34N", "2000/7");

}  // namespace

BENCHMARK_MAIN();
