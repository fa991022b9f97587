// A pick round trip against velmora-cadsim (beside this program, started on
// the offscreen platform) whose script answers every click at once: over
// automation (AutoCAD: prompt, GetPoint, the link's connection around it) and
// over the LISP routine of the IntelliCAD family (setq lines, the typed
// command, the answer file written and read). Also the CPU time WaitForFile
// spends waiting 10 s for a file that never comes. Report latency:
//   build-rel/bin/PickRoundTripBench
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "cadlink/CadLink.h"
#include "cadlink/CadPicking.h"
#include "cadlink/SocketAutomation.h"
#include "cadlink/SocketFolder.h"
#include "common/WaitForFile.h"

namespace {

using namespace velmora::cadlink;

constexpr int kScriptedClicks = 200000;
constexpr int kStartMs = 15000;
constexpr int kWaitSeconds = 10;

class NoDialogs : public LinkDialogs {
 public:
  int SelectPlatform(const std::vector<int>&) override { return 0; }
  RunErrorChoice ShowRunError(const QString&) override { return RunErrorChoice::Quit; }
  void ShowSettings(bool) override {}
  bool RunDetection(const std::function<DetectionTick()>&) override { return false; }
};

// A simulator of `code` answering kScriptedClicks clicks, and a link to it.
struct Fixture {
  Fixture(int code, const QString& progId) {
    qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
    qputenv("TMPDIR", folder.path().toLocal8Bit());
    EnsureSocketFolder();
    const QString script = folder.path() + "/script.txt";
    QFile file(script);
    if (file.open(QIODevice::WriteOnly))
      for (int i = 0; i < kScriptedClicks; ++i) file.write("point 5600200.5 7500100.25\n");
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    simulator.setProcessEnvironment(env);
    simulator.start(QCoreApplication::applicationDirPath() + "/velmora-cadsim",
                    {"--platform", QString::number(code), "--script", script});
    QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired() && !QFile::exists(SocketPath(SocketKind::Ole, progId)))
      QThread::msleep(20);
    CadLinkServices services;
    services.automation = &automation;
    services.linkDialogs = &dialogs;
    services.applicationTitle = "Velmora";
    link = std::make_unique<CadLink>(services);
    link->platform = code;
    link->interactive = false;
    ready = link->InitCadLink();
    link->CloseCadConnection();
  }
  ~Fixture() {
    link.reset();
    simulator.kill();
    simulator.waitForFinished(5000);
  }
  QTemporaryDir folder;
  QProcess simulator;
  SocketAutomation automation;
  NoDialogs dialogs;
  std::unique_ptr<CadLink> link;
  bool ready = false;
};

void Application() {
  static int argc = 1;
  static char name[] = "PickRoundTripBench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

void Pick(benchmark::State& state, int code, const char* progId) {
  Application();
  Fixture fixture(code, progId);
  if (!fixture.ready) {
    state.SkipWithError("the simulator did not answer");
    return;
  }
  for (auto _ : state) {
    const PickedPoint p = fixture.link->Picking().PickPoint("Wskaż punkt:");
    if (p.result != 1) {
      state.SkipWithError("the pick failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void PickOverAutomation(benchmark::State& state) { Pick(state, 12, "AutoCAD.Application"); }
BENCHMARK(PickOverAutomation)->Unit(benchmark::kMillisecond)->UseRealTime();

void PickOverLispRoutine(benchmark::State& state) { Pick(state, 21, "ICAD.Application"); }
BENCHMARK(PickOverLispRoutine)->Unit(benchmark::kMillisecond)->UseRealTime();

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The silent wait polls for the whole time; the counter "cpu_s" is the CPU
// time it took (real time is kWaitSeconds).
void WaitTenSecondsForAMissingFile(benchmark::State& state) {
  QTemporaryDir folder;
  const std::string path = (folder.path() + "/never.tmp").toStdString();
  const auto mode = static_cast<velmora::WaitFileMode>(state.range(0));
  double cpu = 0;
  for (auto _ : state) {
    const double before = CpuSeconds();
    velmora::WaitForFile(path, mode, "", velmora::WaitMode::Silent, kWaitSeconds, "");
    cpu += CpuSeconds() - before;
  }
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(WaitTenSecondsForAMissingFile)
    ->Arg(static_cast<int>(velmora::WaitFileMode::Exists))
    ->Arg(static_cast<int>(velmora::WaitFileMode::HasContent))
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
