// The control-point table with 30,000 rows: CSV import, each fit method over
// every row, and redrawing the TZmGrid while it scrolls (Qt offscreen). Goal:
// each step under 1 s; the view draws its cells itself (no widget per cell).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/TZmGrid.h"
#include "controlpoints/ControlPointFit.h"
#include "controlpoints/ControlPointTable.h"
#include "controlpoints/FitMethod.h"
#include "controlpoints/ZmGridModel.h"

namespace {

using velmora::FitMethod;
using velmora::ZmGridModel;

constexpr int kRows = 30'000;
constexpr double kNorthStart = 5'550'000;
constexpr double kEastStart = 7'450'000;
constexpr double kExtent = 40'000;  // a square of 40 km

// Control points of a slightly rotated, scaled and bent frame with millimetre noise.
std::string PairsCsv() {
  std::string csv = "Numer p.;Xp;Yp;Numer w.;Xw;Yw;odch. X;odch. Y;odch. XY\n";
  std::mt19937_64 random(21);
  std::uniform_real_distribution<double> offset(0, kExtent);
  std::normal_distribution<double> noise(0, 0.003);
  char line[200];
  for (int i = 0; i < kRows; ++i) {
    const double dx = offset(random), dy = offset(random);
    const double xw = 5'000 + 0.9999 * dx - 0.0002 * dy + 1e-9 * dx * dy + noise(random);
    const double yw = 6'000 + 0.0002 * dx + 0.9999 * dy + noise(random);
    std::snprintf(line, sizeof line, "%d;%.3f;%.3f;%d;%.3f;%.3f;;;\n", i, kNorthStart + dx,
                  kEastStart + dy, i, xw, yw);
    csv += line;
  }
  return csv;
}

const std::string& PairsFile() {
  static const std::string path = [] {
    const auto file = std::filesystem::temp_directory_path() / "velmora-bench-pairs.csv";
    std::ofstream(file, std::ios::binary) << PairsCsv();
    return file.string();
  }();
  return path;
}

ZmGridModel LoadedTable() {
  ZmGridModel table = velmora::MakeCalGrd();
  table.ImportCsv(PairsFile(), false, true);
  return table;
}

void BM_ImportCsv30000(benchmark::State& state) {
  const std::string& file = PairsFile();
  for (auto _ : state) {
    ZmGridModel table = velmora::MakeCalGrd();
    benchmark::DoNotOptimize(table.ImportCsv(file, false, true));
    if (table.RowCount() != kRows + 1) state.SkipWithError("rows lost");
  }
}
BENCHMARK(BM_ImportCsv30000)->Unit(benchmark::kMillisecond);

void BM_Fit30000(benchmark::State& state) {
  const auto method = static_cast<FitMethod>(state.range(0));
  ZmGridModel table = LoadedTable();
  velmora::ControlPointFit fit;
  for (auto _ : state) {
    const auto result = fit.Fit(table, method, state.range(1) != 0);
    if (!fit.IsValid()) state.SkipWithError("no fit");
    benchmark::DoNotOptimize(result);
  }
  state.SetLabel(velmora::MethodInfo(method).listText);
}
BENCHMARK(BM_Fit30000)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {0}})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

void StartApplication() {
  static int argc = 1;
  static char name[] = "ZmGridBench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication application(argc, argv);
}

// Scrolls the view a page at a time over the whole table and paints each page.
void BM_ScrollRedraw30000(benchmark::State& state) {
  StartApplication();
  ZmGridModel table = LoadedTable();
  velmora::TZmGrid grid(table);
  grid.resize(700, 400);
  grid.show();
  QApplication::processEvents();
  QScrollBar* bar = grid.verticalScrollBar();
  const int pages = 50;
  for (auto _ : state) {
    for (int i = 0; i <= pages; ++i) {
      bar->setValue(bar->maximum() * i / pages);
      grid.viewport()->repaint();
    }
  }
  state.SetItemsProcessed(state.iterations() * (pages + 1));  // redraws
}
BENCHMARK(BM_ScrollRedraw30000)->Unit(benchmark::kMillisecond);

// "Usuń zaznaczone" on the shown table with every other row marked.
void BM_DeleteMarked30000(benchmark::State& state) {
  StartApplication();
  const ZmGridModel loaded = LoadedTable();
  for (auto _ : state) {
    state.PauseTiming();
    ZmGridModel table = loaded;
    for (int row = 1; row < table.RowCount(); row += 2) table.MarkRow(row);
    velmora::TZmGrid grid(table);
    grid.show();
    QApplication::processEvents();
    state.ResumeTiming();
    grid.DeleteMarkedRows();
    if (table.RowCount() != kRows / 2 + 1) state.SkipWithError("rows left");
  }
}
BENCHMARK(BM_DeleteMarked30000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
