// Reading a LISP entity dump of 1,000,000 entities (the dump ZM_DUMP writes
// from an AutoCAD drawing) into the drawing model, and the element dump of a
// MicroStation drawing of the same size. Reports entities per second, the
// dump's size, the memory the read model holds and the peak memory of the
// process beside its peak before the reading (run one benchmark per process
// with --benchmark_filter for that figure). Goal: at least 1 M entities per second, memory
// a few times the dump's size at most.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "drawing/ElementDump.h"
#include "drawing/LispDump.h"

namespace {

constexpr int kEntities = 1'000'000;
constexpr double kEastStart = 7'450'000;
constexpr double kNorthStart = 5'700'000;
constexpr double kExtent = 5'000;

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;  // kilobytes on Linux
}

// Bytes the allocator hands out now.
double HeldMegabytes() { return static_cast<double>(mallinfo2().uordblks) / (1024 * 1024); }

double FileMegabytes(const std::string& path) {
  return static_cast<double>(std::filesystem::file_size(path)) / (1024 * 1024);
}

// A drawing's worth of entities in the proportions of a survey plan: lines,
// light polylines, texts, blocks, circles and arcs, with entget's pairs.
const std::string& LispDumpFile() {
  static const std::string path = [] {
    // Made once and kept in the temporary folder (the name carries the
    // generator's version): repeated runs measure only the reading.
    const auto file = std::filesystem::temp_directory_path() / "velmora-bench-lisp-v1.dump";
    if (std::filesystem::exists(file)) return file.string();
    std::FILE* out = std::fopen(file.c_str(), "w");
    std::mt19937_64 random(19);
    std::uniform_real_distribution<double> offset(0, kExtent);
    const auto x = [&] { return kEastStart + offset(random); };
    const auto y = [&] { return kNorthStart + offset(random); };
    for (int i = 0; i < kEntities; ++i) {
      std::fprintf(out, "-1\n<Entity name: %lx>\n", 0x7ff71a000000L + i * 16L);
      const int kind = i % 20;
      const char* type = kind < 8 ? "LINE" : kind < 12 ? "LWPOLYLINE" : kind < 15 ? "TEXT" : kind < 17 ? "INSERT"
                                                                       : kind < 19 ? "CIRCLE" : "ARC";
      std::fprintf(out, "0\n%s\n330\n<Entity name: 7ff71a2b39f0>\n5\n%X\n100\nAcDbEntity\n67\n0\n410\nModel\n8\n%s\n",
                   type, 0x2F0 + i, kind < 12 ? "Drogi" : "Opisy");
      if (kind % 5 == 0) std::fprintf(out, "62\n%d\n", 1 + i % 7);
      if (kind < 8) {
        std::fprintf(out, "100\nAcDbLine\n10\n(%.6f %.6f 0.000000)\n11\n(%.6f %.6f 0.000000)\n"
                     "210\n(0.000000 0.000000 1.000000)\n", x(), y(), x(), y());
      } else if (kind < 12) {
        std::fprintf(out, "100\nAcDbPolyline\n90\n4\n70\n%d\n43\n0.00000000\n38\n0.00000000\n39\n0.00000000\n",
                     kind & 1);
        for (int v = 0; v < 4; ++v)
          std::fprintf(out, "10\n(%.6f %.6f)\n40\n0.00000000\n41\n0.00000000\n42\n%s\n91\n0\n", x(), y(),
                       kind == 11 && v == 1 ? "0.41421356" : "0.00000000");
        std::fprintf(out, "210\n(0.000000 0.000000 1.000000)\n");
      } else if (kind < 15) {
        std::fprintf(out, "100\nAcDbText\n10\n(%.6f %.6f 0.000000)\n40\n2.50000000\n1\nDz. %d/%d\n50\n%.8f\n"
                     "41\n1.00000000\n51\n0.00000000\n7\nStandard\n71\n0\n72\n%d\n11\n(0.000000 0.000000 0.000000)\n"
                     "210\n(0.000000 0.000000 1.000000)\n100\nAcDbText\n73\n%d\n", x(), y(), i % 500, i % 7,
                     offset(random) / kExtent, kind - 12, kind - 12);
      } else if (kind < 17) {
        std::fprintf(out, "100\nAcDbBlockReference\n2\nDRZEWO\n10\n(%.6f %.6f 0.000000)\n41\n1.00000000\n"
                     "42\n1.00000000\n43\n1.00000000\n50\n%.8f\n70\n0\n71\n0\n44\n0.00000000\n45\n0.00000000\n"
                     "210\n(0.000000 0.000000 1.000000)\n", x(), y(), offset(random) / kExtent);
      } else {
        std::fprintf(out, "100\nAcDbCircle\n10\n(%.6f %.6f 0.000000)\n40\n%.8f\n210\n(0.000000 0.000000 1.000000)\n",
                     x(), y(), 1 + offset(random) / 1000);
        if (kind == 19) std::fprintf(out, "100\nAcDbArc\n50\n0.50000000\n51\n2.00000000\n");
      }
    }
    if (std::fclose(out) != 0) std::filesystem::remove(file);
    return file.string();
  }();
  return path;
}

