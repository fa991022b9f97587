// The point database with 1,000,000 points: loading a text list through the
// shipped libvistrelpnt.so (found beside this program), finding a point by
// number (typing into the control-point table) and the nearest point (a click
// in the drawing). Goal: the load under 1 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "pointdb/PointDatabaseLink.h"
#include "pointdb/PointLibrary.h"
#include "pointdb/TCoordTable.h"

namespace {

// The load only counts as successful when exactly this many points come back, because Attach
// compares the loaded count with it.
constexpr int kPoints = 1'000'000;
constexpr double kNorthStart = 5'700'000;
constexpr double kEastStart = 7'450'000;
constexpr double kExtent = 50'000;  // a square of 50 km

const std::string& SurveyFile() {
  // Runs once per process and rewrites the file in the temporary folder. The fixed seed 15 gives
  // the same points on every run.
  static const std::string path = [] {
    const auto file = std::filesystem::temp_directory_path() / "velmora-bench-points.txt";
    std::ofstream out(file);
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> offset(0, kExtent);
    char line[128];
    for (int i = 0; i < kPoints; ++i) {
      // Each line holds a number P0 to P999999, north and east inside the 50 km square, a height
      // from 200.00 to 250.00 (offset divided by 1000) and a code K0 to K49, for example "P3 … …
      // 2xx.xx K3".
      std::snprintf(line, sizeof line, "P%d %.3f %.3f %.2f K%d\n", i, kNorthStart + offset(random),
                    kEastStart + offset(random), 200 + offset(random) / 1000, i % 50);
      out << line;
    }
    return file.string();
  }();
  return path;
}

std::unique_ptr<velmora::TCoordTable> Attach(benchmark::State& state) {
  std::unique_ptr<velmora::TCoordTable> link;
  // The step result and the table's point count must both pass, otherwise the benchmark is marked
  // skipped. The table is returned either way.
  const auto step = velmora::AttachPointDatabase(link, SurveyFile());
  if (!step || link->Points().size() != kPoints) state.SkipWithError("no points loaded");
  return link;
}

void LoadMillionPoints(benchmark::State& state) {
  if (velmora::LocatePointLibrary().empty()) {
    state.SkipWithError("libvistrelpnt.so is not beside the benchmark");
    return;
  }
  // Writes the file before the loop, so the first timed iteration does not include generating it.
  SurveyFile();
  // Every iteration loads the whole file again. The returned table is destroyed at the end of the
  // statement, so its teardown is timed too.
  for (auto _ : state) benchmark::DoNotOptimize(Attach(state));
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(LoadMillionPoints)->Unit(benchmark::kMillisecond);

void FindPointByNumber(benchmark::State& state) {
  const auto link = Attach(state);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(link->FindPoint("P" + std::to_string(i)));
    // 7919 shares no factor with 1,000,000, which is 2^6·5^6, so i visits every number before
    // repeating (0, 7919, 15838, …) and the lookups spread over the whole table.
    i = (i + 7919) % kPoints;
  }
}
BENCHMARK(FindPointByNumber);

void FindNearestPoint(benchmark::State& state) {
  const auto link = Attach(state);
  std::mt19937_64 random(16);
  std::uniform_real_distribution<double> offset(0, kExtent);
  for (auto _ : state)
    benchmark::DoNotOptimize(link->FindNearestPoint(state.range(0) != 0, kNorthStart + offset(random),
                                                    kEastStart + offset(random)));
}
BENCHMARK(FindNearestPoint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
