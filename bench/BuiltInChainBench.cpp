// Nanoseconds per point of the built-in chain beside PROJ's proj_trans for the
// same two operations: "2000/7" -> "1992" (one frame) and "2000/7" ->
// "1942/21" (frame shift through geocentric coordinates). PROJ uses the
// catalogue's definitions, as the engine does for non-built-in systems.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <string>
#include <vector>

#include "systems/BuiltInSystems.h"
#include "systems/Catalogue.h"

namespace {

using velmora::BuiltInParameters;

constexpr int kPointsPerIteration = 1024;

struct Point {
  double x;
  double y;
};

// Points spread over the 2000/7 zone (X northing, Y easting).
std::vector<Point> ZonePoints() {
  std::vector<Point> points;
  for (int i = 0; i < kPointsPerIteration; ++i) {
    points.push_back({5420000.0 + 670000.0 * (i % 32) / 31, 7385000.0 + 230000.0 * (i / 32) / 31});
  }
  return points;
}

// CPU time per point, shown with its SI prefix ("250n" = 250 ns).
void CountPoints(benchmark::State& state) {
  state.counters["per_point"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPointsPerIteration,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BuiltIn(benchmark::State& state, const char* targetName) {
  BuiltInParameters source, target;
  if (!velmora::LoadBuiltInSystem("2000/7", false, source) ||
      !velmora::LoadBuiltInSystem(targetName, false, target)) {
    state.SkipWithError("unknown built-in system");
    return;
  }
  const std::vector<Point> points = ZonePoints();
  for (auto _ : state) {
    for (const Point& p : points) {
      double x = p.x, y = p.y;
      velmora::BuiltInChain(source, target, x, y);
      benchmark::DoNotOptimize(x);
      benchmark::DoNotOptimize(y);
    }
  }
  CountPoints(state);
}

void Proj(benchmark::State& state, const char* targetName) {
  velmora::Catalogue catalogue;
  catalogue.UseCatalogueFile(VELMORA_SOURCE_DATA "/proj.txt");
  const auto definitions = catalogue.ReadSystemDefinitions("2000/7", targetName);
  PJ_CONTEXT* context = proj_context_create();
  PJ* op = proj_create_crs_to_crs(context, (definitions.sourceDefinition + " +type=crs").c_str(),
                                  (definitions.targetDefinition + " +type=crs").c_str(), nullptr);
  if (!op) {
    state.SkipWithError("PROJ rejected the catalogue definitions");
    proj_context_destroy(context);
    return;
  }
  const std::vector<Point> points = ZonePoints();
  for (auto _ : state) {
    for (const Point& p : points) {
      const PJ_COORD out = proj_trans(op, PJ_FWD, proj_coord(p.y, p.x, 0, 0));
      benchmark::DoNotOptimize(out);
    }
  }
  CountPoints(state);
  proj_destroy(op);
  proj_context_destroy(context);
}

BENCHMARK_CAPTURE(BuiltIn, 2000_7_to_1992, "1992");
BENCHMARK_CAPTURE(Proj, 2000_7_to_1992, "1992");
BENCHMARK_CAPTURE(BuiltIn, 2000_7_to_1942_21, "1942/21");
BENCHMARK_CAPTURE(Proj, 2000_7_to_1942_21, "1942/21");

}  // namespace

BENCHMARK_MAIN();