const std::string& ElementDumpFile() {
  static const std::string path = [] {
    const auto file = std::filesystem::temp_directory_path() / "velmora-bench-element-v1.dump";
    if (std::filesystem::exists(file)) return file.string();
    std::FILE* out = std::fopen(file.c_str(), "w");
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> offset(0, kExtent);
    for (int i = 0; i < kEntities; ++i) {
      const bool text = i % 4 == 3;
      std::fprintf(out, "StartElement\n0\nType\n%d\nTypeName\n%s\nProps\n0\nFilePos\n %d\nSize\n 40\nClass\n 0\n"
                   "GGroup\n 0\nLevel\n 3\nLevelCode\n 12\nLevelName\nDrogi\nColor\n 5\nWt\n 1\nStyle\n0\nCplx\n 0\n",
                   text ? 17 : 4, text ? "Text" : "LineString", 1024 + i * 80);
      if (text) {
        std::fprintf(out, "RotationMatrix\n1\n0\n0\n0\n1\n0\n0\n0\n1\nRotation\n 0\nRangeLow\n0\n0\n0\nRangeHigh\n1\n1\n0\n"
                     "Origin\n%.4f\n%.4f\n0\nChWidth\n 1\nChHeight\n 1\nFont\n 1\nFontName\nArial\nJustification\n 2\n"
                     "String\nDz. %d\nEDFields\n 0\n", kEastStart + offset(random), kNorthStart + offset(random), i);
      } else {
        std::fprintf(out, "RangeLow\n0\n0\n0\nRangeHigh\n1\n1\n0\nPtCount\n 3\n");
        for (int v = 0; v < 3; ++v)
          std::fprintf(out, "Vertex\n%.4f\n%.4f\n0\n", kEastStart + offset(random), kNorthStart + offset(random));
      }
      std::fprintf(out, "EndElement\n0\n");
    }
    if (std::fclose(out) != 0) std::filesystem::remove(file);
    return file.string();
  }();
  return path;
}

template <typename Read>
void ReadDump(benchmark::State& state, const std::string& path, Read read) {
  const double before = PeakMegabytes();
  double model = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double held = HeldMegabytes();
    state.ResumeTiming();
    const auto entities = read(path);
    state.PauseTiming();
    model = HeldMegabytes() - held;
    state.ResumeTiming();
    if (!entities || entities->Count() != static_cast<std::size_t>(kEntities)) {
      state.SkipWithError("the dump did not read back whole");
      return;
    }
    benchmark::DoNotOptimize(entities.get());
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
  state.counters["dump_MB"] = FileMegabytes(path);
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["peak_over_start_MB"] = PeakMegabytes() - before;  // run one benchmark per process
  state.counters["model_MB"] = model;
}

void ReadMillionEntityLispDump(benchmark::State& state) {
  ReadDump(state, LispDumpFile(), [](const std::string& p) { return velmora::ReadLispDump(p); });
}
BENCHMARK(ReadMillionEntityLispDump)->Unit(benchmark::kMillisecond)->Iterations(3);

void ReadMillionElementDump(benchmark::State& state) {
  ReadDump(state, ElementDumpFile(), [](const std::string& p) { return velmora::ReadElementDump(p); });
}
BENCHMARK(ReadMillionElementDump)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
